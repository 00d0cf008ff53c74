// Defaults for the sanitizer runtimes of the test programs (read before main runs).
// Leaks that third-party libraries keep for the life of the process are suppressed by name;
// leaks in our own code still fail the test.
extern "C" {

const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libvips\n"
           "leak:libheif\n"
           "leak:libde265\n"
           "leak:libx265\n"
           "leak:libdbus-1\n"
           "leak:libQt6DBus\n"
           "leak:libQt6Gui\n"
           "leak:libexiv2\n"
           "leak:libavformat\n"
           "leak:libavcodec\n"
           // Qt Multimedia's FFmpeg backend (the Live Photo player); allocations made inside
           // libavformat show only their libavutil frame under the fast unwinder.
           "leak:libavutil\n"
           "leak:libffmpegmediaplugin\n"
           // OpenSSL's per-thread state, set up through netCDF's libcurl on the thread that
           // reads the map outlines.
           "leak:libcrypto\n"
           // libsrt's per-thread state, set up as FFmpeg loads on a thread of its own.
           "leak:libsrt-gnutls\n"
           // libx265's thread pool asks libnuma for the CPUs of each node once per process;
           // the fast unwinder shows only libnuma's frame.
           "leak:libnuma\n";
}

const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:strict_string_checks=0";
}

// Aborting (rather than exiting) lets a fuzz program keep the input it died on.
const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:abort_on_error=1";
}

} // extern "C"
