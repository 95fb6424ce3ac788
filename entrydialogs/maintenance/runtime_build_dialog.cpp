// runtime_build_dialog.cpp - the "Build Runtime Library" dialog: the painter's library built into a runtime
// library with the options chosen, in the IDE's build bracket, after the application is brought up to date.
#include <qxapl190.h>
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/build.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/browser/browser_support.h"
#include "framework/module_instance.h"

namespace qxlib::runtime_dialog {

// Runs the modal dialog that collects build options and turns them into one runtime library build.
// PL_LibDynBoxProc attaches the painter's record to the window at initialization and fetches it
// again for later messages, so the dialog's controls and that record are the only state. On OK,
// Build reads the controls, clears the old output, brings the application up to date, builds the
// library and adds the resources, stopping at the first step that fails. Only full success closes
// the dialog with 1; a failure leaves it open with the choices intact.
constexpr UINT kOptimizationTexts[] = {7510, 7511, 7512};  // "Speed", "Space", "No Optimization"
constexpr UINT kBuildFull = 7520;
constexpr UINT kBuildIncremental = 7521;
constexpr UINT kNativeFormat = 30363;
constexpr UINT kRuntimeBuildHelp = 77;
constexpr LONG kResourceFileKind = 7;
constexpr DWORD kResourceFileFlags = 0x44;
constexpr int kTextChars = MAX_PATH;

std::u16string ControlText(HWND dialog, int id) {
  WCHAR buffer[kTextChars] = {};
  // At most 259 characters fit beside the terminator; longer text is cut. The zeroed buffer gives
  // an empty string when nothing can be read.
  GetDlgItemTextW(dialog, id, buffer, kTextChars);
  return buffer;
}

std::u16string ModuleText(UINT id) { return qxlib::LoadModuleText(id, kTextChars); }

void AddChoice(HWND dialog, int combo, UINT text) {
  // The temporary string lives until the end of this statement, which is enough because the
  // message is sent synchronously.
  SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ModuleText(text).c_str()));
}

void SelectChoice(HWND dialog, int combo, UINT text) {
  // Selects by text instead of by position, which holds even if the combo box sorts its items. The
  // -1 starts the search at the top; the message matches by prefix, ignoring case.
  SendDlgItemMessageW(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(ModuleText(text).c_str()));
}

// The position of the chosen optimization among its texts; speed when none matches.
LONG ChosenOptimization(HWND dialog) {
  std::u16string chosen = ControlText(dialog, qxlib::kRuntimeOptimization);
  // The result is the index in kOptimizationTexts, not the combo box position, and goes to the
  // build as it is: the second text gives 1. Reordering the table would change what is built.
  for (LONG i = 0; i < static_cast<LONG>(std::size(kOptimizationTexts)); ++i)
    if (chosen == ModuleText(kOptimizationTexts[i])) return i;
  return 0;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void InitDialog(HWND dialog, PainterRecord* painter) {
  // Comes first, since the handling of later commands depends on finding this record again. The
  // record may be null, and the library name is then shown empty.
  ShrDialogAttach(dialog, painter);
  SysInitDialog(nullptr, dialog);
  SetDlgItemTextW(dialog, qxlib::kRuntimeLibraryName, painter && painter->libraryPath ? painter->libraryPath : u"");
  CheckDlgButton(dialog, qxlib::kRuntimeMachineCode, BST_UNCHECKED);
  // Called directly because CheckDlgButton sends no click notification. It brings the dependent
  // controls in line with the unchecked box.
  PL_LibDynMachineCodeChanged(dialog);
  AddChoice(dialog, qxlib::kRuntimeBuildType, kBuildFull);
  AddChoice(dialog, qxlib::kRuntimeBuildType, kBuildIncremental);
  SelectChoice(dialog, qxlib::kRuntimeBuildType, kBuildIncremental);
  for (UINT text : kOptimizationTexts) AddChoice(dialog, qxlib::kRuntimeOptimization, text);
  SelectChoice(dialog, qxlib::kRuntimeOptimization, kOptimizationTexts[0]);
}

void BrowseResourceFile(HWND dialog, const PainterRecord& painter) {
  WCHAR path[kTextChars] = {};
  GetDlgItemTextW(dialog, qxlib::kRuntimeResourceFile, path, kTextChars);
  // The buffer carries the current name into the file dialog and the chosen one back; the control
  // is rewritten only when the dialog reports success.
  if (ShrGetFileNameDialog(painter.context, dialog, kResourceFileKind, path, kTextChars, kResourceFileFlags))
    SetDlgItemTextW(dialog, qxlib::kRuntimeResourceFile, path);
}

// Builds with the dialog's options; true when the runtime library and its resources are in place.
bool Build(HWND dialog, const PainterRecord& painter) {
  // The caller must have checked that context and library path are not null, as both are used here
  // without a test.
  IdeContext* context = painter.context;
  LPCWSTR library = painter.libraryPath;
  bool machineCode = Checked(dialog, qxlib::kRuntimeMachineCode);
  std::u16string output = qxlib::RuntimeOutputPath(
      library, machineCode ? qxlib::MachineCodeExtension() : qxlib::RuntimeExtension());
  RuntimeBuildOptions options{};
  options.machineCode = machineCode ? 1 : 0;
  options.errorContext = Checked(dialog, qxlib::kRuntimeErrorContext) ? 1 : 0;
  options.trace = Checked(dialog, qxlib::kRuntimeTrace) ? 1 : 0;
  options.optimization = ChosenOptimization(dialog);
  options.outputPath = output.c_str();
  options.libraryPath = library;
  options.ideContext = context;
  options.owner = dialog;
  options.progress = PL_ExeStatus;
  // Asked before the application is brought up to date, so a refusal costs no build work and
  // leaves the dialog open.
  if (!qxlib::ClearRuntimeOutput(context, dialog, output, true)) return false;
  // Compared with the same module string that filled the combo box, so the test does not depend on
  // the wording. Any other text means an incremental build.
  bool full = ControlText(dialog, qxlib::kRuntimeBuildType) == ModuleText(kBuildFull);
  // Must come before the runtime build, which reads the library this step brings up to date. A
  // failure ends here without a report from this function.
  if (!DevBuild(context, full ? 1 : 0, 1)) return false;
  AplOpenBuildWindow(dialog, dialog);
  bool built = VmBuildRuntimeLibrary(context->vm, &options) != 0;
  // The window may already be gone when the build returns, so it is closed only if it is still
  // open.
  if (AplIsBuildWindowOpen() == 1) AplCloseBuildWindow();
  if (!built) {
    // A build the person cancelled is no failure to report.
    if (AplGetExecutableState() == 0) SysReportBuildFailure(context, dialog);
    return false;
  }
  std::u16string resource = ControlText(dialog, qxlib::kRuntimeResourceFile);
  // Trimming works in place and returns the new length, but the string object still has its old
  // size. Resizing drops the leftover tail: two blanks, "a.res" and one blank make 8 characters,
  // which become 5.
  resource.resize(static_cast<size_t>(ShrStrTrim(resource.data(), SHR_TRIM_BOTH)));
  // Resources that did not go in are a failure, not a finished build: the dialog stays to correct the name.
  if (ShrAddResourceFile(context, nullptr, output.c_str(), resource.c_str()) != 0) {
    SysReportBuildFailure(context, dialog);
    return false;
  }
  return true;
}

}  // namespace qxlib::runtime_dialog

namespace runtime_dialog_steps = qxlib::runtime_dialog;

QX_ENTRY_EXPORT void PL_LibDynMachineCodeChanged(HWND dialog) {
  bool machineCode = runtime_dialog_steps::Checked(dialog, qxlib::kRuntimeMachineCode);
  // These choices are open to the user only for machine code. Disabling a control does not change
  // its value, which is why more is done below when the box is unchecked.
  for (int id : {qxlib::kRuntimeTrace, qxlib::kRuntimeErrorContext, qxlib::kRuntimeFormat, qxlib::kRuntimeOptimization})
    EnableWindow(GetDlgItem(dialog, id), machineCode ? TRUE : FALSE);
  if (machineCode) return;
  // Build reads both boxes whether or not they are enabled, so an old check mark would otherwise
  // still reach the options. The chosen optimization is left as it was.
  CheckDlgButton(dialog, qxlib::kRuntimeTrace, BST_UNCHECKED);
  CheckDlgButton(dialog, qxlib::kRuntimeErrorContext, BST_UNCHECKED);
  PL_LibDynSetNativeFormat(dialog);
}

QX_ENTRY_EXPORT void PL_LibDynSetNativeFormat(HWND dialog) {
  std::u16string native = runtime_dialog_steps::ModuleText(runtime_dialog_steps::kNativeFormat);
  // Searched before adding, because this runs each time machine code is switched off and would
  // otherwise add the same entry again. The index from the search or the insertion is then
  // selected.
  LRESULT index = SendDlgItemMessageW(dialog, qxlib::kRuntimeFormat, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(native.c_str()));
  if (index == CB_ERR)
    index = SendDlgItemMessageW(dialog, qxlib::kRuntimeFormat, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(native.c_str()));
  SendDlgItemMessageW(dialog, qxlib::kRuntimeFormat, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Ends the dialog with 1 after a complete build and 2 on cancel, so a caller can tell them apart.
// The creation parameter must be a PainterRecord pointer or null, and the record must outlive the
// dialog.
QX_ENTRY_EXPORT INT_PTR PL_LibDynBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    runtime_dialog_steps::InitDialog(dialog, reinterpret_cast<PainterRecord*>(lParam));
    ShrDialogDefault(dialog, message);
    return TRUE;
  }
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(dialog));
  // Without an attached record no command is handled here; it goes on to ShrDialogDefault.
  if (message == WM_COMMAND && painter) {
    switch (LOWORD(wParam)) {
      case qxlib::kRuntimeBrowse: runtime_dialog_steps::BrowseResourceFile(dialog, *painter); return TRUE;
      case qxlib::kRuntimeMachineCode: PL_LibDynMachineCodeChanged(dialog); return TRUE;
      case qxlib::kRuntimeHelp: SysShowDialogHelp(painter->context, runtime_dialog_steps::kRuntimeBuildHelp); return TRUE;
      case IDCANCEL: EndDialog(dialog, 2); return TRUE;
      case IDOK: {
        bool built = false;
        {
          // The inner block limits the wait cursor to the build; it ends before the dialog is
          // closed or handed back to the user.
          qxlib::WaitCursor wait;
          qxlib::ShowBuildingStatus(painter->context, painter->libraryPath);
          // The tests run from left to right, so Build is entered only with both pointers set. The
          // status calls around it accept a null context and then do nothing.
          built = painter->context && painter->libraryPath && runtime_dialog_steps::Build(dialog, *painter);
          qxlib::ShowIdeReady(painter->context);
        }
        if (built) EndDialog(dialog, 1);
        return TRUE;
      }
      default: break;
    }
  }
  return ShrDialogDefault(dialog, message);
}
