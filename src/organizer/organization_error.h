#pragma once

#include <QString>
#include <QUrl>

#include <variant>

namespace orvanta {

// The organiser's failures that the user is shown, with their texts.
struct OrganizationError {
    enum class Kind { folderNotAccessible, diskFull, cancelled };

    Kind kind = Kind::folderNotAccessible;
    QUrl url; // the folder, for folderNotAccessible

    static OrganizationError folderNotAccessible(const QUrl& folder)
    {
        return {Kind::folderNotAccessible, folder};
    }
    static OrganizationError diskFull() { return {Kind::diskFull, {}}; }
    static OrganizationError cancelled() { return {Kind::cancelled, {}}; }

    QString userMessage() const;

    friend bool operator==(const OrganizationError&, const OrganizationError&) = default;
};

// A run that stopped because its caller asked it to. Not an OrganizationError: nothing went
// wrong, and callers show nothing for it.
struct Cancellation {
    friend bool operator==(const Cancellation&, const Cancellation&) = default;
};

// Why a scan gave no result.
using ScanFailure = std::variant<OrganizationError, Cancellation>;

inline bool isCancellation(const ScanFailure& failure)
{
    return std::holds_alternative<Cancellation>(failure);
}

} // namespace orvanta
