#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvanta {

// Runs work(index, begin, end) over [0, count) in stretches of `stretch` items, on the calling
// thread and on up to `helpers` threads of their own, and returns once every stretch is done.
// The calling thread takes stretches itself, so on a busy machine it does nearly all the work
// rather than wait for helpers the machine does not run. Stretch `index` covers
// [index × stretch, min(count, (index + 1) × stretch)). Different stretches may run at the
// same time; each runs exactly once.
void forEachStretch(
    qsizetype count, qsizetype stretch, int helpers,
    const std::function<void(qsizetype index, qsizetype begin, qsizetype end)>& work);

// The number of stretches forEachStretch makes.
constexpr qsizetype stretchCount(qsizetype count, qsizetype stretch)
{
    return count <= 0 ? 0 : (count + stretch - 1) / stretch;
}

// Gives `list` storage of its own when it shares it with another list, copying the items in
// stretches on several threads: a bulk write into a long list held elsewhere too (a finished
// run keeps the list it compared) then costs a fraction of one copy on the calling thread.
template <typename T>
void detachInStretches(QList<T>& list, qsizetype stretch, int helpers)
{
    if (list.isDetached() || list.isEmpty())
        return;
    const qsizetype count = list.size();
    // Fresh storage whose items the stretches construct in place, so that the first touch of
    // its pages is shared out as well.
    QArrayDataPointer<T> storage(QTypedArrayData<T>::allocate(count));
    T* to = storage.data();
    const T* from = list.constData();
    forEachStretch(count, stretch, helpers, [&](qsizetype, qsizetype begin, qsizetype end) {
        std::uninitialized_copy(from + begin, from + end, to + begin);
    });
    storage.size = count;
    list = QList<T>(std::move(storage));
}

} // namespace orvanta
