#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QScrollArea;

namespace orvanta {

class ActionButton;

// The results step: the finished scan summarised in a header, a format card with a stacked bar
// and legend, dates, duplicates, cameras, events and the no-date warning.
class ScanSummaryView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    struct FormatEntry {
        QString label;
        qsizetype count = 0;
        std::int64_t size = 0;
        QColor color;
        friend bool operator==(const FormatEntry&, const FormatEntry&) = default;
    };
    // A list cut to its first few lines, with the "+ N more…" line for the rest (empty when
    // nothing is left out).
    struct ShortList {
        QStringList lines;
        QString more;
        friend bool operator==(const ShortList&, const ShortList&) = default;
    };

    static constexpr int kCameraLines = 8;
    static constexpr int kEventRows = 5;

    // The formats with a byte size above 0, in fixed order.
    static QList<FormatEntry> formatEntries(const ScanResult& result);
    // Each segment's width in a strip `stripWidth` wide: the share of the total less the
    // 2-point gap, never under 4 points.
    static QList<qreal> segmentWidths(const QList<FormatEntry>& entries, qreal stripWidth,
                                      std::int64_t totalSize);
    // Up to 4 legend columns.
    static int legendColumns(qsizetype entryCount);
    // A count in the user's grouping ("1,234").
    static QString decimalCount(qint64 value);
    // "1,234 (87%)".
    static QString exifDateShare(qint64 withExifDate, qint64 totalFileCount);
    // "Jul 2019 — Dec 2024".
    static QString dateRangeText(const DateRange& range);
    static ShortList cameraLines(const QStringList& cameras);
    // Each event as "name" beside "N photos".
    struct EventRow {
        QString name;
        QString photos;
        friend bool operator==(const EventRow&, const EventRow&) = default;
    };
    static QList<EventRow> eventRows(const QList<DetectedEvent>& events);
    static QString moreEventsLine(qsizetype eventCount);
    static QString noDateWarning(qsizetype count);

    ScanSummaryView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                    const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override;
    // The content of the scroll area; null while the wizard holds no scan result.
    QWidget* content() const { return m_content; }

private:
    void refresh();
    QWidget* buildContent(const ScanResult& result);

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QColor m_themeColor;
    std::shared_ptr<const ScanResult> m_shownResult;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QWidget* m_bar;
    ActionButton* m_next;
};

// The stacked bar of the format card.
class FormatStrip : public QWidget {
    Q_OBJECT
public:
    FormatStrip(QList<ScanSummaryView::FormatEntry> entries, std::int64_t totalSize,
                QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(400, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ScanSummaryView::FormatEntry> m_entries;
    std::int64_t m_totalSize;
};

} // namespace orvanta
