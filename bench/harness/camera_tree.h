#pragma once

// For programs that scan the generated camera tree of the tests' support.

#include "harness/run_benchmarks.h"
#include "support/camera_tree.h"

#include <QSet>
#include <QString>

namespace orvanta::bench {

// The camera tree of `count` files (250 shots a day) at `root`, written the first time the
// program asks for that root; the program ends when it cannot be written whole.
inline QString cameraTree(const QString& root, int count)
{
    static QSet<QString> written;
    if (!written.contains(root)) {
        checkedTree(root, test::writeCameraTree(root, test::CameraTreeOptions{count, 250}), count);
        written.insert(root);
    }
    return root;
}

} // namespace orvanta::bench
