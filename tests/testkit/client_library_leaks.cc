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
SANITIZER_HOOK __asan_default_options() { return "fast_unwind_on_malloc=0"; }
