#pragma once

#include "common/memory_budget.h"

namespace orvanta {

// The memory that whole-image decodes (HEIF, camera raw) share while they run: a decode asks for
// what it will hold, and as many run side by side as fit. About ten 12-megapixel HEIC pictures
// being shrunk, or two decoded whole.
inline constexpr std::int64_t kDecodeMemoryBudgetBytes = std::int64_t(256) << 20;

MemoryBudget& decodeMemoryBudget();

} // namespace orvanta
