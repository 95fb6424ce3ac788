// client_library_leaks.cc - what the leak checker must not count against a test program that loads the Git
// or the Subversion client library. Each such program compiles this file in: a hook in a static library is
// never linked, as nothing calls it.

#define SANITIZER_HOOK extern "C" __attribute__((visibility("default"))) const char*

// libgit2 1.5 does not free the match data of a regular expression that fails to match (every remote lookup
// does that); only what the regular expression library allocates is excused, we never call it ourselves.
// libsvn keeps one cache for the whole process and never frees it; the pointer to it lies in memory the
// leak checker does not scan, so it looks lost.
SANITIZER_HOOK __lsan_default_suppressions() {
  return "leak:libpcre2-8.so\n"
         "leak:svn_cache__get_global_membuffer_cache\n";
}

// The system's libraries have no frame pointers: without the slow unwinder an allocation's stack stops in APR
// and the suppression of the cache could not tell it from a real leak.
// The Git client library, loaded at run time, has thread-local data. To find such a block the leak checker
// guesses at a header before it, and when the block happens to begin 16 bytes into a page it takes the
// allocator's own header for one and scans a wild range at exit: the checker's tracer crashes. Its blocks
// are not tracked (the test presets say the same).
SANITIZER_HOOK __asan_default_options() { return "fast_unwind_on_malloc=0:intercept_tls_get_addr=0"; }
