#pragma once

#include "state/photo_source.h"
#include "state/screen.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

class AppState;

// One navigation row of the sidebar.
struct SidebarRowItem {
    Screen screen;
    QString title;
    QString symbol;
    QColor color;
    qsizetype badgeCount = 0; // 0: no badge

    friend bool operator==(const SidebarRowItem&, const SidebarRowItem&) = default;
};

// A row or a section separator, top to bottom.
struct SidebarItem {
    std::optional<SidebarRowItem> row; // absent: a separator

    bool isSeparator() const { return !row.has_value(); }
};

// What the sidebar lists for a given state of the application.
class SidebarNavigation {
public:
    struct Inputs {
        std::optional<PhotoSource> currentSource;
        bool hasCleanupSummary = false;
        qsizetype groupCount = 0;
        qsizetype markedCount = 0;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    static Inputs inputsFrom(const AppState& appState);
    // Separators and the rows shown for these inputs, in order.
    static QList<SidebarItem> items(const Inputs& inputs);

    // The bubble text of a collapsed row ("Videos" even while the row reads "Large Videos").
    static QString tooltipText(Screen screen);
    // 7, 999, then whole thousands: 1k for 1000 to 1999, 12k for 12345.
    static QString badgeText(qsizetype count);

    static QString toggleTooltipText() { return QStringLiteral("Menu"); }
};

} // namespace orvanta
