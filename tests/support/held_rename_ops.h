#pragma once

#include "organizer/file_ops.h"

#include <QSemaphore>

#include <atomic>

namespace orvanta::test {

// File operations whose n-th rename (from 1) waits until the test lets it go, so that a test
// can act while an undo or a run is in the middle of its work.
class HeldRenameOps : public FileOps {
public:
    explicit HeldRenameOps(int holdAt = 1)
        : m_holdAt(holdAt)
    {
    }

    FileResult<> renameNoReplace(const QString& from, const QString& to) override
    {
        if (++m_renames == m_holdAt) {
            reached.release();
            proceed.acquire();
        }
        return FileOps::renameNoReplace(from, to);
    }

    // Released when the held rename is reached; release `proceed` to let it go on.
    QSemaphore reached;
    QSemaphore proceed;

private:
    const int m_holdAt;
    std::atomic<int> m_renames{0};
};

} // namespace orvanta::test
