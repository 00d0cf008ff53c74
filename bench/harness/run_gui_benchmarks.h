#pragma once

#include <QElapsedTimer>

#include <algorithm>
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

// The longest time between two shown updates: start() when the work starts, mark() at each update.
class UpdateGaps {
public:
    void start()
    {
        m_last = -1;
        m_longestMs = 0;
        m_clock.start();
    }
    void mark()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_last >= 0)
            m_longestMs = std::max(m_longestMs, (now - m_last) / 1e6);
        m_last = now;
    }
    double longestMs() const { return m_longestMs; }
    double elapsedSeconds() const { return m_clock.nsecsElapsed() / 1e9; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    double m_longestMs = 0;
};

} // namespace orvanta::bench
