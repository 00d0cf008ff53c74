#pragma once

#include <QString>

namespace orvanta {

// Why a transcode gave no copy.
struct TranscodeError {
    enum class Kind {
        unreadable, // the input is no video the transcoder can read
        cancelled,
        failed, // decoding, encoding or muxing broke
        io      // writing the copy failed; `code` is the errno
    };
    Kind kind = Kind::failed;
    int code = 0;
    QString message; // the system's text for io, else a short description
};

} // namespace orvanta
