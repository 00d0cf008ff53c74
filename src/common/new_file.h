#pragma once

#include "common/file_identity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace orvanta {

// What stat tells of one file: which file it is and the times that change with its contents.
// Two stamps are equal only while nobody has written, replaced or touched the file between them.
struct FileSnapshot {
    FileInode inode;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // ctime

    // The file at `path` itself (a symbolic link is not followed); absent when it is missing.
    static std::optional<FileSnapshot> of(const QString& path);
    static std::optional<FileSnapshot> ofDescriptor(int fd);

    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

struct NewFileError {
    int code = 0;    // errno; EEXIST when the name was taken, ECANCELED when a hook said stop
    QString message; // the system's own text, or the hook's
};

struct NewFileOptions {
    // Set on the file before it gets its name; absent leaves the time of writing.
    std::optional<std::int64_t> modifiedNs;
    // Reads the written file back through its descriptor; false refuses it.
    std::function<bool(int fd)> verify;
    // Called once the file is written and verified, right before it gets its name; an error
    // stops the publishing and is returned as it is (nothing is left behind).
    std::function<std::optional<NewFileError>()> beforePublish;
    // The write call, replaceable so that tests can make a disk fill up.
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
};

// Writes a file that must not exist yet. The bytes go to a temporary file beside `path` (an
// unnamed O_TMPFILE, else a hidden name), are flushed, read back, and only then does the file
// get its name, without ever replacing one: a file that appeared at `path` meanwhile stays and
// the call fails with EEXIST. On every failure the temporary file is gone and nothing at `path`
// changed. Returns the stamp of the published file.
std::expected<FileSnapshot, NewFileError>
publishNewFile(const QString& path, const QByteArray& data, const NewFileOptions& options = {});

// The same for contents too large to hold: `fill` writes them into the temporary file's
// descriptor (open for reading and writing) and returns an error to give up. `options.write`
// is not used; `fill` writes as it likes.
std::expected<FileSnapshot, NewFileError>
publishNewFileFrom(const QString& path,
                   const std::function<std::optional<NewFileError>(int fd)>& fill,
                   const NewFileOptions& options = {});

} // namespace orvanta
