#pragma once

#include <functional>
#include <utility>

namespace orvanta {

// Setter rule of every observable object: the new value is always stored (so fields that the
// equality ignores still take the new value), and the caller notifies only when this returns
// true, i.e. when the new value is unequal to the old one by `equal`.
//
//   if (setObservable(m_photos, std::move(photos), &PhotoItem::listsEqual))
//       Q_EMIT photosChanged();
template <class T, class U, class Equal = std::equal_to<>>
[[nodiscard]] bool setObservable(T& field, U&& value, Equal equal = {})
{
    const bool changed = !std::invoke(equal, std::as_const(field), std::as_const(value));
    field = std::forward<U>(value);
    return changed;
}

} // namespace orvanta
