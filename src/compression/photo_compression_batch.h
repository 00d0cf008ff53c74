#pragma once

#include "compression/compression_method.h"
#include "compression/photo_compression_result.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace orvanta {

class PhotoCompressionService;

// What one batch compresses, taken when it starts.
struct PhotoCompressionRequest {
    QList<PhotoItem> photos; // in batch order
    CompressionMethod method = CompressionMethod::heifConversion;
    double quality = 0.7;
    std::optional<int> maxDimension;
    // The files of every photo in the list: no copy is named like one of them.
    QList<QString> listedPaths;
};

struct CompressionProgress {
    int done = 0; // photos finished, in whatever order they finish
    int total = 0;
    double underWay = 0; // the photos being compressed, each by how far it is (0…1), summed
    friend bool operator==(const CompressionProgress&, const CompressionProgress&) = default;
};

// One compression batch at a time, off the GUI thread. Copy names are reserved in batch order
// before anything is written; photos may be compressed side by side; progress counts each photo
// as it finishes, and the photos under way by how far their encoders say they are; results
// follow the batch order. Cancel drops the photos under way (nothing of them stays on disk); the
// photos finished by then make the results.
//
// The application keeps one beside its state, so that a batch goes on while another screen is
// shown and its results wait for the photo compression screen to show them. Lives on the GUI
// thread; destroying it cancels the batch and waits for the photos under way.
class PhotoCompressionBatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCompressing READ isCompressing NOTIFY isCompressingChanged)
public:
    explicit PhotoCompressionBatch(std::shared_ptr<const PhotoCompressionService> service,
                                   QObject* parent = nullptr);
    ~PhotoCompressionBatch() override;

    // How many photos may be compressed at once (the core count unless set).
    void setWidth(int width) { m_width = std::max(1, width); }

    // Starts a batch; false while one runs.
    bool start(PhotoCompressionRequest request);
    void cancel();

    bool isCompressing() const { return m_isCompressing; }
    CompressionProgress progress() const { return m_progress; }
    // The results of the last batch that ended, in batch order.
    const QList<PhotoCompressionResult>& results() const { return m_results; }
    // The last batch ended with something to report, and no screen has shown it yet.
    bool hasUnseenResults() const { return m_unseenResults; }
    void markResultsSeen() { m_unseenResults = false; }

    // The batch itself, on the calling thread. `progress(done, underWay)` comes from the batch's
    // threads, one call at a time: after each photo finishes (done counts them) and as the
    // photos under way move on (underWay sums their fractions).
    using Progress = std::function<void(int done, double underWay)>;
    static QList<PhotoCompressionResult> run(const PhotoCompressionService& service,
                                             const PhotoCompressionRequest& request, int width,
                                             std::stop_token stop, const Progress& progress);

Q_SIGNALS:
    void isCompressingChanged();
    void progressChanged();
    // A batch ended (finished or cancelled) and results() holds its results.
    void finished();

private:
    void setProgress(CompressionProgress progress);
    void finish(quint64 run, QList<PhotoCompressionResult> results);

    std::shared_ptr<const PhotoCompressionService> m_service;
    int m_width;
    bool m_isCompressing = false;
    CompressionProgress m_progress;
    QList<PhotoCompressionResult> m_results;
    bool m_unseenResults = false;
    std::stop_source m_stop;
    QFuture<void> m_future;
    quint64 m_run = 0;
};

} // namespace orvanta
