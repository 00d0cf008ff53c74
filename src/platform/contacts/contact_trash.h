#pragma once

#include <QString>

#include <expected>
#include <memory>

namespace orvanta {

// Where removed cards go. Kept to the one operation the contact store needs, so that the
// application's trash service can stand behind it unchanged.
class ContactTrash {
public:
    virtual ~ContactTrash() = default;
    // Moves the file to the Trash; the path it has there, or why it could not be moved. A failed
    // move leaves the file where it was: nothing is ever deleted instead.
    virtual std::expected<QString, QString> moveToTrash(const QString& path) = 0;
};

// The desktop's Trash (freedesktop.org), through QFile::moveToTrash.
class SystemContactTrash final : public ContactTrash {
public:
    std::expected<QString, QString> moveToTrash(const QString& path) override;

    static std::shared_ptr<ContactTrash> shared();
};

} // namespace orvanta
