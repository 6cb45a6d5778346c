// The sanitizers' defaults for every program of the tree: each links this
// layer, whether or not it links the fonts layer that meets fontconfig (the
// GUI layers reach it through drawing and themes too).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_SYS_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define PLATFORM_SYS_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_SYS_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define PLATFORM_SYS_THREAD_SANITIZER 1
#endif

#if defined(PLATFORM_SYS_ADDRESS_SANITIZER)
// fontconfig keeps the font set it scanned until the process ends, in blocks
// that the leak checker cannot reach through its own tables.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

#if defined(PLATFORM_SYS_THREAD_SANITIZER)
// Pango matches fonts on a thread of its own and hands the result over
// through glib's locks, which the race checker cannot see in those
// uninstrumented libraries.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libpangoft2-1.0.so.0\n"
           "race:libfontconfig.so.1\n"
           "race:libpangoft2-1.0.so.0\n"
           "race:FcFontSetMatch\n"
           "race:g_strdup\n"
           "mutex:libglib-2.0.so.0\n";
}
#endif
