#pragma once

#include <QLoggingCategory>
#include <QString>

namespace orvanta {

// Where the native libraries' own messages go: the "orvanta.libraries" category at debug level,
// off unless asked for (QT_LOGGING_RULES="orvanta.libraries.debug=true"). A photo with an odd
// tag is not news for the user's terminal. GLib criticals (broken assertions) are faults and
// go to the same category at critical level, always shown.
Q_DECLARE_LOGGING_CATEGORY(libraryLog)

class LibraryLogging {
public:
    // Routes the messages of libvips (GLib), exiv2 and FFmpeg to libraryLog, and keeps Qt's
    // own debug prints (a media plugin lists its codecs) off the console. Once, at start-up,
    // before any library is used; calling it again does nothing.
    static void install();
    // One message of `library` (a LibRaw data error, …), to libraryLog.
    static void debug(const char* library, const QString& message);
};

} // namespace orvanta
