// Leaks the leak checker must not charge to us.

// libgit2 1.5 does not free the match data of a regular expression that fails to match (every remote lookup
// does that). Only what the regular expression library allocates is excused; we never call it ourselves.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpcre2-8.so\n";
}
