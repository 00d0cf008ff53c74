#pragma once

// Timing another program on the same input, as the benchmarks' anchors.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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

// Seconds until `processes` runs of `program` at once were all done, each given `arguments` and
// then every processes-th of `files`; nothing when it is not installed or a run failed.
inline std::optional<double> parallelPeerSeconds(const QString& program,
                                                 const QStringList& arguments,
                                                 const QStringList& files, int processes,
                                                 const QString& folder)
{
    std::vector<QStringList> shares(std::size_t(std::max(1, processes)));
    for (qsizetype i = 0; i < files.size(); ++i)
        shares[std::size_t(i) % shares.size()].append(files[i]);
    std::vector<std::unique_ptr<QProcess>> peers;
    QElapsedTimer timer;
    timer.start();
    for (const QStringList& share : shares) {
        if (share.isEmpty())
            continue;
        auto& peer = peers.emplace_back(std::make_unique<QProcess>());
        peer->setStandardOutputFile(QProcess::nullDevice());
        peer->setStandardErrorFile(QProcess::nullDevice());
        peer->setWorkingDirectory(folder);
        peer->start(program, arguments + share);
    }
    bool ran = true;
    for (const auto& peer : peers)
        ran = peer->waitForFinished(-1) && peer->exitStatus() == QProcess::NormalExit &&
              peer->exitCode() == 0 && ran;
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
