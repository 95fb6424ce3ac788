// file_choice.cpp - the shared Explorer-style file chooser and the paths of a multiple choice.
#include <string>
#include <string_view>

#include "qxshr190/dialogs.h"
#include "qxshr190/lists.h"

namespace {

// Wraps the system's open and save choosers and turns the text left by a multiple choice into a
// list of full paths. One entry point picks opening or saving from the record's flags; another
// builds the record from a small table of file kinds. The splitter walks the null-separated
// selection part by part and appends a copy of each path, allocated from the list's own pool.
bool AppendPath(ShrList* list, const std::u16string& path) {
  LPWSTR copy = ShrHeapStrDup(list->pool, path.c_str(), 0);
  if (copy && ShrListAppend(list, copy)) return true;
  ShrHeapFree(list->pool, copy);
  return false;
}

// Moves at past the part's null, so the text needs one more null at its end: at rests on that one
// when the parts run out.
std::u16string_view NextPart(const WCHAR*& at) {
  std::u16string_view part(at);
  at += part.size() + 1;
  return part;
}

}  // namespace

SHRAPI BOOL ShrFileDialog(OPENFILENAMEW* record) {
  if (!record) return FALSE;
  bool open = record->Flags & (OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
  // The hook's child dialog and its notifications only come with the Explorer style.
  record->Flags |= OFN_EXPLORER;
  return open ? GetOpenFileNameW(record) : GetSaveFileNameW(record);
}

SHRAPI BOOL ShrSaveFileDialog(OPENFILENAMEW* record) { return record ? GetSaveFileNameW(record) : FALSE; }

SHRAPI ShrList* ShrSplitFileSelection(ShrPool* pool, LPCWSTR selection) {
  if (!selection || !*selection) return nullptr;
  ShrList* list = ShrListCreate(pool, 0);
  if (!list) return nullptr;
  const WCHAR* at = selection;
  std::u16string_view first = NextPart(at);
  bool complete = true;
  // A lone part is already a full path. Otherwise the first part is the folder: "C:\lib", "a.qxl",
  // "b.qxl" give "C:\lib\a.qxl" and "C:\lib\b.qxl".
  if (!*at) {
    complete = AppendPath(list, std::u16string(first));
  } else {
    std::u16string folder(first);
    // A drive root such as "C:\" already ends in a backslash and must not get a second one.
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    while (complete && *at) complete = AppendPath(list, folder + std::u16string(NextPart(at)));
  }
  if (complete) return list;
  ShrListDestroyAll(list);
  return nullptr;
}

namespace {

struct FileKind {
  LONG kind;
  const char16_t* title;
  std::u16string_view filter;  // pairs of texts ended by nulls, as the chooser takes them
};

using namespace std::string_view_literals;
// The sv suffix keeps the nulls inside each filter; a view made from a plain pointer would end at
// the first.
constexpr FileKind kFileKinds[] = {
    {6, u"Select Library", u"Libraries (*.qxl;*.qxd)\0*.qxl;*.qxd\0All Files (*.*)\0*.*\0\0"sv},
    {7, u"Select Resource File", u"Resource Files (*.qxr)\0*.qxr\0All Files (*.*)\0*.*\0\0"sv},
};

}  // namespace

SHRAPI LONG ShrGetFileNameDialog(void*, HWND owner, LONG kind, LPWSTR buffer, LONG capacity, DWORD flags) {
  const FileKind* found = nullptr;
  for (const FileKind& candidate : kFileKinds)
    if (candidate.kind == kind) found = &candidate;
  if (!found || !buffer || capacity <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  record.lpstrFilter = found->filter.data();
  record.nFilterIndex = 1;
  record.lpstrFile = buffer;
  record.nMaxFile = static_cast<DWORD>(capacity);
  record.lpstrTitle = found->title;
  record.Flags = OFN_NOCHANGEDIR;
  if (flags & SHR_FILEDLG_MUST_EXIST) record.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (flags & SHR_FILEDLG_HIDE_READONLY) record.Flags |= OFN_HIDEREADONLY;
  return ShrFileNameDialog(&record) ? 1 : 0;
}
