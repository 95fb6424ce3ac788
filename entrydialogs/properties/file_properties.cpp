// file_properties.cpp - the property sheets of a file and of a directory.
#include "entrydialogs/properties/property_pages.h"

#include <ide_services.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <win/property_sheet.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/properties/property_texts.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

// Runs the property sheet of a file or a directory, which shows name, place, size, date and the
// read-only attribute. Both entry points fill the same record and use the same page procedure;
// only the template differs. The handlers rebuild the full path from the record each time and ask
// the file system again, so applying works on the attributes of that moment, not on those shown at
// the start. The read-only attribute is the one thing the page changes.
constexpr UINT kSizeFormatId = 30548;
constexpr UINT kFilePageHelp = 622;
constexpr size_t kShownLocationChars = 40;

// A null part counts as empty and the backslash is added in each case, so "C:\app" and "a.txt"
// give "C:\app\a.txt".
std::u16string FilePageFullPath(const qxlib::PropertyPageRecord& record) {
  std::u16string path = record.libraryPath ? record.libraryPath : u"";
  return path + u"\\" + (record.objectName ? record.objectName : u"");
}

// The record borrows the caller's strings, which must outlive the sheet. Fields not set here stay
// zero, editable among them; the handlers of this page do not look at it.
void RunFileSheet(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name, int imageNumber,
                  UINT templateId) {
  qxlib::PropertyPageRecord record{};
  record.libraryPath = location;
  record.objectName = name;
  record.context = context;
  record.pool = context ? context->pool : nullptr;
  record.imageNumber = imageNumber;
  qxlib::RunPropertySheet(record, owner, templateId, PL_DlgFilePropProc);
}

void ShowFileFacts(HWND window, const qxlib::PropertyPageRecord& record) {
  SetDlgItemTextW(window, qxlib::kPropertyNameText, record.objectName ? record.objectName : u"");
  // Only the displayed text is shortened; the file calls below use the full path.
  std::u16string location = record.libraryPath ? record.libraryPath : u"";
  SetDlgItemTextW(window, qxlib::kPropertyLocationText,
                  qxlib::ShortenLocation(location, kShownLocationChars).c_str());
  std::u16string path = FilePageFullPath(record);
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts)) return;  // missing: all stay empty

  // The page works with templates that have no size text; the search is then skipped.
  if (GetDlgItem(window, qxlib::kPropertySizeText)) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      // The data is already copied into found, so the search handle can go at once.
      FindClose(search);
      char16_t format[64] = {};
      LoadStringW(qxlib::ModuleInstance(), kSizeFormatId, format, 64);
      SetDlgItemTextW(window, qxlib::kPropertySizeText, text::Format(format, found.nFileSizeLow).c_str());
    }
  }
  // File times are kept in UTC and are turned into local time for display. If either conversion
  // fails, the date stays empty and the rest of the page is still filled.
  FILETIME local{};
  SYSTEMTIME time{};
  if (FileTimeToLocalFileTime(&facts.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time)) {
    SetDlgItemTextW(window, qxlib::kPropertyDateText, qxlib::FilePropertyDateText(time).c_str());
  }
  CheckDlgButton(window, qxlib::kPropertyReadOnlyCheck,
                 (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? BST_CHECKED : BST_UNCHECKED);
}

// Sets or clears only the read-only attribute; a path that is gone is left alone.
bool ApplyReadOnly(HWND window, const qxlib::PropertyPageRecord& record) {
  std::u16string path = FilePageFullPath(record);
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // The other attribute bits are carried over: 0x21, archive and read-only, becomes 0x20 when the
  // box is cleared, and 0x20 becomes 0x21 when it is checked.
  DWORD wanted = IsDlgButtonChecked(window, qxlib::kPropertyReadOnlyCheck) == BST_CHECKED
                     ? attributes | FILE_ATTRIBUTE_READONLY
                     : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  // Writes only on a difference, so an untouched box causes no file system change.
  if (wanted != attributes) SetFileAttributesW(path.c_str(), wanted);
  return true;
}

// The item's image from the IDE's small image list, left of its name.
void PaintItemImage(HWND window, const qxlib::PropertyPageRecord& record) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even when there is no image to draw. Without the pair the window's
  // update region would stay invalid and WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  // A missing context gives a null provider, and a missing service or list just leaves the image
  // out.
  auto images = qxlib::QueryServiceAs<IQX_ImageListService>(record.context ? record.context->serviceProvider : nullptr,
                                                            IID_IQX_ImageListService);
  void* list = nullptr;
  if (dc && images && SUCCEEDED(images->GetSmallImageList(&list)) && list)
    ShrDrawText(static_cast<HIMAGELIST>(list), record.imageNumber, dc, 10, 14);
  EndPaint(window, &paint);
}

}  // namespace

QX_ENTRY_EXPORT void PL_DlgFileProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                    int imageNumber) {
  RunFileSheet(context, owner, location, name, imageNumber, qxlib::kFilePropertyPage);
}

// Differs from the file sheet only in its template; a directory goes through the same handlers,
// including the read-only box.
QX_ENTRY_EXPORT void PL_DlgDirProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                   int imageNumber) {
  RunFileSheet(context, owner, location, name, imageNumber, qxlib::kDirPropertyPage);
}

// Supplies the painting handler as well, which draws the image that imageNumber picks from the
// IDE's list.
QX_ENTRY_EXPORT INT_PTR PL_DlgFilePropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr qxlib::PropertyPageHandlers kFilePage{ShowFileFacts, ApplyReadOnly, kFilePageHelp, PaintItemImage};
  return qxlib::HandlePropertyPage(kFilePage, window, message, wParam, lParam);
}
