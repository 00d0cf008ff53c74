#pragma once

// The files the application writes for itself and reads back, as fuzz targets: each seeded with
// files the product itself writes (a saved session, a cleanup history, an organisation's
// manifest, index and journals, the settings records, a photo catalogue, an analysis cache) and
// checked through the road the application reads them by. What every check asks beside "no
// crash, no hang, no runaway memory": what reads can be written again, and what is written
// reads back and is written the same a second time (a file the application accepts, it can
// also save without losing more), and whatever a reader writes in turn reads back.
//
// The organiser's targets run over file operations that keep everything in memory: a mutated
// journal names arbitrary paths, and nothing it names is ever touched on disk.
//
// Make them once the user folders are private to the process (fuzzMain and the test set-up do).

#include "support/fuzz_engine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::test {

FuzzTarget sessionFuzzTarget();
FuzzTarget historyFuzzTarget();
FuzzTarget manifestFuzzTarget(); // rollback manifests and the history's index of them
FuzzTarget journalFuzzTarget();  // execution and undo journals, settled as after a crash
FuzzTarget settingsFuzzTarget(); // comparison and import settings, auto-mark rules
FuzzTarget catalogueFuzzTarget();
FuzzTarget analysisCacheFuzzTarget();

// The targets' names, as their programs are named (fuzz_<name>: "session", "analysis_cache",
// …), and a target by its name.
QStringList appFuzzTargetNames();
std::optional<FuzzTarget> appFuzzTarget(const QString& name);

} // namespace orvanta::test
