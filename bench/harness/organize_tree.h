#pragma once

// The scratch folder of the organiser benchmarks, which also holds the app's data folder
// (manifests, journals, logs), so that a run never touches the user's.

#include "harness/run_benchmarks.h"

#include <QFile>
#include <QString>

namespace orvanta::bench {

inline QString organizeScratch(const char* program)
{
    static const QString folder = [program] {
        const QString f = scratchFolder(program);
        qputenv("XDG_DATA_HOME", QFile::encodeName(f + QStringLiteral("/data")));
        return f;
    }();
    return folder;
}

} // namespace orvanta::bench
