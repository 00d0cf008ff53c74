#include "platform/library_logging.h"

#include <exiv2/exiv2.hpp>
#include <glib.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

Q_LOGGING_CATEGORY(orvanta::libraryLog, "orvanta.libraries", QtInfoMsg)

namespace orvanta {

namespace {

void glibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    const QString text = QString::fromUtf8(message).trimmed();
    // A critical is a broken assertion (a reference count, an object of the wrong type): a
    // fault of ours or of the library, never an odd photo. It reaches the log, and the tests,
    // which fail on it.
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        qCCritical(libraryLog).noquote() << (domain ? domain : "GLib") << text;
        return;
    }
    LibraryLogging::debug(domain ? domain : "GLib", text);
}

void exiv2Message(int, const char* message)
{
    LibraryLogging::debug("exiv2", QString::fromUtf8(message).trimmed());
}

void ffmpegMessage(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level() || !libraryLog().isDebugEnabled())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    LibraryLogging::debug("FFmpeg", QString::fromUtf8(line).trimmed());
}

} // namespace

} // namespace orvanta

// Where FFmpeg's messages go, set as FFmpeg is loaded (with the other libraries when it is linked
// to the program).
extern "C" __attribute__((visibility("hidden"))) void orvanta_ffmpeg_loaded()
{
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(orvanta::ffmpegMessage);
}

namespace orvanta {

void LibraryLogging::debug(const char* library, const QString& message)
{
    if (!message.isEmpty())
        qCDebug(libraryLog).noquote() << library << message;
}

void LibraryLogging::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // libvips warns through GLib ("unknown EXIF resolution unit" and the like).
        const auto every =
            GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"VIPS", "GLib-GObject", "GModule"})
            g_log_set_handler(domain, GLogLevelFlags(every & ~G_LOG_LEVEL_ERROR), glibMessage,
                              nullptr);
        Exiv2::LogMsg::setHandler(exiv2Message);
#ifndef ORVANTA_LAZY_LIBRARIES
        orvanta_ffmpeg_loaded();
#endif
        // Debug prints of the default category come from libraries and plugins only (the
        // multimedia plugin's codec list); the application writes info lines and above.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    });
}

} // namespace orvanta
