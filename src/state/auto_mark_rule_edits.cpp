/*
 * Edits the rule list held by AppState, always through its modifying calls or its setter. A
 * reorder cleans the given positions, splits the list into moved and staying rules, joins them
 * again and then renumbers the priorities. The two flag edits share one checked write, while a
 * reset replaces the whole list.
 */
#include "state/auto_mark_rule_edits.h"

#include "state/app_state.h"

#include <algorithm>

namespace orvanta::autoMarkRuleEdits {

namespace {

// The valid positions among `positions`, ascending and each once.
QList<qsizetype> validPositions(QList<qsizetype> positions, qsizetype count)
{
    positions.removeIf([count](qsizetype p) { return p < 0 || p >= count; });
    // Sorting comes first because unique drops only neighbouring equals: with a count of 3, {2, 0,
    // 2, 9} ends as {0, 2}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// The member pointer selects the flag to write. A false return means the list was not touched and
// no change was signalled.
bool writeField(AppState& state, qsizetype position, const QString& ruleID, bool value,
                bool AutoMarkRule::*field)
{
    const AutoMarkRuleList& rules = state.autoMarkRules();
    if (position < 0 || position >= rules.size() || rules[position].id != ruleID)
        return false;
    state.modifyAutoMarkRules([&](AutoMarkRuleList& list) { list[position].*field = value; });
    return true;
}

} // namespace

void moveByOffsets(QList<AutoMarkRule>& rules, QList<qsizetype> sourcePositions,
                   qsizetype destinationOffset)
{
    const QList<qsizetype> sources = validPositions(std::move(sourcePositions), rules.size());
    if (sources.isEmpty())
        return;
    const qsizetype destination = std::clamp<qsizetype>(destinationOffset, 0, rules.size());
    QList<AutoMarkRule> moved;
    QList<AutoMarkRule> rest;
    moved.reserve(sources.size());
    rest.reserve(rules.size() - sources.size());
    qsizetype before = 0; // moved rules that stood before the destination
    // One cursor into the sources is enough, since they are ascending and free of duplicates.
    for (qsizetype i = 0, next = 0; i < rules.size(); ++i) {
        if (next < sources.size() && sources[next] == i) {
            moved.append(std::move(rules[i]));
            ++next;
            if (i < destination)
                ++before;
        } else {
            rest.append(std::move(rules[i]));
        }
    }
    // The destination counts positions in the old list, so the moved rules ahead of it are
    // subtracted. With A B C D, sources {0, 2} and destination 3, two stood before, the rest is B
    // D, and inserting at 1 gives B A C D.
    const qsizetype insertAt = destination - before;
    rules = rest.first(insertAt) + moved + rest.sliced(insertAt);
}

void moveRules(AppState& state, const QList<qsizetype>& sourcePositions,
               qsizetype destinationOffset)
{
    // Without this check, a move with no valid position would still signal changes and renumber
    // the rules.
    if (validPositions(sourcePositions, state.autoMarkRules().size()).isEmpty())
        return;
    state.modifyAutoMarkRules(
        [&](AutoMarkRuleList& rules) { moveByOffsets(rules, sourcePositions, destinationOffset); });
    for (qsizetype i = 0; i < state.autoMarkRules().size(); ++i)
        state.modifyAutoMarkRules([i](AutoMarkRuleList& rules) { rules[i].priority = i; });
}

bool setEnabled(AppState& state, qsizetype position, const QString& ruleID, bool isEnabled)
{
    return writeField(state, position, ruleID, isEnabled, &AutoMarkRule::isEnabled);
}

bool setPreferHigher(AppState& state, qsizetype position, const QString& ruleID, bool preferHigher)
{
    return writeField(state, position, ruleID, preferHigher, &AutoMarkRule::preferHigher);
}

void resetToDefaults(AppState& state)
{
    state.setAutoMarkRules(AutoMarkRule::defaultRules());
}

} // namespace orvanta::autoMarkRuleEdits
