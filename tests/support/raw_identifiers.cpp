/*
 * Collects the enumeration texts that look like code words into one set, and checks what a widget
 * tree shows against it. rawIdentifierFaults drives the work: it takes the texts from
 * readableTexts, trims each, and looks it up in the set that rawIdentifiers builds on first use.
 * The lookup compares the whole text, so "bitmaps" alone on a label is a fault, while the same
 * word inside a sentence is not.
 */
#include "support/raw_identifiers.h"

#include "common/raw_enum.h"
#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "compression/compression_method.h"
#include "compression/compression_preset.h"
#include "model/comparison_mode.h"
#include "model/operating_mode.h"
#include "model/photo_item.h"
#include "organizer/file_analysis.h"
#include "organizer/organization_config.h"
#include "organizer/scan_progress.h"
#include "state/cleanup_result.h"
#include "state/organization_system.h"
#include "state/photo_source.h"
#include "state/screen.h"
#include "support/journey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabBar>

namespace orvanta::test {

namespace {

// The comma fold calls the lambda once per enumeration in the pack, so one call can cover a whole
// list of types.
template <class... Enums>
void addIdentifiers(QSet<QString>& into)
{
    // Lets "faceQuality" through but drops texts with a space, a hyphen or a leading capital,
    // which could just as well be proper wording on screen.
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    (
        [&] {
            for (const QString& text : allRawTexts<Enums>())
                if (identifier.match(text).hasMatch())
                    into.insert(text);
        }(),
        ...);
}

QString withoutMnemonic(QString text)
{
    // A doubled ampersand stands for a literal one, so it is parked as \x01 while the single ones
    // go: "Cut && &Paste" becomes "Cut & Paste".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The display texts of the rows a view shows (at most a few hundred: enough to see the kind).
void addRows(QStringList& texts, const QAbstractItemModel* model, const QModelIndex& parent,
             int& budget)
{
    // The budget counts cells and is shared by reference with the recursion. A parent cell is
    // charged only after its children, so the count can drop below zero; the tests must stay ">
    // 0".
    for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row)
        for (int column = 0; column < model->columnCount(parent) && budget > 0;
             ++column, --budget) {
            const QModelIndex index = model->index(row, column, parent);
            texts.append(index.data(Qt::DisplayRole).toString());
            texts.append(index.data(Qt::AccessibleTextRole).toString());
            // Qt's tree views show children under column 0 only, so other columns are not
            // descended into.
            if (column == 0 && model->hasChildren(index))
                addRows(texts, model, index, budget);
        }
}

} // namespace

const QSet<QString>& rawIdentifiers()
{
    static const QSet<QString> identifiers = [] {
        QSet<QString> all;
        // The list is kept by hand: an enumeration left out of it goes unnoticed on screen.
        addIdentifiers<ComparisonMode, ComparisonMethod, AutoMarkRule::RuleType, OperatingMode,
                       PhotoItem::MediaType, PhotoItem::MediaSubtype, PhotoItem::SourceSide, Screen,
                       ResultViewMode, BrowserViewMode, SmartCleanupReviewCategory, CleanupCategory,
                       PhotoSource, OrganizationSystem, CompressionMethod, CompressionPreset,
                       ConflictResolution, NoDateStrategy, SequenceScope, CaseStyle, SeparatorStyle,
                       WarningSeverity, OrganizationConfig::OperationMode, FileAnalysis::DateSource,
                       ScanProgress::ScanPhase>(all);
        return all;
    }();
    return identifiers;
}

QStringList readableTexts(QWidget* root)
{
    // What the journeys read (labels, buttons, segments, window titles), and the entries of the
    // widgets that list several.
    QStringList texts = Journey::visibleTexts(root);
    // findChildren leaves out the widget it is called on, so root is put in first.
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // A widget inside a hidden parent counts as not visible too, so root must be shown before
        // its texts are read.
        if (!widget->isVisible())
            continue;
        if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            texts.append(withoutMnemonic(box->title()));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.append(combo->itemText(i));
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.append(withoutMnemonic(tabs->tabText(i)));
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            // Each view gets a fresh budget: 400 cells are 100 rows of a flat table with four
            // columns.
            int budget = 400;
            if (view->model())
                addRows(texts, view->model(), view->rootIndex(), budget);
        }
    }
    // A null string equals an empty one, so this also drops the blanks left by roles a model has
    // no data for.
    texts.removeAll(QString());
    return texts;
}

QStringList rawIdentifierFaults(QWidget* root)
{
    QStringList faults;
    for (const QString& text : readableTexts(root)) {
        const QString shown = text.trimmed();
        const QString fault = QStringLiteral("shows the raw identifier \"%1\"").arg(shown);
        if (rawIdentifiers().contains(shown) && !faults.contains(fault))
            faults.append(fault);
    }
    return faults;
}

} // namespace orvanta::test
