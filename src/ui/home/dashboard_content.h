#pragma once

#include "model/comparison_mode.h"
#include "state/photo_source.h"
#include "state/screen.h"
#include "ui/kit/theme.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// What the dashboard's source card and tiles show, as a function of the few state fields they
// read; the widgets only draw it.
struct DashboardInputs {
    bool isRestoringSession = false;
    qsizetype photoCount = 0;
    bool requiresFileSourceAccess = false;
    std::optional<PhotoSource> currentSource;

    friend bool operator==(const DashboardInputs&, const DashboardInputs&) = default;
};

enum class SourceCardKind { restoring, loaded, chooser };
enum class SourceCardAction { restoreFolderAccess, importFolders, importPhotosLibrary };

struct SourceCardButton {
    QString title;
    QString symbol;
    SourceCardAction action;
    bool prominent = true; // the violet capsule; else the translucent one
};

struct SourceCardContent {
    SourceCardKind kind = SourceCardKind::chooser;
    QString symbol;
    QString title;
    QString message;
    QList<SourceCardButton> buttons; // none while restoring
    QString footnote;                // the chooser's line under its buttons
};

struct ToolTileSpec {
    QString symbol;
    QString title;
    QString subtitle;
    DiagonalGradient gradient;
    std::optional<Screen> opens;            // a screen tile
    std::optional<ComparisonMode> compares; // a comparison tile
};

class DashboardContent {
public:
    static SourceCardContent sourceCard(const DashboardInputs& inputs);
    // Two rows of tiles; "Videos" only when the list is not the Photos library's.
    static QList<QList<ToolTileSpec>> toolTiles(std::optional<PhotoSource> source);
    // The title of the loaded card: "1,234 Photos Loaded" (always the plural wording).
    static QString loadedTitle(qsizetype count);
};

} // namespace orvanta
