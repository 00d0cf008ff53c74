/*
 * Runs benchmarks under a QApplication whose notify override times event deliveries. The longest
 * time gathers in one file-wide variable, which GuiStalls reads and resets, so a benchmark calls
 * reset() before the work it wants to judge.
 */
#include "harness/run_gui_benchmarks.h"

#include "harness/run_benchmarks.h"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace orvanta::bench {

namespace {

double g_longestMs = 0;

// Times the outermost event deliveries of the GUI thread: one of them is as long as the GUI
// thread was unable to answer.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // A delivery made inside another is already part of the outer one's time: a 30 ms event
        // that sends a 10 ms one records 30, not 40.
        if (QThread::currentThread() != thread() || m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        const auto start = std::chrono::steady_clock::now();
        const bool handled = QApplication::notify(receiver, event);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        --m_depth;
        g_longestMs = std::max(g_longestMs, ms);
        return handled;
    }

private:
    int m_depth = 0;
};

} // namespace

double GuiStalls::longestMs()
{
    return g_longestMs;
}

void GuiStalls::reset()
{
    g_longestMs = 0;
}

int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& summary)
{
    // Set before the application is constructed, since Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    return runBenchmarks(argc, argv, summary);
}

} // namespace orvanta::bench
