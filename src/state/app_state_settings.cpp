/*
 * Lets callers edit settings in place: each function runs the given change on the stored member
 * itself, then emits its signal even if nothing differs afterwards.
 */
#include "state/app_state.h"

namespace orvanta {

void AppState::modifyAutoMarkRules(const std::function<void(AutoMarkRuleList&)>& change)
{
    change(m_autoMarkRules);
    Q_EMIT autoMarkRulesChanged();
}

void AppState::modifyComparisonSettings(const std::function<void(ComparisonSettings&)>& change)
{
    change(m_comparisonSettings);
    Q_EMIT comparisonSettingsChanged();
}

void AppState::modifyFilterSettings(const std::function<void(FilterSettings&)>& change)
{
    change(m_filterSettings);
    Q_EMIT filterSettingsChanged();
}

} // namespace orvanta
