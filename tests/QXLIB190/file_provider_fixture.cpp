// file_provider_fixture.cpp - the file provider tests' host and readers.
#include "file_provider_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <ide_config_registry.h>

#include "providers/file_items.h"
#include "providers/provider_support.h"

namespace providerstest {

// The drive and share mappings are made through free platform functions and are not owned by this
// object, so each one recorded in the two lists is undone here, before the base class takes its
// own part down.
void FileProviderTest::TearDown() {
  for (char16_t letter : m_extraDrives) platform::UnmapDrive(letter);
  for (const auto& share : m_shares) platform::UnmapShare(share);
  ProvidersTest::TearDown();
}

// The host comes first, since the registry is one of its services. ASSERT_EQ leaves only this
// method, so after a failure the calling test still runs on, with CreateFunc not registered.
void FileProviderTest::StartFileHost(DWORD flags, bool entryListing) {
  StartHost(flags, entryListing);
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out())));
  // The step through void (*)() is the neutral function type that lets compilers accept the cast
  // to FARPROC without a warning about mismatched signatures.
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
}

InterfacePtr<IUB_ProviderItem> FileProviderTest::FileItem(const std::u16string& url, HRESULT* result) {
  InterfacePtr<IUB_ProviderManager> manager;
  Services()->QueryService(IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out()));
  InterfacePtr<IUB_ProviderItem> item;
  // Without a provider manager the answer is E_FAIL and the item stays null, so a caller sees a
  // failed result instead of a call on a null pointer.
  HRESULT answer = manager ? manager->CreateItem(Str(url.c_str()).Get(), item.Out()) : E_FAIL;
  if (result) *result = answer;
  return item;
}

InterfacePtr<IUB_ProviderItem> FileProviderTest::ChildOfType(IUB_ProviderItem* item, const std::u16string& type) {
  for (auto& child : Children(item))
    if (Property(child.Get(), u"Type") == type) return child;
  return {};
}

std::vector<std::u16string> FileProviderTest::Paths(const Items& items) {
  std::vector<std::u16string> paths;
  for (const auto& item : items) {
    qxlib::ItemUrl url = qxlib::ItemUrl::Parse(Str(Property(item.Get(), u"URL").c_str()).Get());
    paths.push_back(qxlib::UrlText(url, qxlib::kUrlPath));
  }
  return paths;
}

LONG FileProviderTest::LongProperty(IUnknown* item, const char16_t* name, HRESULT* result) {
  InterfacePtr<IQX_PropertySet> properties;
  // The value stays -99 when the item has no property set, so a comparison with an expected index
  // or type then fails visibly.
  LONG value = -99;
  HRESULT answer = item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
  if (SUCCEEDED(answer)) answer = properties->GetLongProperty(Str(name).Get(), &value);
  if (result) *result = answer;
  return value;
}

void FileProviderTest::MakeFolder(const std::filesystem::path& relative) const {
  std::filesystem::create_directories(HostPath() / relative);
}

void FileProviderTest::SetLocalTime(const std::filesystem::path& relative, int year, int month, int day, int hour,
                                    int minute, int second) const {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value leaves it to mktime to find out whether daylight saving time applies on that
  // date.
  local.tm_isdst = -1;
  struct timespec times[2] = {};
  times[0].tv_sec = times[1].tv_sec = std::mktime(&local);
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, (HostPath() / relative).c_str(), times, 0));
}

void FileProviderTest::MapExtraDrive(char16_t letter, UINT type, std::u16string_view volumeName) {
  // The narrowing cast suits the ASCII drive letters: u'R' gives "drive_R". The folder lies below
  // the test's drive, so it also appears in a listing of that drive's root.
  const std::string folder = std::string("drive_") + static_cast<char>(letter);
  MakeFolder(folder);
  platform::MapDrive(letter, (HostPath() / folder).string());
  platform::SetDriveDetails(letter, type, volumeName);
  m_extraDrives.push_back(letter);
}

void FileProviderTest::MapTestShare(const std::u16string& root) {
  // The number of shares mapped so far names the folder, "share_0" for the first, so the push
  // below must follow to keep the next name distinct.
  const std::string folder = "share_" + std::to_string(m_shares.size());
  MakeFolder(folder);
  platform::MapShare(root, (HostPath() / folder).string());
  m_shares.push_back(root);
}

}  // namespace providerstest
