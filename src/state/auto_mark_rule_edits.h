#pragma once

#include "comparison/auto_mark_rule.h"

#include <QList>
#include <QString>

namespace orvanta {

class AppState;

// The edits of the auto-mark rules that the settings make, on AppState::autoMarkRules in place.
namespace autoMarkRuleEdits {

// Moves the rules at `sourcePositions` so that they stand, in their relative order, before the
// rule that is at `destinationOffset` in the list before the move (the list's length puts them
// last). Positions outside the list are ignored, and so is the whole move when none is left.
void moveByOffsets(QList<AutoMarkRule>& rules, QList<qsizetype> sourcePositions,
                   qsizetype destinationOffset);

// The move above as one change of AppState::autoMarkRules, then every rule's priority set to its
// position (0, 1, 2, …), each assignment a change of its own, so that even a move that keeps the
// order renumbers the rules.
void moveRules(AppState& state, const QList<qsizetype>& sourcePositions,
               qsizetype destinationOffset);

// Writes one field of the rule at `position`, but only while that rule still has the id `ruleID`
// (a row built before the list changed must not write into another rule). Returns whether it
// wrote.
bool setEnabled(AppState& state, qsizetype position, const QString& ruleID, bool isEnabled);
bool setPreferHigher(AppState& state, qsizetype position, const QString& ruleID, bool preferHigher);

// The eight default rules with new ids, assigned through the setter.
void resetToDefaults(AppState& state);

} // namespace autoMarkRuleEdits
} // namespace orvanta
