// file_provider_fixture.h - a host whose provider manager makes "file" items through this program's file
// provider, on the test's drive, with readers of the items' children and properties.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "providers_fixture.h"

namespace providerstest {

class FileProviderTest : public ProvidersTest {
 protected:
  void TearDown() override;

  // A host with the flags whose "file" URLs reach PL_CreateFileProvider of this program.
  void StartFileHost(DWORD flags, bool entryListing = true);
  // The item the provider manager makes of the URL text; the result of that creation in *result.
  InterfacePtr<IUB_ProviderItem> FileItem(const std::u16string& url, HRESULT* result = nullptr);
  // The child of the given type among the item's children; null when none.
  static InterfacePtr<IUB_ProviderItem> ChildOfType(IUB_ProviderItem* item, const std::u16string& type);
  // The "path" of each item's URL.
  static std::vector<std::u16string> Paths(const Items& items);
  static LONG LongProperty(IUnknown* item, const char16_t* name, HRESULT* result = nullptr);

  // Folders and files below the drive, made on the host.
  void MakeFolder(const std::filesystem::path& relative) const;
  // Sets the last-write time of a file or folder to a local time.
  void SetLocalTime(const std::filesystem::path& relative, int year, int month, int day, int hour, int minute,
                    int second) const;
  // A drive mapped to a fresh folder below the test's drive for the rest of the test.
  void MapExtraDrive(char16_t letter, UINT type, std::u16string_view volumeName = {});
  // A share "\\server\share" on a fresh folder below the test's drive for the rest of the test.
  void MapTestShare(const std::u16string& root);

 private:
  std::vector<char16_t> m_extraDrives;
  std::vector<std::u16string> m_shares;
};

}  // namespace providerstest
