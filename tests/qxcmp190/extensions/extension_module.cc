// extension_module.cc - an extension module as CmpCreateEntry loads it; the variant is chosen when it is
// built.
#define EXTENSION_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(CMPEXT_GOOD)
EXTENSION_EXPORT const char16_t* GetDescription() {
  return u"object u_ext_math from serviceobject\r\n"
         u"  function long of_add(long al_a, long al_b)\r\n"
         u"  subroutine of_reset()\r\n"
         u"  function boolean of_swap(ref long al_a, ref long al_b)\r\n"
         u"end object\r\n"
         u"\r\n"
         u"object u_ext_clock\r\n"
         u"  function string of_now()\r\n"
         u"end object\r\n";
}
#elif defined(CMPEXT_BAD_DESCRIPTION)
EXTENSION_EXPORT const char16_t* GetDescription() {
  return u"object u_ext_bad\n"
         u"function long of_add(long al_a long al_b)\n"
         u"end object\n";
}
#elif defined(CMPEXT_UNKNOWN_ANCESTOR)
EXTENSION_EXPORT const char16_t* GetDescription() {
  return u"object u_ext_orphan from u_ext_nowhere\n"
         u"end object\n";
}
#else
// A module, but no extension: it describes nothing.
EXTENSION_EXPORT int GetVersion() { return 1; }
#endif
