// library_files.cpp - deleting a library file and taking a library off the target's library list.
#include <qxdev190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kDeleteLibraryCaption = 30081;
constexpr UINT kDeleteLibraryQuestion = 30082;
constexpr UINT kDeleteFailed = 30248;
constexpr UINT kDeleteInLibraryList = 30260;
constexpr UINT kRemoveLibraryCaption = 30688;
constexpr UINT kRemoveLibraryQuestion = 30689;
constexpr UINT kRemoveErrorCaption = 30690;
constexpr UINT kCannotRemoveMain = 30691;

// Used for the path shown in the questions; deleting and comparing work with the path as the
// caller gave it.
std::u16string Lower(LPCWSTR path) { return text::ToLower(text::View(path)); }

}  // namespace

namespace qxlib {

// The old strings are freed before the new ones are copied, so neither argument may point at the
// painter's own notice fields.
void SetLibraryNotice(PainterRecord& painter, LPCWSTR comment, LPCWSTR path) {
  ShrHeapFree(painter.pool, painter.notifyComment);
  ShrHeapFree(painter.pool, painter.notifyLibraryPath);
  painter.notifyComment = comment ? ShrHeapStrDup(painter.pool, comment, 0) : nullptr;
  painter.notifyLibraryPath = ShrHeapStrDup(painter.pool, path, 0);
}

void PostLibraryNotice(const PainterRecord& painter, UINT finished) {
  HWND parent = painter.owner ? GetParent(painter.owner) : nullptr;
  // Posted, not sent: the parent handles it after this call has returned, so what the notice
  // describes has to stay in the painter until then.
  if (parent) PostMessageW(parent, WM_COMMAND, kLibraryNoticeCommand, finished);
}

}  // namespace qxlib

// Returns 1 once the library is deleted and 0 for a refusal, a "No" or a failed delete; the notice
// is touched on success alone.
QX_ENTRY_EXPORT LONG PL_LibDelete(PainterRecord* painter, LPCWSTR libraryPath) {
  if (!painter || !libraryPath) return 0;
  std::u16string caption = qxlib::LoadModuleText(kDeleteLibraryCaption, 80);
  HINSTANCE module = qxlib::ModuleInstance();
  // Checked ahead of the question, so the user is not asked to confirm a deletion that would be
  // refused.
  if (PL_UtilIsLibraryInList(painter->context, libraryPath)) {
    SysMessageBoxRes(painter->context, painter->owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, module,
                     kDeleteInLibraryList);
    return 0;
  }
  if (painter->confirmOnDelete &&
      SysMessageBoxRes(painter->context, painter->owner, caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                       module, kDeleteLibraryQuestion, Lower(libraryPath).c_str()) != IDYES)
    return 0;
  if (ShrLibraryDelete(painter->pool, libraryPath) != 0) {
    SysMessageBoxRes(painter->context, painter->owner, MAKEINTRESOURCEW(30079), MB_OK | MB_ICONEXCLAMATION, module,
                     kDeleteFailed);
    return 0;
  }
  // The notice is recorded even when notify is off, and before the post, so the fields are current
  // when the message arrives.
  qxlib::SetLibraryNotice(*painter, nullptr, libraryPath);
  if (painter->notify) qxlib::PostLibraryNotice(*painter, qxlib::kLibraryDeletedNotice);
  return 1;
}

// Changes the library list and leaves the file on disk. The result is 0 for a refusal, otherwise
// IDYES or IDNO; both are non-zero, so callers must compare with IDYES.
QX_ENTRY_EXPORT LONG PL_LibRemove(PainterRecord* painter, LPCWSTR libraryPath) {
  if (!painter || !painter->context || !libraryPath) return 0;
  IdeContext* context = painter->context;
  HINSTANCE module = qxlib::ModuleInstance();
  WCHAR mainLibrary[DEV_PATH_CHARS] = {};
  DevGetApplicationLibrary(context, mainLibrary);
  if (text::EqualNoCase(text::View(mainLibrary), text::View(libraryPath))) {
    std::u16string caption = qxlib::LoadModuleText(kRemoveErrorCaption, 80);
    SysMessageBoxRes(context, painter->owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, module, kCannotRemoveMain,
                     libraryPath);
    return 0;
  }
  std::u16string caption = qxlib::LoadModuleText(kRemoveLibraryCaption, 80);
  if (SysMessageBoxRes(context, painter->owner, caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, module,
                       kRemoveLibraryQuestion, Lower(libraryPath).c_str()) != IDYES)
    return IDNO;
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(context->vm, &count);
  // IDYES reports the user's answer, not a changed list.
  if (!libraries) return IDYES;
  std::u16string list;
  for (LONG i = 0; i < count; ++i) {
    // Drops every entry that matches, whatever its case: removing "b" from "a", "B", "c" leaves
    // "a;c;", with a semicolon after the last entry too. A path that is not listed leaves the
    // entries as they were.
    if (text::EqualNoCase(text::View(libraries[i]), text::View(libraryPath))) continue;
    list += text::View(libraries[i]);
    list += u';';
  }
  // The entries have been copied into list by now; the array must not be read after this.
  VmFree(context->vm, libraries);
  DevSetLibraryList(context, mainLibrary, nullptr, list.c_str());
  DevApplyLibraryList(context, mainLibrary, nullptr, list.c_str(), 1);
  return IDYES;
}
