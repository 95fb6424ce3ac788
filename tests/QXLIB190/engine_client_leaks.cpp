// engine_client_leaks.cpp - what the leak checker must not count against this program since some of its tests
// load the real engine, and through it the Git and Subversion client libraries.
//
// libgit2 does not free the match data of a regular expression that fails to match; libsvn keeps one cache for
// the whole process and never frees it. The client libraries' own tests check their leaks with the slow
// unwinder (testkit's client_library_leaks.cc), which would slow every test here: with the fast one the cache's
// allocation shows only its APR allocator, so that is what is excused.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpcre2-8.so\n"
         "leak:apr_allocator_create\n";
}
