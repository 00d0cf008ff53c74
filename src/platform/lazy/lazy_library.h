#pragma once

// Native libraries that most runs never touch (the image library, FFmpeg, netCDF) are loaded on
// the first call into them rather than when the program starts: loading and relocating them
// costs a fresh process tens of milliseconds that a run without photos or videos never needs.
//
// Each such group of libraries has, in generated code, one small entry per function the program
// calls. An entry jumps through its slot; at first the slot leads to orvanta_lazy_resolve, which
// loads the group (once), looks the function up, stores it in the slot and calls it with the
// caller's registers and stack untouched. Later calls cost one indirect jump.

#include <pthread.h>

#include <cstdint>

extern "C" {

struct OrvantaLazyGroup {
    const char* name;           // for messages: "FFmpeg"
    const char* const* sonames; // loaded in this order; null-terminated
    const char* const* symbols; // the functions, by index
    void** slots;               // where each entry jumps to
    std::uint32_t count;
    void (*onLoad)();      // runs once, after loading and before the first call returns
    pthread_mutex_t mutex; // recursive: onLoad may call into the group
    int loaded;            // 0 until the libraries are open (under the mutex)
    int ready;             // 0 until onLoad has run too
    void* handles[8];      // as many as sonames (cmake/LazyLibraries.cmake)
    int failed;            // 1 once a library or a function of the group was found missing
};

// The lookup behind every entry: loads the group, stores and returns the function's address.
// A group that cannot be loaded, or lacks one of its functions, is reported once
// (platform/native_libraries.h) and never ends the program: its entries then lead to a function
// that returns 0 (a null pointer). Code reaches a group only after NativeLibraries::available,
// so that fallback is a last guard, not a way of working.
__attribute__((visibility("hidden"))) void* orvanta_lazy_resolve(OrvantaLazyGroup* group,
                                                                 std::uint32_t index);
}

// Whether the group's libraries are loaded and set up.
inline bool orvanta_lazy_group_loaded(const OrvantaLazyGroup& group)
{
    return __atomic_load_n(&group.ready, __ATOMIC_ACQUIRE) != 0;
}

namespace orvanta {

// Whether this build loads the native libraries on first use (x86-64 Linux) or links them.
bool nativeLibrariesLoadLazily();

} // namespace orvanta
