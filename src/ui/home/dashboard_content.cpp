/*
 * Decides what the dashboard's source card and tool tiles show, purely from the values passed in;
 * nothing is stored between calls. The source card takes the first case that fits: restoring, then
 * photos loaded, then the chooser. An absent source is treated like a source other than the Photos
 * library throughout.
 */
#include "ui/home/dashboard_content.h"

namespace orvanta {

QString DashboardContent::loadedTitle(qsizetype count)
{
    return QStringLiteral("%1 Photos Loaded").arg(QString::number(count));
}

SourceCardContent DashboardContent::sourceCard(const DashboardInputs& inputs)
{
    SourceCardContent content;
    // Tested before the photo count, so a restore in progress hides photos already counted.
    // Buttons and footnote stay empty here.
    if (inputs.isRestoringSession) {
        content.kind = SourceCardKind::restoring;
        content.symbol = QStringLiteral("photo.badge.arrow.down");
        content.title = QStringLiteral("Restoring Previous Library");
        content.message = QStringLiteral("Your saved photos will be ready shortly.");
        return content;
    }
    const SourceCardButton fromFolder{QStringLiteral("Add from Folder"),
                                      QStringLiteral("folder.badge.plus"),
                                      SourceCardAction::importFolders};
    const SourceCardButton library{QStringLiteral("Photos Library"),
                                   QStringLiteral("photo.on.rectangle"),
                                   SourceCardAction::importPhotosLibrary};
    // Shared by the loaded card and the chooser; the restoring card has already returned with its
    // own symbol.
    content.symbol = QStringLiteral("photo.badge.plus");
    if (inputs.photoCount > 0) {
        content.kind = SourceCardKind::loaded;
        content.title = loadedTitle(inputs.photoCount);
        content.message =
            QStringLiteral("Add more photos from the same source to expand your current scan.");
        // Lost folder access outranks adding more photos, whatever the current source is.
        if (inputs.requiresFileSourceAccess)
            content.buttons = {{QStringLiteral("Restore Folder Access"),
                                QStringLiteral("folder.badge.gearshape"),
                                SourceCardAction::restoreFolderAccess}};
        else if (inputs.currentSource != PhotoSource::photosLibrary)
            content.buttons = {fromFolder};
        else
            content.buttons = {library};
        return content;
    }
    content.kind = SourceCardKind::chooser;
    content.title = QStringLiteral("Get Started");
    content.message = QStringLiteral(
        "Choose a source to begin scanning for duplicates, blurry photos, and more.");
    // A copy, so that only the folder button is prominent when both are offered; on the loaded
    // card the library button keeps the default.
    SourceCardButton secondary = library;
    secondary.prominent = false;
    content.buttons = {fromFolder, secondary};
    content.footnote =
        QStringLiteral("You can scan your Photos Library or folders — not both at once.");
    return content;
}

QList<QList<ToolTileSpec>> DashboardContent::toolTiles(std::optional<PhotoSource> source)
{
    // Each tile fills exactly one of its last two fields: a screen to open or a comparison mode.
    // The other stays nullopt.
    QList<ToolTileSpec> first = {
        {QStringLiteral("sparkles"), QStringLiteral("Smart Cleanup"),
         QStringLiteral("One-tap analysis"), Theme::violetGradient(), Screen::smartCleanup,
         std::nullopt},
        {QStringLiteral("doc.on.doc"), QStringLiteral("Duplicates"),
         QStringLiteral("Find exact matches"), Theme::blueGradient(), std::nullopt,
         ComparisonMode::duplicateFiles},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("Similar"),
         QStringLiteral("Visual comparison"), Theme::magentaGradient(), std::nullopt,
         ComparisonMode::similarPhotos},
    };
    QList<ToolTileSpec> second = {
        {QStringLiteral("camera.metering.spot"), QStringLiteral("Blurry Photos"),
         QStringLiteral("Remove bad shots"), Theme::orangeGradient(), Screen::blurry, std::nullopt},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("Screenshots"),
         QStringLiteral("Clean old screenshots"),
         DiagonalGradient{rgb(0.2, 0.7, 0.7), rgb(0.3, 0.85, 0.8)}, Screen::screenshots,
         std::nullopt},
    };
    // An empty source also passes this test, so the second row has three tiles before a source is
    // chosen and two for the Photos library.
    if (source != PhotoSource::photosLibrary)
        second.append({QStringLiteral("video"), QStringLiteral("Videos"),
                       QStringLiteral("Compress & save space"),
                       DiagonalGradient{rgb(0.85, 0.25, 0.25), rgb(0.95, 0.4, 0.35)},
                       Screen::videoCompression, std::nullopt});
    return {first, second};
}

} // namespace orvanta
