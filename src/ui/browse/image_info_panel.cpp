/*
 * Builds the photo information dialog in stages. The constructor lays out the groups that the
 * photo item alone can fill, and the first show starts a worker that reads the metadata or finds
 * the file gone. metadataLoaded() then adds either a notice or the camera, histogram and location
 * groups, and placeNameLoaded() completes the location when the geocoder answers. m_statusGroup
 * anchors the insertions, m_groupTitles has to mirror the layout's order, and m_finished is set at
 * whichever step ends the chain.
 */
#include "ui/browse/image_info_panel.h"

#include "common/post_to.h"
#include "common/when_finished.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "ui/browse/detail_texts.h"
#include "ui/browse/histogram_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/map_view.h"
#include "ui/kit/sheet_window.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

#include <sys/stat.h>

namespace orvanta {

namespace {

// Each group has its own grid, so a fixed label width is what lines the values up from one group
// to the next.
constexpr int kLabelWidth = 90;
constexpr int kInset = 16;

// Nothing at the path, or no folder on the way to it.
bool isGone(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return false;
    // A file that exists but cannot be reached for another reason is not gone, and its metadata is
    // still tried.
    return errno == ENOENT || errno == ENOTDIR;
}

// A titled group: the title above a rounded, lightly filled box.
class GroupBox : public QWidget {
public:
    // `content` may come without a parent: adding it to the inner layout makes it a child of
    // m_box, which then owns it.
    GroupBox(const QString& title, QWidget* content, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("group:") + title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* heading =
            new TextLabel(title, TextStyles::font(TextStyle::subheadline, QFont::DemiBold),
                          Theme::textPrimary(), this);
        column->addWidget(heading);
        m_box = new QWidget(this);
        m_box->setAttribute(Qt::WA_StyledBackground, false);
        auto* inner = new QVBoxLayout(m_box);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->addWidget(content);
        column->addWidget(m_box);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The parent paints before its children, so the fill lies behind the content while m_box
        // serves only as the measure of the rectangle.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(white(0.08), 1));
        p.setBrush(white(0.05));
        // Half a pixel inwards puts the one-pixel border on whole pixels instead of across two.
        p.drawRoundedRect(QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    QWidget* m_box;
};

} // namespace

// A null metadataService is replaced by a new one, so the later steps use m_metadataService
// without a check.
ImageInfoPanel::ImageInfoPanel(PhotoItem item, std::shared_ptr<MetadataService> metadataService,
                               QWidget* parent, std::shared_ptr<MapOutlines> outlines)
    : QDialog(parent)
    , m_item(std::move(item))
    , m_metadataService(metadataService ? std::move(metadataService)
                                        : std::make_shared<MetadataService>())
    , m_outlines(std::move(outlines))
{
    setWindowTitle(QStringLiteral("Photo Information"));
    setMinimumSize(kMinimumSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kInset, 12, kInset, 12);
    headerRow->addWidget(new TextLabel(QStringLiteral("Photo Information"),
                                       TextStyles::font(TextStyle::headline), Theme::textPrimary(),
                                       header));
    headerRow->addStretch(1);
    auto* close = new ActionButton(QStringLiteral("Close"), ActionButton::Style::bordered,
                                   ActionButton::ControlSize::regular, header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFocusPolicy(Qt::NoFocus);
    // reject() is also what QDialog runs for Escape, so both ways of closing end alike.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, which lets long values wrap instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width unchanged when later groups make the content
    // taller.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    m_groups = new QVBoxLayout(content);
    m_groups->setContentsMargins(kInset, kInset, kInset, kInset);
    m_groups->setSpacing(16);
    // Takes up spare height below the groups. It has to remain the last item, because addGroup()
    // and the lookup of the status group count back from it.
    m_groups->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    addGroup(ImageInfoContent::title(ImageInfoContent::Group::file),
             rowsBox(ImageInfoContent::fileRows(m_item)));
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::source),
             rowsBox(ImageInfoContent::sourceRows(m_item)));
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::dates),
             rowsBox(ImageInfoContent::dateRows(m_item)));
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::status), statusBox());
    // The layout now ends with the status group and the stretch, so with four groups and five
    // items this is index 3. It is set only after the four groups are in, because addGroup()
    // appends until then and inserts above the status group from then on.
    m_statusGroup = m_groups->itemAt(m_groups->count() - 2)->widget();
}

ImageInfoPanel* ImageInfoPanel::present(const PhotoItem& item, QWidget* parent)
{
    // The dialog belongs to the top-level window around `parent`, not to the widget itself.
    auto* panel = new ImageInfoPanel(item, std::make_shared<MetadataService>(),
                                     parent ? parent->window() : nullptr);
    panel->resize(480, 720);
    openSheetWindow(*panel);
    return panel;
}

void ImageInfoPanel::addGroup(const QString& title, QWidget* content)
{
    auto* group = new GroupBox(title, content);
    // After construction the layout is file, source, dates, status, stretch: the camera group goes
    // in at index 3 and moves the status group down.
    const int before = m_statusGroup ? m_groups->indexOf(m_statusGroup) : m_groups->count() - 1;
    m_groups->insertWidget(before, group);
    // The list holds no stretch, so the place before the status title is size - 1, which is 3 in
    // the same example.
    m_groupTitles.insert(m_statusGroup ? m_groupTitles.size() - 1 : m_groupTitles.size(), title);
}

QWidget* ImageInfoPanel::rowsBox(const QList<InfoRow>& rows)
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(8);
    // The value column takes all spare width.
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new TextLabel(rows[i].label, TextStyles::font(TextStyle::caption),
                                    Theme::textSecondary(), box);
        label->setFixedWidth(kLabelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* value =
            new TextLabel(rows[i].value, TextStyles::font(TextStyle::caption, QFont::Medium),
                          Theme::textPrimary(), box);
        value->setObjectName(QStringLiteral("value:") + rows[i].label);
        value->setWordWrap(true);
        // Values can be selected and copied; the labels cannot.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1, Qt::AlignTop);
        // rowValue() and showFileMissing() look values up by label alone, so a label must be
        // unique across all groups.
        m_values.insert(rows[i].label, value);
    }
    return box;
}

QWidget* ImageInfoPanel::statusBox()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    const QFont font = TextStyles::font(TextStyle::caption);
    for (const StatusLine& line : ImageInfoContent::statusLines(m_item)) {
        // A line without a valid colour uses the primary text colour, for its symbol as well as
        // its text.
        const QColor color = line.color.isValid() ? line.color : Theme::textPrimary();
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new SymbolView(line.symbol, 13, color, box));
        auto* text = new TextLabel(line.text, font, color, box);
        text->setObjectName(QStringLiteral("status:") + line.text);
        row->addWidget(text);
        row->addStretch(1);
        column->addLayout(row);
    }
    return box;
}

QWidget* ImageInfoPanel::locationBox(double latitude, double longitude, const QString& coordinates)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The map and the place label are kept as members because placeNameLoaded() updates them
    // later.
    m_map = new MapView(box, m_outlines);
    m_map->setFixedHeight(150);
    m_map->setCornerRadius(8);
    // A single pin, titled from whatever name is known so far; placeNameLoaded() retitles the
    // first pin.
    m_map->setPins(
        {{QStringLiteral("photo"), latitude, longitude, ImageInfoContent::pinTitle(m_placeName)}});
    column->addWidget(m_map);
    m_placeLabel = new TextLabel(m_placeName.value_or(QString()),
                                 TextStyles::font(TextStyle::caption), Theme::textSecondary(), box);
    m_placeLabel->setObjectName(QStringLiteral("placeName"));
    m_placeLabel->setWordWrap(true);
    // Hidden while there is no name, so no blank line stands between the map and the coordinates.
    m_placeLabel->setVisible(m_placeName.has_value());
    column->addWidget(m_placeLabel);
    auto* coordinateLabel = new TextLabel(coordinates, TextStyles::font(TextStyle::caption2),
                                          Theme::textTertiary(), box);
    coordinateLabel->setObjectName(QStringLiteral("coordinates"));
    coordinateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(coordinateLabel);
    return box;
}

QStringList ImageInfoPanel::groupTitles() const
{
    return m_groupTitles;
}

std::optional<QString> ImageInfoPanel::rowValue(const QString& label) const
{
    const auto it = m_values.find(label);
    if (it == m_values.end())
        return std::nullopt;
    // Reads the label's current text, so a value changed after construction, such as the file size
    // of a missing file, is returned as shown.
    return it.value()->text();
}

void ImageInfoPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads; a repeated one would add the late groups twice.
    if (!m_started) {
        m_started = true;
        startLoading();
    }
}

void ImageInfoPanel::startLoading()
{
    // The worker gets copies and a shared pointer, and reads no member of the dialog. The service
    // therefore outlives a dialog closed during the load, and the guard is tested only on the GUI
    // thread.
    const QPointer<ImageInfoPanel> guard(this);
    const std::shared_ptr<MetadataService> service = m_metadataService;
    const PhotoItem item = m_item;
    (void)QtConcurrent::run([guard, service, item] {
        std::optional<ImageMetadata> metadata;
        bool gone = false;
        if (item.fileURL) {
            // Every file ends with a record, an empty one when it is not an image; a file that
            // is gone has none to show.
            gone = item.fileURL->isLocalFile() && isGone(item.fileURL->toLocalFile());
            if (!gone)
                metadata = service->readMetadata(*item.fileURL);
        } else if (item.assetIdentifier) {
            // Made for this one load, and alive until the metadata of the asset has been read
            // through it.
            PhotoLibraryService library;
            const QList<PhotoAsset> assets = library.fetchAssets({*item.assetIdentifier});
            if (!assets.isEmpty())
                metadata = service->readMetadata(assets.first(), library);
        }
        // Posted in every case, also with no metadata, so that the load always reaches an end
        // while the dialog lives.
        postTo(QCoreApplication::instance(), [guard, metadata, gone] {
            if (guard)
                guard->metadataLoaded(metadata, gone);
        });
    });
}

void ImageInfoPanel::showFileMissing()
{
    m_fileMissing = true;
    auto* notice = new QWidget;
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 16,
                                  Theme::systemYellow(), notice),
                   0, Qt::AlignTop);
    // fileURL can be dereferenced here because the worker reports a file as gone only when the
    // item has one.
    auto* text = new TextLabel(DetailTexts::fileGone(m_item.fileURL->toLocalFile()),
                               TextStyles::font(TextStyle::caption), Theme::textPrimary(), notice);
    text->setObjectName(QStringLiteral("fileMissing"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    auto* group = new GroupBox(QStringLiteral("File Not Found"), notice);
    // The notice goes to the very top, above the file group, and its title is put first in the
    // list to match.
    m_groups->insertWidget(0, group);
    m_groupTitles.prepend(QStringLiteral("File Not Found"));
    // The size listed at import is not what is on disk now: there is nothing there.
    if (TextLabel* size = m_values.value(QStringLiteral("File Size")))
        size->setText(QStringLiteral("\u2014"));
    // Emitted after the notice and the dash are in place, so a directly connected slot finds them
    // there.
    Q_EMIT fileMissing(m_item.id);
}

void ImageInfoPanel::metadataLoaded(std::optional<ImageMetadata> metadata, bool fileGone)
{
    // A missing file ends the load with the notice alone: no camera, histogram or location group
    // is added.
    if (fileGone) {
        showFileMissing();
        m_finished = true;
        return;
    }
    m_metadata = std::move(metadata);
    // Without a record the dialog keeps the four groups it was built with.
    if (!m_metadata) {
        m_finished = true;
        return;
    }
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::camera),
             rowsBox(ImageInfoContent::cameraRows(*m_metadata)));
    // Starts its own load when it is first shown; m_finished does not wait for it.
    m_histogram = new HistogramView(m_item);
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::histogram), m_histogram);
    const std::optional<QString> coordinates = ImageInfoContent::coordinateText(*m_metadata);
    // Without coordinates there is no place to look up, so the chain ends here.
    if (!coordinates) {
        m_finished = true;
        return;
    }
    // Dereferencing both values relies on coordinateText() giving a text only when latitude and
    // longitude are set.
    const double latitude = *m_metadata->gpsLatitude;
    const double longitude = *m_metadata->gpsLongitude;
    // The box has to exist before the lookup starts, since placeNameLoaded() writes to the label
    // it creates.
    addGroup(ImageInfoContent::title(ImageInfoContent::Group::location),
             locationBox(latitude, longitude, *coordinates));
    // m_finished stays unset until the answer arrives, with a name or without.
    whenFinished(m_metadataService->reverseGeocode(latitude, longitude), this,
                 [this](std::optional<QString> place) { placeNameLoaded(std::move(place)); });
}

void ImageInfoPanel::placeNameLoaded(std::optional<QString> placeName)
{
    // Set first, so a lookup that found no name ends the load as well, leaving the label hidden
    // and the pin's title as it was.
    m_finished = true;
    if (!placeName)
        return;
    m_placeName = std::move(placeName);
    m_placeLabel->setText(*m_placeName);
    m_placeLabel->show();
    if (m_map && !m_map->pins().isEmpty()) {
        // The title is changed in a copy of the list, and setPins() hands the result back to the
        // map.
        QList<MapPin> pins = m_map->pins();
        pins.first().title = ImageInfoContent::pinTitle(m_placeName);
        m_map->setPins(pins);
    }
}

} // namespace orvanta
