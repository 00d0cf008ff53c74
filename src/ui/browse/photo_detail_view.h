#pragma once

#include "model/photo_item.h"
#include "ui/browse/detail_image_loader.h"
#include "ui/browse/image_pyramid.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <stop_token>

class QMenu;
class QStackedWidget;

namespace orvanta {

class ActionButton;
class ActivitySpinner;
class AppState;
class ElidedLabel;
class EmptyStateView;
class TextLabel;
class ZoomPanImageWidget;

// The full-size viewer, a window-modal sheet over the main window: the photo with zoom and pan,
// its name, pixel size and file size, Mark and Lock, Share (copy or save the loaded image), the
// zoom controls (also the + and − keys), Reset View and Close (also Escape). Labels follow the
// photo's record in AppState; the image is loaded once per photo off the GUI thread and dropped
// when it arrives after the viewer closed or moved on to another photo.
class PhotoDetailView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{900, 650};

    PhotoDetailView(AppState& appState, PhotoItem item, QWidget* parent = nullptr);
    ~PhotoDetailView() override;

    // Opens a viewer for `item` over `parent`'s window; it deletes itself when closed.
    static PhotoDetailView* present(AppState& appState, const PhotoItem& item, QWidget* parent);
    // The one way every screen opens the viewer: for the photo as the list holds it now (the
    // copy `item` when it is not listed), over `from`'s window, shown with its content.
    static PhotoDetailView* openViewer(AppState& appState, const PhotoItem& item, QWidget* from);
    // The same for a listed photo; null when `id` is not listed.
    static PhotoDetailView* openViewer(AppState& appState, const QString& id, QWidget* from);

    const PhotoItem& item() const { return m_item; }
    // Shows another record; a new photo id loads its image, keeping the old one (and the zoom)
    // on screen until then.
    void setItem(PhotoItem item);
    bool hasImage() const { return !m_image.isNull(); }
    // True until the load of the current photo has answered (also with no image).
    bool isLoading() const { return m_isLoading; }
    // The load found the photo's file gone: the image area says where it was.
    bool showsFileMissing() const { return m_fileMissing; }
    const ImagePyramid& image() const { return m_image; }

    ZoomPanImageWidget* imageWidget() const { return m_imageWidget; }
    QMenu* shareMenu() const { return m_shareMenu; }

    // Share: a menu of "Copy Image" and "Save Image As…" for the loaded image; nothing before
    // it has loaded.
    void share();
    void copyImage();
    void saveImageAs();

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    void refresh();
    void refreshZoomControls();
    void startLoading();
    void imageLoaded(DetailImage loaded);
    void followAppState();

    AppState& m_appState;
    PhotoItem m_item;
    ImagePyramid m_image;
    std::stop_source m_loading;
    bool m_isLoading = false;
    bool m_fileMissing = false;

    ElidedLabel* m_nameLabel = nullptr;
    TextLabel* m_pixelSizeLabel = nullptr;
    TextLabel* m_fileSizeLabel = nullptr;
    ActionButton* m_markButton = nullptr;
    ActionButton* m_lockButton = nullptr;
    ActionButton* m_shareButton = nullptr;
    ActionButton* m_zoomOutButton = nullptr;
    TextLabel* m_zoomLabel = nullptr;
    ActionButton* m_zoomInButton = nullptr;
    ActionButton* m_resetButton = nullptr;
    ActionButton* m_closeButton = nullptr;
    QStackedWidget* m_imageArea = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    EmptyStateView* m_missingState = nullptr;
    ZoomPanImageWidget* m_imageWidget = nullptr;
    QWidget* m_markedBadge = nullptr;
    QWidget* m_lockedBadge = nullptr;
    TextLabel* m_dateLabel = nullptr;
    QMenu* m_shareMenu = nullptr;
};

} // namespace orvanta
