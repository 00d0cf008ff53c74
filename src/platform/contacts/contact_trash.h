#pragma once

#include <QString>

#include <expected>
#include <memory>

namespace orvanta {

// Where removed cards go. Kept to what the contact store needs: moving a file to the Trash, and
// taking back a file it moved there itself when the save it belonged to failed.
class ContactTrash {
public:
    virtual ~ContactTrash() = default;
    // Moves the file to the Trash; the path it has there, or why it could not be moved. A failed
    // move leaves the file where it was: nothing is ever deleted instead.
    virtual std::expected<QString, QString> moveToTrash(const QString& path) = 0;
    // Moves a file this trash moved (now at `trashedPath`) back to `originalPath`, which must be
    // free, and drops its Trash record. A failure leaves it in the Trash.
    virtual std::expected<void, QString> putBack(const QString& trashedPath,
                                                 const QString& originalPath) = 0;
};

// The desktop's Trash (freedesktop.org).
class SystemContactTrash final : public ContactTrash {
public:
    std::expected<QString, QString> moveToTrash(const QString& path) override;
    std::expected<void, QString> putBack(const QString& trashedPath,
                                         const QString& originalPath) override;

    static std::shared_ptr<ContactTrash> shared();
};

} // namespace orvanta
