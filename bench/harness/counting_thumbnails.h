#pragma once

// For programs that link the photo browser's library.

#include "ui/browse/thumbnail_source.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

namespace orvanta::bench {

// The real decoders of the grid tiles, counting every decode and those made on the GUI thread.
class CountingThumbnailSource final : public ThumbnailSource {
public:
    std::atomic<long> decodes = 0;
    std::atomic<long> guiThreadDecodes = 0;

    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token stop) override
    {
        count();
        return m_inner->quickImage(subject, pixels, std::move(stop));
    }
    std::optional<QImage> highQualityImage(const QString& id, int pixels,
                                           std::stop_token stop) override
    {
        count();
        return m_inner->highQualityImage(id, pixels, std::move(stop));
    }

private:
    void count()
    {
        ++decodes;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++guiThreadDecodes;
    }
    std::shared_ptr<ThumbnailSource> m_inner = MediaThumbnailSource::gridTiles();
};

} // namespace orvanta::bench
