// exe_wizard.cpp - starting the Create Executable wizard: the check that no other painter is open, the offer
// to reuse the last project of the application library, and the three-page property-sheet wizard.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/module_instance.h"

namespace qxlib::exe::exe_wizard_run {

constexpr UINT kEnvironment = 30017;
constexpr UINT kAnotherPainterOpen = 30019;
constexpr UINT kReuseQuestion = 30030;
constexpr size_t kPathLimit = 259;
// Room for the 383 characters that ParseExeProject keeps of a version line, plus the terminator.
constexpr size_t kVersionChars = 384;

// The buffers the state's texts point into while the wizard runs.
struct WizardBuffers {
  WCHAR title[MAX_PATH];
  WCHAR fileName[MAX_PATH];
  WCHAR versions[4][kVersionChars];
};

// Copies at most capacity - 1 characters and always terminates, so capacity must be at least 1:
// with MAX_PATH (260) a longer value is cut to 259 characters.
void CopyInto(LPWSTR buffer, size_t capacity, std::u16string_view value) {
  size_t length = std::min(value.size(), capacity - 1);
  std::copy_n(value.data(), length, buffer);
  buffer[length] = 0;
}

// Takes over only what the project text really held, as its has... flags tell; everything else in
// the state keeps its value. The state receives pointers into buffers, not copies, so buffers must
// live as long as the state is in use. The project's items are not handled here.
void ApplyProject(ExeWizardState* state, WizardBuffers* buffers, const qxlib::exe::ExeProject& project) {
  if (project.hasExe) {
    CopyInto(buffers->fileName, MAX_PATH, project.fileName);
    state->fileName = buffers->fileName;
  }
  // The icon path has no slot in the wizard state: it goes straight into the IDE's application
  // settings, so it stays there after the wizard has closed.
  if (project.hasIcon && state->ide->applicationSettings)
    CopyInto(state->ide->applicationSettings->iconPath, kPathLimit + 1, project.iconPath);
  if (project.hasTitle) {
    CopyInto(buffers->title, MAX_PATH, project.title);
    state->title = buffers->title;
  }
  if (project.hasVisualStyle) state->visualStyle = project.visualStyle;
  LPWSTR* slots[] = {&state->productVersionText, &state->productVersionNumber, &state->fileVersionText,
                     &state->fileVersionNumber};
  for (int i = 0; i < 4; ++i) {
    if (!project.hasVersions[i]) continue;
    CopyInto(buffers->versions[i], kVersionChars, project.versions[i]);
    *slots[i] = buffers->versions[i];
  }
}



// The message has three forms: without an insert it is the resource text, with textId 0 it is the
// insert itself, and otherwise the resource text is the format that takes the insert. The owner is
// repainted at once after the answer, before the caller goes on with longer work.
QX_EXE_API int PL_ExeMessageBox(HWND owner, UINT captionId, UINT textId, LPCWSTR insert, UINT style) {
  std::u16string caption = LoadModuleString(captionId);
  if (caption.size() > 383) caption.resize(383);
  std::u16string message;
  if (!insert)
    message = LoadModuleString(textId);
  else if (textId == 0)
    message = insert;
  else
    message = text::Format(LoadModuleString(textId).c_str(), insert);
  int answer = MessageBoxW(owner, message.c_str(), caption.c_str(), style);
  if (owner) UpdateWindow(owner);
  return answer;
}

// Returns 1 when the virtual machine reports 0, meaning the action may go ahead. Otherwise the
// person sees the message with the action's name in it and the caller gets 0, as it does for a
// null ide.
QX_EXE_API LONG PL_CheckAndReport(IdeContext* ide, UINT actionId) {
  if (!ide) return 0;
  std::u16string action = LoadModuleString(actionId);
  if (action.size() > 383) action.resize(383);
  if (VmCheckBuildable(ide->vm) == 0) return 1;
  PL_ExeMessageBox(GetActiveWindow(), kEnvironment, kAnotherPainterOpen, action.c_str(), MB_ICONEXCLAMATION);
  return 0;
}

QX_EXE_API void PL_RunCreateExecutableWizard(IdeContext* ide) {
  if (!ide) return;
  auto* state = static_cast<ExeWizardState*>(ShrHeapAlloc(ide->pool, sizeof(ExeWizardState), 0));
  auto* buffers = static_cast<WizardBuffers*>(ShrHeapAlloc(ide->pool, sizeof(WizardBuffers), 0));
  if (!state || !buffers) {
    ShrHeapFree(ide->pool, state);
    ShrHeapFree(ide->pool, buffers);
    return;
  }
  state->pool = ide->pool;
  state->ide = ide;
  // The default when no project is reused, and also when the reused "EXE:" line has fewer than
  // four fields.
  state->visualStyle = 1;

  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(ide, library);
  std::u16string projectText;
  // The question appears only when the library has a project entry. Cancel gives up the whole
  // wizard, No goes on with the defaults, and Yes sets reuse and fills the state before the pages
  // are created.
  if (ReadExeProjectText(ide->pool, library, &projectText)) {
    int answer = PL_ExeMessageBox(GetActiveWindow(), kEnvironment, kReuseQuestion, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) {
      ShrHeapFree(ide->pool, buffers);
      ShrHeapFree(ide->pool, state);
      return;
    }
    if (answer != IDNO) {
      state->reuse = answer == IDYES ? 1 : 0;
      ApplyProject(state, buffers, ParseExeProject(projectText));
    }
  }

  PROPSHEETPAGEW pages[3] = {};
  const UINT templates[] = {8110, 8113, 8112};
  const DLGPROC procedures[] = {PL_RunCreateLauncherDlg, PL_SelectItemsDlgProc, PL_RunLaunchItemDlgProc};
  for (int i = 0; i < 3; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].dwFlags = PSP_HASHELP;
    pages[i].hInstance = qxlib::ModuleInstance();
    pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
    pages[i].pfnDlgProc = procedures[i];
    // All three pages get the same state; RunPage binds it to the page at WM_INITDIALOG, which is
    // how the pages share their values.
    pages[i].lParam = reinterpret_cast<LPARAM>(state);
  }
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_HASHELP;
  header.hwndParent = ide->frameWindow;
  header.hInstance = qxlib::ModuleInstance();
  header.nPages = 3;
  header.nStartPage = 0;
  header.ppsp = pages;
  ShrPropertySheet(&header);

  // Reached however the sheet was closed, since its result is not examined. The memory may be
  // freed only now, because the pages use the state, and through it the buffers, until the sheet
  // is gone.
  VmResetSession(ide->vm);
  ShrHeapFree(ide->pool, buffers);
  ShrHeapFree(ide->pool, state);
}

}  // namespace qxlib::exe::exe_wizard_run
