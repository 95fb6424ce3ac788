// file_facts.h - what the file provider's items show of a file or folder (modification date, size,
// read-only state), the icons they keep in the browsers' image list under a key, and the shared pieces
// of the drive and folder listings.
#pragma once

#include <ide_services.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/path_policy.h"

namespace qxlib {

// Texts of the file provider's items beside those the framework names.
enum FileProviderText : UINT {
  kTextLibraryPattern = 30080,
  kTextMyComputer = 30424,
  kTextComputer = 30425,
  kTextDrives = 30426,
  kTextLibraryListLibraries = 30492,
  kTextBytes = 30548,
};

// The last-write time of a file or folder in local time, formatted with "[SHORTDATE] [TIME]"; empty when
// it cannot be found or converted.
std::u16string ModificationDateText(std::u16string_view path);
// "Read Only" when the path has the read-only attribute, else empty (also when it cannot be read).
std::u16string ReadOnlyText(std::u16string_view path);
// The size as "%u bytes", read through the shared file service; empty when the file cannot be opened.
std::u16string SizeText(ShrPool* pool, std::u16string_view path);

// The folder joined with a name: a backslash between them unless the folder already ends in one.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// Indexes of icons of this module in the browsers' image list. When the key is registered its index is
// the first, and *known is set; otherwise each icon is added in turn and the key registered with the
// first one's index. Missing service or icon: -1 at that place.
std::vector<LONG> KeyedIcons(IQX_ServiceContainer* services, const GUID& key, std::initializer_list<WORD> icons,
                             bool* known = nullptr);

// Saves the process's current directory and puts it back when the scope ends: listings make the listed
// folder current.
class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper();
  ~CurrentDirectoryKeeper();
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  std::u16string m_saved;
};

// A hidden sorted list box on the desktop (id 10059) that the directory listings fill; destroyed with the
// scope.
class HiddenListBox {
 public:
  HiddenListBox();
  ~HiddenListBox();
  HiddenListBox(const HiddenListBox&) = delete;
  HiddenListBox& operator=(const HiddenListBox&) = delete;
  [[nodiscard]] HWND Get() const { return m_window; }
  [[nodiscard]] int Count() const;
  [[nodiscard]] std::u16string Line(int index) const;
  [[nodiscard]] LRESULT Data(int index) const;

 private:
  HWND m_window = nullptr;
};

inline constexpr int kListBoxId = 10059;

}  // namespace qxlib
