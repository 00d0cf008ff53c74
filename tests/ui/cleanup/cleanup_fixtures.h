#pragma once

// What the cleanup screens' tests share: thumbnails from a table, real pictures for the gallery,
// a window that hosts a screen on its background, and a fresh state.

#include "model/photo_item.h"
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/real_photos.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvanta::test {

// Thumbnails answered from a table by photo id (a grey square for others). Counts loads made on
// the GUI thread, which must be none.
class TableThumbnails final : public ThumbnailSource {
public:
    void set(const QString& id, const QImage& image)
    {
        std::lock_guard lock(m_mutex);
        m_images.insert(id, image);
    }
    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int, std::stop_token) override
    {
        if (QThread::currentThread() == qApp->thread())
            ++guiThreadLoads;
        std::lock_guard lock(m_mutex);
        const auto found = m_images.constFind(subject.id);
        if (found != m_images.cend())
            return *found;
        QImage grey(16, 16, QImage::Format_RGB32);
        grey.fill(QColor(90, 90, 96));
        return grey;
    }
    std::optional<QImage> highQualityImage(const QString&, int, std::stop_token) override
    {
        return std::nullopt;
    }
    std::atomic<int> guiThreadLoads = 0;

private:
    std::mutex m_mutex;
    QHash<QString, QImage> m_images;
};

struct TestThumbnailEnvironment {
    ThumbnailCache cache{500, 0};
    ThumbnailLoadLimiter limiter;
    QThreadPool pool;
    std::shared_ptr<TableThumbnails> source = std::make_shared<TableThumbnails>();
    ThumbnailRequester::Environment environment() { return {&cache, &limiter, &pool}; }
    ~TestThumbnailEnvironment() { pool.waitForDone(); }
};

// Real photographs at a small size, cycled to `count`, for gallery pictures.
inline QList<QImage> galleryPictures(int count, int maxPixelSize = 360)
{
    QList<QImage> pictures;
    const QStringList paths = realPhotographs();
    for (int i = 0; i < count && !paths.isEmpty(); ++i)
        pictures.append(loadRealPicture(paths[i % paths.size()], maxPixelSize));
    return pictures;
}

// A screen as the main window hosts it: on the screen's background, 1280 × 900.
class ScreenWindow : public QWidget {
public:
    ScreenWindow(Screen screen, QWidget* content)
        : m_screen(screen)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        content->setParent(this);
        column->addWidget(content);
        resize(1280, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(m_screen).over(QRectF(rect())));
    }

private:
    Screen m_screen;
};

inline std::unique_ptr<AppState> freshState()
{
    return std::make_unique<AppState>(std::make_shared<FakeMountTable>(), nullptr);
}

} // namespace orvanta::test
