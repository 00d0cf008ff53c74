#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const OrvantaLazyGroup& group, const char* what)
{
    const char* reason = dlerror();
    std::fprintf(stderr, "orvanta: %s cannot be used (%s): %s\n", group.name, what,
                 reason ? reason : "not found");
    std::abort();
}

void load(OrvantaLazyGroup& group)
{
    if (__atomic_load_n(&group.ready, __ATOMIC_ACQUIRE))
        return;
    // Recursive, so that onLoad can call the group's own functions on this thread while other
    // threads wait for it to finish.
    pthread_mutex_lock(&group.mutex);
    if (!group.loaded) {
        std::size_t opened = 0;
        for (const char* const* soname = group.sonames; *soname; ++soname) {
            // Global, as if linked: libvips reaches liborc through our own definitions
            // (vector_code_lock.cpp), which must find liborc's after them.
            void* handle = dlopen(*soname, RTLD_LAZY | RTLD_GLOBAL);
            if (!handle)
                fail(group, *soname);
            group.handles[opened++] = handle;
        }
        group.loaded = 1;
        if (group.onLoad)
            group.onLoad();
        __atomic_store_n(&group.ready, 1, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&group.mutex);
}

} // namespace

extern "C" void* orvanta_lazy_resolve(OrvantaLazyGroup* group, std::uint32_t index)
{
    load(*group);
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
        fail(*group, symbol);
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

} // namespace orvanta
