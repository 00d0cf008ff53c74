#pragma once

// The tree the organiser benchmarks organise: the generated camera tree, written once into the
// program's scratch folder, which also holds the app's data folder (manifests, journals, logs).

#include "harness/run_benchmarks.h"
#include "support/camera_tree.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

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

inline QString cameraTreeMaster(const char* program, int files)
{
    static const QString root = [program, files] {
        const QString r = organizeScratch(program) + QStringLiteral("/master");
        if (test::writeCameraTree(r, test::CameraTreeOptions{files, 250}) != files) {
            std::fprintf(stderr, "could not write the tree\n");
            std::exit(1);
        }
        return r;
    }();
    return root;
}

} // namespace orvanta::bench
