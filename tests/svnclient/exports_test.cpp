// The library as the adapter meets it: every export by its name, each carrying the library's own version.
#include <dlfcn.h>

#include "svn_fixture.h"

namespace svntest {
namespace {

TEST(Exports, EveryExportIsFoundByItsNameUnderTheLibrarysVersion) {
  Dl_info info{};
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&Init), &info));
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  const char* const names[] = {
      "Init", "UnInit", "Clear", "List", "MkDir", "CheckOut", "Commit", "Add", "Delete", "Update", "Revert",
      "Resolve", "Lock", "UnLock", "GetLockInfo", "GetWcStatus", "CreateStatusListObject", "WalkStatus",
      "DestoryStatusListObject", "ReadAuthData", "HasPropOfNeedsLock", "GetLastErrorStr", "SetServerInfo",
      "GetServerInfo", "IsFileSuffixExistByUrl", "IsNeedUpgrade", "IsStatusCanRevert", "GetBaseFilePath",
      "GetBaseRevision", "IsCanShowDiff", "IsCanShowLog", "IsValidWorkingcopy", "ValidateWorkingcopy",
      "CreateProxyObject", "DestroyProxyObject",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    void* plain = dlsym(library, name);
    EXPECT_NE(nullptr, plain);
    // Versioned, so that these generic names are told apart from any other library's.
    EXPECT_EQ(plain, dlvsym(library, name, "SVNCLIENT_1.9.7"));
  }
  EXPECT_EQ(reinterpret_cast<void*>(&Init), dlsym(library, "Init"));
  dlclose(library);
}

}  // namespace
}  // namespace svntest
