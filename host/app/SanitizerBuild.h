#pragma once

// Which sanitizer the build runs under, for the code that must ask the sanitizer's own
// allocator or name its suppressions. GCC says it by predefined macros, clang only through
// __has_feature, so a test of one alone misses the other compiler's sanitized builds.
#if defined(__SANITIZE_ADDRESS__)
#define VOSTEL_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOSTEL_ASAN_BUILD 1
#endif
#endif
#ifndef VOSTEL_ASAN_BUILD
#define VOSTEL_ASAN_BUILD 0
#endif

#if defined(__SANITIZE_THREAD__)
#define VOSTEL_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VOSTEL_TSAN_BUILD 1
#endif
#endif
#ifndef VOSTEL_TSAN_BUILD
#define VOSTEL_TSAN_BUILD 0
#endif
