/*
 * Keeps one process-wide budget of 256 MiB, built on first use.
 */
#include "platform/decode_budget.h"

namespace orvanta {

MemoryBudget& decodeMemoryBudget()
{
    static MemoryBudget budget(kDecodeMemoryBudgetBytes);
    return budget;
}

} // namespace orvanta
