// LeakSanitizer reads these when a test program starts. Mesa's software driver keeps
// a few compiler allocations for the life of the process; they are not ours to free.
// This replaces the host library's list, so fontconfig's start-up leak is listed again.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
}
