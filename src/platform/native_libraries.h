#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct OrvantaLazyGroup;

namespace orvanta {

// The native libraries loaded on first use (lazy_library.h), by what they are for.
enum class NativeLibrary { imageLibrary, ffmpeg, netcdf };

// Why a native library cannot be used, in the user's words.
struct NativeLibraryFailure {
    std::optional<NativeLibrary> library; // empty for a group of the tests
    QString name;                         // "libvips", "FFmpeg", "netCDF"
    QStringList packages;                 // the Debian packages that provide it
    QString reason;                       // the loader's own text
};

// The gate before every use of a native library that is loaded on first use: the feature asks
// whether its library can be used and says it is unavailable when not, instead of the program
// ending at the first photo. A library that cannot be loaded, or lacks a function the program
// calls, is reported once per run (the console and the failure handler), and stays unusable.
class NativeLibraries {
public:
    // Loads the library on the first call; false when it cannot be used. Any thread.
    static bool available(NativeLibrary library);
    static bool available(OrvantaLazyGroup& group);

    using FailureHandler = std::function<void(const NativeLibraryFailure& failure)>;
    // Hears each library that cannot be used, once, on the thread that found it out. Replaces
    // the handler; an empty one removes it.
    static void setFailureHandler(FailureHandler handler);

    // A seam for tests: asked for each library file before it is used; a reason makes that file
    // count as missing (also when it is loaded already). Installing or removing it forgets what
    // was reported, so each test's failure is reported anew.
    using LoadProbe = std::function<std::optional<QString>(const QString& soname)>;
    static void setLoadProbe(LoadProbe probe);

    // The Debian package of a library file: "libvips.so.42" is in "libvips42".
    static QString packageOf(const QString& soname);
};

} // namespace orvanta
