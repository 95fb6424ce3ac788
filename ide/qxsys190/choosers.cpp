// choosers.cpp - the IDE's file chooser over the platform's common dialogs, and the list-box notices.
#include <qxsys190/choosers.h>

#include <win/commdlg.h>
#include <qxsys190/ide_messages.h>

#include <string>

// Runs the platform's open or save dialog on the caller's buffer, records the outcome as an IDE
// event and returns 1 for a choice, 0 otherwise; the two list-box calls just record that they were
// made.
SYSAPI LONG SysSelectObject(IdeContext* context, HWND owner, LPWSTR buffer, LONG capacity, LPCWSTR defaultExtension,
                            LPCWSTR filter, LONG save) {
  if (!buffer || capacity <= 0) return 0;
  // The common dialog takes its filter as texts ended by nulls.
  std::u16string filters = filter ? filter : u"";
  for (char16_t& c : filters)
    if (c == u',') c = 0;
  // This null and the string's own terminator together form the double null that ends the filter
  // list.
  filters.push_back(0);
  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  record.lpstrFilter = filters.c_str();
  record.nFilterIndex = 1;
  // The dialog also reads this buffer as the initial file name, so the caller must pass it
  // null-terminated, empty for no suggestion.
  record.lpstrFile = buffer;
  record.nMaxFile = static_cast<DWORD>(capacity);
  record.lpstrDefExt = defaultExtension;
  record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? 0 : OFN_FILEMUSTEXIST);
  BOOL chosen = save ? GetSaveFileNameW(&record) : GetOpenFileNameW(&record);
  qxsys::RecordIdeEvent({"SysSelectObject", static_cast<UINT>(save), 0, 0, chosen ? buffer : u""});
  (void)context;
  return chosen ? 1 : 0;
}

SYSAPI void SysListBoxInit(IdeContext*, HWND list) {
  qxsys::RecordIdeEvent({"SysListBoxInit", 0, reinterpret_cast<WPARAM>(list), 0, {}});
}

SYSAPI void SysListBoxNotify(IdeContext*, HWND list) {
  qxsys::RecordIdeEvent({"SysListBoxNotify", 0, reinterpret_cast<WPARAM>(list), 0, {}});
}
