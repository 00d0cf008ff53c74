#pragma once

#include <functional>

namespace orvanta::bench {

// runBenchmarks for programs that drive screens: an offscreen GUI application (unless another
// platform is asked for) that also times every event the GUI thread handles.
int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& summary = {});

// The longest time the GUI thread spent handling one event since the last reset, in ms.
class GuiStalls {
public:
    static double longestMs();
    static void reset();
};

} // namespace orvanta::bench
