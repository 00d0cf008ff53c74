#pragma once

// Timing another program on the same input, as the benchmarks' anchors.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::bench {

// Seconds `program` took to run with `arguments` in `folder` (its output dropped), or nothing
// when it is not installed or did not end normally.
inline std::optional<double> peerSeconds(const QString& program, const QStringList& arguments,
                                         const QString& folder)
{
    QProcess peer;
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.setStandardErrorFile(QProcess::nullDevice());
    peer.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    peer.start(program, arguments);
    const bool ran = peer.waitForFinished(-1) && peer.exitStatus() == QProcess::NormalExit;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ran)
        return std::nullopt;
    return seconds;
}

// Keeps the smaller of `best` (0 for none yet) and `seconds`.
inline void keepBest(double& best, double seconds)
{
    best = best > 0 ? std::min(best, seconds) : seconds;
}

} // namespace orvanta::bench
