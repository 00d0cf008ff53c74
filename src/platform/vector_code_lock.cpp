#include "platform/vector_code_lock.h"

#include <orc/orc.h>

#include <dlfcn.h>

#include <mutex>

// libvips compiles a small vector program for each resize it builds and frees it when the
// operation goes. liborc allocates that code under its own lock but gives it back without one,
// so a free racing another thread's compile or free corrupts liborc's list of code chunks:
// 8 threads of thumbnails crash within a few ten thousand operations. libvips reaches liborc
// through these two entry points only; defining them here puts every call from libvips behind
// one lock before handing it on to liborc.

namespace {

// Never destroyed: a libvips worker may still free its code while the program exits.
std::recursive_mutex& codeMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

template <typename Function>
Function liborcsOwn(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) OrcCompileResult orc_program_compile(OrcProgram* program)
{
    static const auto compile =
        liborcsOwn<OrcCompileResult (*)(OrcProgram*)>("orc_program_compile");
    if (!compile)
        return ORC_COMPILE_RESULT_UNKNOWN_COMPILE;
    const std::lock_guard lock(codeMutex());
    return compile(program);
}

__attribute__((visibility("default"))) void orc_program_free(OrcProgram* program)
{
    static const auto release = liborcsOwn<void (*)(OrcProgram*)>("orc_program_free");
    if (!release)
        return;
    const std::lock_guard lock(codeMutex());
    release(program);
}

} // extern "C"

namespace orvanta {

bool vectorCodeIsLocked()
{
    // The lookup libvips makes finds these definitions only when the program exports them ahead
    // of liborc; otherwise the vector paths stay off.
    return dlsym(RTLD_DEFAULT, "orc_program_compile") ==
               reinterpret_cast<void*>(&orc_program_compile) &&
           dlsym(RTLD_DEFAULT, "orc_program_free") == reinterpret_cast<void*>(&orc_program_free) &&
           dlsym(RTLD_NEXT, "orc_program_compile") && dlsym(RTLD_NEXT, "orc_program_free");
}

} // namespace orvanta
