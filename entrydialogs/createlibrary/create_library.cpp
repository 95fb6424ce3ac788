// create_library.cpp - creating a library: the file dialog, the file, its property sheet, its comment read
// back, and the library list of a mode that keeps the list itself.
#include "entrydialogs/createlibrary/create_library.h"

#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/commdlg.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kTextLibraryFilter = 30196;
constexpr UINT kTextCreateTitle = 30084;
constexpr UINT kTextLibraryExtension = 30150;
constexpr UINT kTextCreateFailed = 30247;
constexpr UINT kCreateHelpTopic = 70;
constexpr WPARAM kLibraryCreatedCommand = 20024;
// Bit of the context's ContextFlags; only when it is set does CreateLibrary extend the library
// list itself.
constexpr DWORD kKeepsLibraryList = 0x08;
constexpr int kPathChars = 260;
// ReadBackComment repeats this size as a literal, so the two must change together.
constexpr int kCommentChars = 256;
constexpr int kTitleChars = 256;

// The new library's path and comment; the state points at them after a creation.
WCHAR g_newLibraryPath[kPathChars];
WCHAR g_newLibraryComment[kCommentChars];

// The path is emptied first, so a name left from an earlier creation cannot pass for a new choice;
// success needs both a confirmed dialog and a non-empty path. The state goes along because the
// hook takes it from the dialog's lCustData.
bool ChooseNewLibrary(LibrarySearchState* state) {
  g_newLibraryPath[0] = 0;
  WCHAR fileTitle[kTitleChars] = {};
  return RunFileChooser({state->painterWindow, kTextLibraryFilter, kTextCreateTitle, kTextLibraryExtension,
                         g_newLibraryPath, kPathChars, fileTitle, kTitleChars, u"", 0, PL_SaveCreateLibraryDlgProc,
                         state}) &&
         g_newLibraryPath[0];
}

// The property sheet takes the painter's record: the new library is its library.
void DescribeNewLibrary(LibrarySearchState* state) {
  PainterRecord painter{};
  painter.context = state->context;
  painter.pool = state->pool;
  painter.owner = state->painterWindow;
  painter.libraryPath = state->newLibraryPath;
  PL_LibPropSheet(&painter);
  // The two notify texts are released here, to the pool the record carried, because the record
  // ends with this function.
  ShrHeapFree(painter.pool, painter.notifyComment);
  ShrHeapFree(painter.pool, painter.notifyLibraryPath);
}

// False only when the library cannot be opened. A library without a comment, or whose information
// cannot be read, still counts as read back and leaves an empty text.
bool ReadBackComment(LibrarySearchState* state) {
  HLIBRARY library = ShrLibraryOpen(state->pool, g_newLibraryPath, SHR_LIBRARY_READ, 0);
  if (!library) return false;
  ShrLibraryInfo info{};
  g_newLibraryComment[0] = 0;
  // The text is copied while the library is still open, so nothing needs info.comment after the
  // close. lstrcpynW counts the terminator: of a 300-character comment the first 255 remain.
  if (ShrLibraryGetInfo(library, &info) == 0 && info.comment) lstrcpynW(g_newLibraryComment, info.comment, 256);
  ShrLibraryClose(library);
  return true;
}

// Puts the new library last into the list of a mode whose IDE keeps the list itself.
void AddToLibraryList(IdeContext* context) {
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(context->vm, &count);
  std::u16string list;
  // Joins the present list with semicolons: a.qxl and b.qxl plus the new c.qxl give
  // "a.qxl;b.qxl;c.qxl". If there is no list, the new library stands alone.
  for (LONG i = 0; libraries && i < count; ++i) (list += text::View(libraries[i])) += u';';
  list += g_newLibraryPath;
  VmFree(context->vm, libraries);
  IdeApplicationSettings* application = context->applicationSettings;
  LPCWSTR applicationLibrary = application ? application->libraryPath : u"";
  DevCreateLibrary(context, applicationLibrary, application, list.c_str());
  DevAddLibrary(context, applicationLibrary, application, list.c_str(), 1);
}

// Gives 0 for a cancelled dialog, a failed creation, and also for a file that was created but
// could not be opened again; in that last case newLibraryPath is set while comment and library
// keep their old values.
LONG CreateLibrary(LibrarySearchState* state) {
  IdeContext* context = state->context;
  if (!ChooseNewLibrary(state)) return 0;
  if (ShrLibraryCreate(state->pool, g_newLibraryPath, nullptr) != 0) {
    // The command is posted rather than called, so this call returns and the IDE is refreshed
    // before the dialog opens anew.
    PL_UtilMessageBoxId(state->painterWindow, kTextCreateFailed, MB_OK | MB_ICONEXCLAMATION);
    // The user is asked again.
    PostMessageW(state->painterWindow, WM_COMMAND, kCreateLibraryCommand, 0);
    return 0;
  }
  // Must be set before the property sheet, which gets its library from this field.
  state->newLibraryPath = g_newLibraryPath;
  DescribeNewLibrary(state);
  // Read after the property sheet has run, so that a comment entered there is the one picked up.
  if (!ReadBackComment(state)) return 0;
  state->comment = g_newLibraryComment;
  state->library = g_newLibraryPath;
  if (context && (context->ContextFlags & kKeepsLibraryList)) AddToLibraryList(context);
  PostMessageW(GetParent(state->painterWindow), WM_COMMAND, kLibraryCreatedCommand, kCreateLibraryCommand);
  return 1;
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_SaveCreateLibrary(LibrarySearchState* state) {
  if (!state) return 0;
  LONG result = CreateLibrary(state);
  // Runs whatever the result, so the IDE is refreshed after a cancel or a failure as well.
  SysRefreshIde(state->context, state->painterWindow);
  return result;
}

QX_ENTRY_EXPORT UINT_PTR PL_SaveCreateLibraryDlgProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* chooser = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* state = chooser ? reinterpret_cast<LibrarySearchState*>(chooser->lCustData) : nullptr;
    if (state) {
      ShrDialogAttach(hook, state);
      HWND parent = GetParent(hook);
      // With an Explorer-style dialog the hook window is a child and the real dialog is its
      // parent. Otherwise the hook window is the dialog itself and is set up directly.
      if ((GetWindowLongW(hook, GWL_STYLE) & WS_CHILD) && parent) {
        // Explorer-style: the Help button belongs to the parent, which is subclassed to answer it.
        ShrDialogAttach(parent, state);
        state->savedProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PL_GetResourceNameSubProc)));
        ShrDialogPrepare(parent);
      } else {
        SysInitDialog(nullptr, hook);
      }
    }
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    if (auto* state = static_cast<LibrarySearchState*>(ShrDialogGetContext(hook)))
      SysShowDialogHelp(state->context, kCreateHelpTopic);
  }
  // Zero lets the dialog's default processing go on, after Help as well.
  ShrDialogDefault(hook, message);
  return 0;
}

// Finds its state by window, which is why the hook attaches the state to the parent before it
// swaps the procedure. Without a state, messages go to DefWindowProcW.
QX_ENTRY_EXPORT LRESULT PL_GetResourceNameSubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<LibrarySearchState*>(ShrDialogGetContext(window));
  if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton && state) {
    SysShowDialogHelp(state->context, kCreateHelpTopic);
    return 0;
  }
  // Kept in a local because ShrDialogDefault runs before the last call, which then does not depend
  // on the state still being attached. WM_DESTROY itself still reaches the saved procedure.
  WNDPROC saved = state ? state->savedProcedure : nullptr;
  // The dialog's own procedure takes the window back before it goes.
  if (message == WM_DESTROY && saved) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  ShrDialogDefault(window, message);
  return saved ? CallWindowProcW(saved, window, message, wParam, lParam)
               : DefWindowProcW(window, message, wParam, lParam);
}
