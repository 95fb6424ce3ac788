// leak_suppressions.cpp - what the leak checker must not count against us.

#define SANITIZER_HOOK extern "C" __attribute__((visibility("default"))) const char*

// libsvn keeps one cache for the whole process and never frees it; the pointer to it lies in memory the
// leak checker does not scan, so it looks lost.
SANITIZER_HOOK __lsan_default_suppressions() { return "leak:svn_cache__get_global_membuffer_cache\n"; }

// The system's libraries have no frame pointers: without the slow unwinder an allocation's stack stops in APR
// and the suppression above could not tell that cache from a real leak.
SANITIZER_HOOK __asan_default_options() { return "fast_unwind_on_malloc=0"; }
