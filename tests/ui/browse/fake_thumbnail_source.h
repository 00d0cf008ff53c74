#pragma once

#include "ui/browse/thumbnail_source.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvanta::test {

inline QImage solidImage(QColor color, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A thumbnail source that answers with flat colours: red quick images, blue high-quality ones.
// With `gated` set, quick loads wait until the test opens the gate (as a slow decode would,
// without noticing that their ticket was dropped, unless `gateHonoursStop` is set). Counts its
// calls and the calls made on the GUI thread, and logs the ids of the quick loads in the order
// they began.
class FakeThumbnailSource final : public ThumbnailSource {
public:
    static QColor quickColor() { return QColor(255, 0, 0); }
    static QColor highQualityColor() { return QColor(0, 0, 255); }

    std::atomic<bool> gated = false;
    std::atomic<bool> quickFails = false;
    std::atomic<int> quickCalls = 0;
    std::atomic<int> highQualityCalls = 0;
    std::atomic<int> inFlight = 0;
    std::atomic<int> guiThreadCalls = 0;
    std::atomic<bool> gateHonoursStop = false;

    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token stop) override
    {
        count();
        ++quickCalls;
        {
            std::unique_lock lock(m_mutex);
            m_quickIDs.append(subject.id);
            ++inFlight;
            const auto opened = [this] { return !gated || m_open; };
            if (gateHonoursStop)
                m_opened.wait(lock, stop, opened);
            else
                m_opened.wait(lock, opened);
            --inFlight;
        }
        if (stop.stop_requested() && gateHonoursStop)
            return std::nullopt;
        if (quickFails)
            return std::nullopt;
        return solidImage(quickColor(), std::min(pixels, 16));
    }

    std::optional<QImage> highQualityImage(const QString&, int pixels, std::stop_token) override
    {
        count();
        ++highQualityCalls;
        return solidImage(highQualityColor(), std::min(pixels, 16));
    }

    QStringList quickIDs() const
    {
        std::lock_guard lock(m_mutex);
        return m_quickIDs;
    }

    void openGate()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    void count()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++guiThreadCalls;
    }

    mutable std::mutex m_mutex;
    std::condition_variable_any m_opened;
    bool m_open = false;
    QStringList m_quickIDs;
};

} // namespace orvanta::test
