#pragma once

#include "organizer/detected_event.h"
#include "organizer/file_analysis.h"
#include "organizer/raw_pair_service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// A file and the sidecar files that belong to it.
struct SidecarPair {
    FileAnalysis source;
    QList<QUrl> sidecars;

    friend bool operator==(const SidecarPair&, const SidecarPair&) = default;
};

// Earliest to latest, both ends included.
struct DateRange {
    QDateTime lowerBound;
    QDateTime upperBound;

    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// What an organiser scan hands on: every analysed file, what the scan found among them, and the
// figures of the scan summary. Built only by buildScanResult; never written to disk.
struct ScanResult {
    QUrl sourceURL;
    QList<FileAnalysis> files;
    qsizetype totalFileCount = 0;
    std::int64_t totalSize = 0;
    qsizetype photoCount = 0;
    qsizetype videoCount = 0;
    qsizetype rawCount = 0;
    qsizetype jpegCount = 0;
    qsizetype heicCount = 0;
    qsizetype pngCount = 0;
    qsizetype screenshotCount = 0;
    qsizetype otherFormatCount = 0;
    std::int64_t jpegSize = 0;
    std::int64_t heicSize = 0;
    std::int64_t rawSize = 0;
    std::int64_t pngSize = 0;
    std::int64_t videoSize = 0;
    std::int64_t screenshotSize = 0;
    std::int64_t otherSize = 0;
    qsizetype withExifDate = 0;
    qsizetype withoutExifDate = 0;
    qsizetype withGPS = 0;
    QStringList camerasDetected; // distinct short names, ascending
    std::optional<DateRange> dateRange;
    QList<QList<FileAnalysis>> duplicateSets; // the first of each set stays
    qsizetype duplicateCount = 0;
    std::int64_t duplicateSize = 0;
    QList<RawJpegPair> rawJPEGPairs;
    QList<SidecarPair> sidecarPairs;
    QList<DetectedEvent> detectedEvents;
    QList<FileAnalysis> filesWithNoDate; // in `files` order
};

// Stores the folder and the five lists as given and computes every figure from `files` and
// `duplicateSets`. Pure; cannot fail.
ScanResult buildScanResult(const QUrl& sourceURL, const QList<FileAnalysis>& files,
                           const QList<QList<FileAnalysis>>& duplicateSets,
                           const QList<RawJpegPair>& rawJPEGPairs,
                           const QList<SidecarPair>& sidecarPairs,
                           const QList<DetectedEvent>& detectedEvents);

} // namespace orvanta
