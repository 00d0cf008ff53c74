#include "platform/lazy/lazy_library.h"

#include "platform/native_libraries.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#ifdef ORVANTA_LAZY_LIBRARIES
extern "C" {
__attribute__((visibility("hidden"))) extern OrvantaLazyGroup orvanta_lazy_vips_group;
__attribute__((visibility("hidden"))) extern OrvantaLazyGroup orvanta_lazy_ffmpeg_group;
__attribute__((visibility("hidden"))) extern OrvantaLazyGroup orvanta_lazy_netcdf_group;
}
#endif

namespace {

using orvanta::NativeLibraries;
using orvanta::NativeLibrary;
using orvanta::NativeLibraryFailure;

// What the report-once bookkeeping and the seams share; never destroyed, so that a library
// call on a worker at exit finds it.
struct Registry {
    std::mutex mutex;
    NativeLibraries::FailureHandler handler;
    NativeLibraries::LoadProbe probe;
    std::atomic<bool> hasProbe = false; // asked on every use: no lock while there is none
    QHash<const OrvantaLazyGroup*, QString> reported; // by group: the failure told
};

Registry& registry()
{
    static auto* instance = new Registry;
    return *instance;
}

// The probe of the tests, when one is set.
NativeLibraries::LoadProbe currentProbe()
{
    Registry& shared = registry();
    if (!shared.hasProbe.load(std::memory_order_acquire))
        return {};
    std::lock_guard lock(shared.mutex);
    return shared.probe;
}

std::optional<NativeLibrary> libraryOf(const OrvantaLazyGroup* group)
{
#ifdef ORVANTA_LAZY_LIBRARIES
    if (group == &orvanta_lazy_vips_group)
        return NativeLibrary::imageLibrary;
    if (group == &orvanta_lazy_ffmpeg_group)
        return NativeLibrary::ffmpeg;
    if (group == &orvanta_lazy_netcdf_group)
        return NativeLibrary::netcdf;
#else
    (void)group;
#endif
    return std::nullopt;
}

// Tells the console and the handler, once per group.
void report(const OrvantaLazyGroup& group, const QStringList& sonames, const QString& reason)
{
    NativeLibraryFailure failure;
    failure.library = libraryOf(&group);
    failure.name = QString::fromUtf8(group.name);
    for (const QString& soname : sonames)
        failure.packages.append(NativeLibraries::packageOf(soname));
    failure.packages.removeDuplicates();
    failure.reason = reason;
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    if (shared.reported.contains(&group))
        return;
    shared.reported.insert(&group, reason);
    std::fprintf(stderr, "orvanta: %s cannot be used (package %s): %s\n", group.name,
                 qPrintable(failure.packages.join(QStringLiteral(", "))), qPrintable(reason));
    if (shared.handler)
        shared.handler(failure);
}

QStringList sonamesOf(const OrvantaLazyGroup& group)
{
    QStringList names;
    for (const char* const* soname = group.sonames; *soname; ++soname)
        names.append(QString::fromUtf8(*soname));
    return names;
}

QString dlerrorText()
{
    const char* reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QStringLiteral("not found");
}

// Opens the group's libraries and checks that every function the program calls is there, so
// that a library of another version fails here, as a whole, and not at some later call. False,
// reported, when one is missing.
bool load(OrvantaLazyGroup& group)
{
    if (__atomic_load_n(&group.ready, __ATOMIC_ACQUIRE))
        return true;
    // Recursive, so that onLoad can call the group's own functions on this thread while other
    // threads wait for it to finish.
    pthread_mutex_lock(&group.mutex);
    if (!group.loaded && !group.failed) {
        std::size_t opened = 0;
        for (const char* const* soname = group.sonames; *soname; ++soname) {
            // Global, as if linked: libvips reaches liborc through our own definitions
            // (vector_code_lock.cpp), which must find liborc's after them.
            void* handle = dlopen(*soname, RTLD_LAZY | RTLD_GLOBAL);
            if (!handle) {
                group.failed = 1;
                report(group, {QString::fromUtf8(*soname)}, dlerrorText());
                break;
            }
            group.handles[opened++] = handle;
        }
        for (std::uint32_t index = 0; !group.failed && index < group.count; ++index) {
            const char* symbol = group.symbols[index];
            void* function = nullptr;
            for (std::size_t h = 0; h < opened && !function; ++h)
                function = dlsym(group.handles[h], symbol);
            if (!function) {
                group.failed = 1;
                report(group, sonamesOf(group),
                       QStringLiteral("the function %1 is missing (another version of the "
                                      "library is installed)")
                           .arg(QString::fromUtf8(symbol)));
            }
        }
        if (!group.failed) {
            group.loaded = 1;
            if (group.onLoad)
                group.onLoad();
            __atomic_store_n(&group.ready, 1, __ATOMIC_RELEASE);
        }
    }
    const bool usable = !group.failed;
    pthread_mutex_unlock(&group.mutex);
    return usable;
}

// What an entry of a group that cannot be used leads to. Only a call that skipped
// NativeLibraries::available gets here; a null result is what the libraries' own functions
// return for most failures.
extern "C" long orvanta_lazy_unavailable()
{
    return 0;
}

} // namespace

extern "C" void* orvanta_lazy_resolve(OrvantaLazyGroup* group, std::uint32_t index)
{
    if (!load(*group))
        return reinterpret_cast<void*>(&orvanta_lazy_unavailable);
    // Another thread may have stored it meanwhile; dlsym gives the same address either way.
    const char* symbol = group->symbols[index];
    void* function = nullptr;
    for (void* handle : group->handles) {
        if (!handle)
            break;
        if ((function = dlsym(handle, symbol)))
            break;
    }
    if (!function)
        return reinterpret_cast<void*>(&orvanta_lazy_unavailable);
    __atomic_store_n(&group->slots[index], function, __ATOMIC_RELEASE);
    return function;
}

namespace orvanta {

bool nativeLibrariesLoadLazily()
{
#ifdef ORVANTA_LAZY_LIBRARIES
    return true;
#else
    return false;
#endif
}

bool NativeLibraries::available(OrvantaLazyGroup& group)
{
    if (const NativeLibraries::LoadProbe probe = currentProbe()) {
        for (const QString& soname : sonamesOf(group))
            if (const std::optional<QString> reason = probe(soname)) {
                report(group, {soname}, *reason);
                return false;
            }
    }
    return load(group);
}

bool NativeLibraries::available(NativeLibrary library)
{
#ifdef ORVANTA_LAZY_LIBRARIES
    switch (library) {
    case NativeLibrary::imageLibrary:
        return available(orvanta_lazy_vips_group);
    case NativeLibrary::ffmpeg:
        return available(orvanta_lazy_ffmpeg_group);
    case NativeLibrary::netcdf:
        return available(orvanta_lazy_netcdf_group);
    }
    return false;
#else
    // Linked to the program: it would not have started without them. The seam still answers,
    // so that the features' own handling is tested in every build.
    const NativeLibraries::LoadProbe probe = currentProbe();
    if (!probe)
        return true;
    static const char* const names[] = {"libvips", "FFmpeg", "netCDF"};
    static const char* const sonames[] = {"libvips.so.42", "libavcodec.so.59", "libnetcdf.so.19"};
    const int at = int(library);
    const std::optional<QString> reason = probe(QString::fromUtf8(sonames[at]));
    if (!reason)
        return true;
    static OrvantaLazyGroup linked[3] = {};
    OrvantaLazyGroup& group = linked[at];
    group.name = names[at];
    report(group, {QString::fromUtf8(sonames[at])}, *reason);
    return false;
#endif
}

void NativeLibraries::setFailureHandler(FailureHandler handler)
{
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.handler = std::move(handler);
}

void NativeLibraries::setLoadProbe(LoadProbe probe)
{
    Registry& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.hasProbe.store(bool(probe), std::memory_order_release);
    shared.probe = std::move(probe);
    shared.reported.clear();
}

QString NativeLibraries::packageOf(const QString& soname)
{
    const QString file = QFileInfo(soname).fileName();
    static const QRegularExpression versioned(QStringLiteral("^(lib.+)\\.so\\.(\\d+)"));
    const QRegularExpressionMatch match = versioned.match(file);
    if (!match.hasMatch())
        return file;
    QString base = match.captured(1);
    const QString version = match.captured(2);
    // Debian names HDF5's serial build after the library and its package revision.
    if (base == QLatin1String("libhdf5_serial"))
        return QStringLiteral("libhdf5-%1-1").arg(version);
    base.replace(QLatin1Char('_'), QLatin1Char('-'));
    return base.back().isDigit() ? base + QLatin1Char('-') + version : base + version;
}

} // namespace orvanta
