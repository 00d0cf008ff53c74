/*
 * Checks moving, resetting and switching auto-mark rules, first on a bare rule list and then
 * through an AppState. A move takes source positions and a destination gap, both counted before
 * anything moves, and afterwards renumbers the priorities from 0. Single-rule edits take a
 * position together with the rule's id, and both must still fit the current list. Many
 * expectations count notifications, so the counters are cleared after preparatory writes.
 */
#include "state/auto_mark_rule_edits.h"

#include "state/app_state.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using RuleType = AutoMarkRule::RuleType;
namespace edits = autoMarkRuleEdits;

QList<RuleType> typesOf(const AutoMarkRuleList& rules)
{
    QList<RuleType> types;
    for (const AutoMarkRule& rule : rules)
        types.append(rule.type);
    return types;
}

QList<std::int64_t> prioritiesOf(const AutoMarkRuleList& rules)
{
    QList<std::int64_t> priorities;
    for (const AutoMarkRule& rule : rules)
        priorities.append(rule.priority);
    return priorities;
}

// Letters stand for the rules of a four-rule list: a=source, b=rating, c=sharpness, d=exposure.
QString lettersOf(const AutoMarkRuleList& rules)
{
    QString letters;
    // The letter comes from the numeric value of the rule's type, not from its position, so it
    // travels with the rule: value 1 gives "b" wherever that rule stands. Reordering the enum
    // would change the letters.
    for (const AutoMarkRule& rule : rules)
        letters += QChar(u'a' + int(rule.type));
    return letters;
}

AutoMarkRuleList fourRules()
{
    // Relies on the defaults beginning with source, rating, sharpness and exposure, which makes
    // the starting list read "abcd".
    return AutoMarkRule::defaultRules().first(4);
}

TEST(AutoMarkRuleEdits, MovesByOffsetsCountedBeforeTheMove)
{
    struct Case {
        QList<qsizetype> sources;
        // A gap between rules, not a slot: 0 is before the first and 4 after the last of four.
        // Moving rule 0 to gap 2 puts "a" between "b" and "c", giving "bacd".
        qsizetype destination;
        QString expected;
    };
    const Case cases[] = {
        {{0}, 4, "bcda"},     // to the end
        {{3}, 0, "dabc"},     // to the top
        {{0}, 2, "bacd"},     // down one: the offset counts the moved rule itself
        {{2}, 1, "acbd"},     // up one
        {{1}, 1, "abcd"},     // onto itself
        {{1}, 2, "abcd"},     // just after itself
        {{0, 2}, 4, "bdac"},  // two, keeping their order
        {{3, 1}, 0, "bdac"},  // given in any order
        {{0}, 99, "bcda"},    // a destination past the end means the end
        {{7, -1}, 0, "abcd"}, // positions outside the list move nothing
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that no move builds on the one before.
        AutoMarkRuleList rules = fourRules();
        edits::moveByOffsets(rules, c.sources, c.destination);
        EXPECT_EQ(lettersOf(rules), c.expected)
            << "sources " << c.sources.size() << " to " << c.destination;
    }
}

TEST(AutoMarkRuleEdits, AMoveRenumbersEveryRuleToItsPositionEvenWhenTheOrderStays)
{
    AppState state;
    // The defaults count from 1 while a move numbers from 0, so even a move that keeps the order
    // changes all priorities.
    ASSERT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    test::EmitCounter changes(&state, &AppState::autoMarkRulesChanged);

    edits::moveRules(state, {2}, 2); // order kept
    EXPECT_EQ(typesOf(state.autoMarkRules()), typesOf(AutoMarkRule::defaultRules()));
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(changes.count(), 1 + 8) << "the move, then each renumbering, always notify";

    // Taken before the move, when the rule is still at position 7; the id is what proves that the
    // same rule arrives at the top.
    const QString movedID = state.autoMarkRules()[7].id;
    edits::moveRules(state, {7}, 0);
    EXPECT_EQ(state.autoMarkRules()[0].id, movedID);
    EXPECT_EQ(state.autoMarkRules()[0].type, RuleType::dateCreated);
    EXPECT_EQ(state.autoMarkRules()[1].type, RuleType::source);
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    changes.clear();
    state.setAutoMarkRules({});
    // The assignment above notifies by itself; clearing here leaves only what the move would emit.
    changes.clear();
    edits::moveRules(state, {0}, 1);
    EXPECT_TRUE(state.autoMarkRules().isEmpty());
    EXPECT_EQ(changes.count(), 0) << "a move on an empty list does nothing";
}

TEST(AutoMarkRuleEdits, ResetGivesTheDefaultsWithNewIds)
{
    AppState state;
    // This and the next two edits spoil order, priorities, the enabled flag and the preference, so
    // that the reset has each of them to restore.
    edits::moveRules(state, {0}, 8);
    ASSERT_TRUE(edits::setEnabled(state, 0, state.autoMarkRules()[0].id, false));
    ASSERT_TRUE(edits::setPreferHigher(state, 1, state.autoMarkRules()[1].id, false));
    // A copy, not a reference, since the reset replaces the state's list and the old ids are
    // needed afterwards.
    const AutoMarkRuleList before = state.autoMarkRules();

    edits::resetToDefaults(state);
    const AutoMarkRuleList& rules = state.autoMarkRules();
    EXPECT_EQ(typesOf(rules), typesOf(AutoMarkRule::defaultRules()));
    EXPECT_EQ(prioritiesOf(rules), (QList<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (const AutoMarkRule& rule : rules) {
        EXPECT_TRUE(rule.isEnabled);
        EXPECT_TRUE(rule.preferHigher);
        // Each new id is compared with all the old ones. As edits are matched by id, a row built
        // before the reset can then no longer write into a rule made by it.
        for (const AutoMarkRule& old : before)
            EXPECT_NE(rule.id, old.id);
    }
}

TEST(AutoMarkRuleEdits, ARowWritesOnlyIntoTheRuleItWasBuiltFor)
{
    AppState state;
    // Stands for the rows of a view: the positions and ids as they were when the rows were built.
    const AutoMarkRuleList built = state.autoMarkRules();
    test::EmitCounter changes(&state, &AppState::autoMarkRulesChanged);

    ASSERT_TRUE(edits::setEnabled(state, 2, built[2].id, false));
    EXPECT_FALSE(state.autoMarkRules()[2].isEnabled);
    EXPECT_EQ(state.autoMarkRules()[2].priority, 3) << "turning a rule off keeps its priority";
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(edits::setEnabled(state, 2, built[2].id, false));
    EXPECT_EQ(changes.count(), 2) << "an in-place write notifies even without a change";

    // The list changed under the rows: position 2 now holds another rule, position 8 is gone.
    edits::moveRules(state, {0}, 8);
    // The first rule went to the end and the others moved up one: built[2] is now at 1, position 2
    // holds built[3], and built[7] is at 6.
    const AutoMarkRuleList afterMove = state.autoMarkRules();
    changes.clear();
    // The position is valid but holds another id, so the write is refused and not redirected to
    // where the rule went.
    EXPECT_FALSE(edits::setPreferHigher(state, 2, built[2].id, false));
    EXPECT_FALSE(edits::setEnabled(state, 7, built[7].id, false)); // moved to position 6
    state.setAutoMarkRules(afterMove.first(3));
    changes.clear();
    // Position 5 lies past the three remaining rules. The next call pairs a negative position with
    // an id that is in the list, so the id alone must not be enough.
    EXPECT_FALSE(edits::setEnabled(state, 5, afterMove[5].id, false));
    EXPECT_FALSE(edits::setEnabled(state, -1, afterMove[0].id, false));
    EXPECT_EQ(state.autoMarkRules(), afterMove.first(3));
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace orvanta
