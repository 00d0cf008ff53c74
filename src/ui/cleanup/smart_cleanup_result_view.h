/*
 * Declares the scrolling result page, which is filled by refresh with ready-made content and
 * answers only with signals, leaving every action to its owner.
 */
#pragma once

#include "ui/cleanup/smart_cleanup_content.h"

#include <QList>
#include <QScrollArea>

class QGridLayout;

namespace orvanta {

class ActionButton;
class CleanupCategoryCard;
class TextLabel;

// The result of an analysis: the space that can be freed, one card per category, and the
// actions on it.
class SmartCleanupResultView : public QScrollArea {
    Q_OBJECT
public:
    explicit SmartCleanupResultView(QWidget* parent = nullptr);
    void refresh(const SmartCleanupContent& content);

    // The pointers hold until the next refresh, which deletes these cards and makes new ones.
    const QList<CleanupCategoryCard*>& cards() const { return m_cards; }
    ActionButton* cleanAllButton() const { return m_cleanAll; }
    ActionButton* reviewButton() const { return m_review; }
    ActionButton* reanalyzeButton() const { return m_reanalyze; }

Q_SIGNALS:
    void categoryClicked(CleanupCategory category);
    void cleanAllRequested();
    void reviewRequested();
    void reanalyzeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    TextLabel* m_freeable;
    TextLabel* m_items;
    // Must stay declared before m_gridLayout, whose initialiser passes this widget to the layout
    // as its parent.
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QList<CleanupCategoryCard*> m_cards;
    ActionButton* m_cleanAll;
    ActionButton* m_review;
    ActionButton* m_reanalyze;
    // The column count of the last placement; 0 means the cards still have to be placed.
    int m_columns = 0;
};

} // namespace orvanta
