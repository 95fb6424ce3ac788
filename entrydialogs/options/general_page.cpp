// general_page.cpp - the "General" options page: what the entry list shows, the compiler's information and
// obsolete messages, backups of optimized libraries and the delete prompt.
#include <qxcmp190.h>
#include <qxsys190.h>
#include <win/property_sheet.h>

#include "entrydialogs/options/library_options.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kGeneralHelpPage = 286;
constexpr UINT kNoWorkspaceTargets = 30518;
constexpr UINT kLibraryCaption = 30079;

// Ties a check box to a LONG of the painter record through a member pointer, so that one loop can
// show and apply any group of boxes. A new setting needs a row here and a control of that id in
// the page's template.
struct GeneralSetting {
  int control;
  LONG PainterRecord::*field;
  bool fullOnly;
};

// These are kept apart from the other groups because a change in one of them makes
// ApplyGeneralPage notify the painter window.
constexpr GeneralSetting kDisplaySettings[] = {
    {10091, &PainterRecord::displayCompilationDate, false},
    {10143, &PainterRecord::displayModificationDate, false},
    {10092, &PainterRecord::displaySizes, false},
    {10105, &PainterRecord::displayComments, false},
    {10181, &PainterRecord::displayVersion, true},
};
constexpr GeneralSetting kMessageSettings[] = {
    {qxlib::kInformationMessagesBox, &PainterRecord::informationMessages, true},
    {qxlib::kObsoleteMessagesBox, &PainterRecord::obsoleteMessages, true},
};
constexpr GeneralSetting kSafetySettings[] = {
    {10084, &PainterRecord::saveOptimizedBackups, false},
    {10104, &PainterRecord::confirmOnDelete, false},
};

// Null until WM_INITDIALOG has stored the record, and afterwards too if the page was created
// without one; the WM_NOTIFY branch tests for this.
PainterRecord* PageRecord(HWND page) {
  return reinterpret_cast<PainterRecord*>(GetWindowLongPtrW(page, GWLP_USERDATA));
}

template <size_t N>
void ShowSettings(HWND page, const PainterRecord& painter, const GeneralSetting (&settings)[N], bool full) {
  // The same filter as in ApplySettings: a box that was not filled in here must not be read back
  // there, or its unset state would be taken for the user's choice.
  for (const GeneralSetting& setting : settings)
    if (full || !setting.fullOnly) PL_DlgCheckIf(page, painter.*setting.field, setting.control);
}

template <size_t N>
int ApplySettings(HWND page, PainterRecord& painter, const GeneralSetting (&settings)[N], bool full) {
  // The results of the toggle calls are summed over the whole group, so the caller can react once
  // to several changed boxes.
  int changes = 0;
  for (const GeneralSetting& setting : settings)
    if (full || !setting.fullOnly)
      changes += PL_OptToggleSetting(&painter, page, &(painter.*setting.field), setting.control, 0, 1, 0);
  return changes;
}

// Changes one bit and leaves the rest alone: with options 5, switching bit 4 off gives 1, and
// switching it on again gives 5.
void SetOption(CmpCompiler& compiler, DWORD bit, bool on) {
  if (on)
    compiler.options |= bit;
  else
    compiler.options &= ~bit;
}

// The message switches belong to the compiler of the workspace's target, so they need one.
void ApplyMessageSettings(HWND page, PainterRecord& painter) {
  IdeContext* target = qxlib::FirstWorkspaceTarget(painter.context);
  auto* compiler = target ? static_cast<CmpCompiler*>(target->compiler) : nullptr;
  // Returning before ApplySettings keeps the painter's two message fields in step with the
  // compiler: neither side changes when there is no compiler to receive the options.
  if (!compiler) {
    SysMessageBoxRes(painter.context, page, MAKEINTRESOURCEW(kLibraryCaption), MB_OK | MB_ICONEXCLAMATION,
                     qxlib::ModuleInstance(), kNoWorkspaceTargets);
    return;
  }
  // The group is applied as full without a test because ApplyGeneralPage calls this function only
  // in the full environment.
  ApplySettings(page, painter, kMessageSettings, true);
  // Turning a message kind back on clears its bit again.
  SetOption(*compiler, CMP_OPTION_NO_INFORMATION, !painter.informationMessages);
  // The fields say "show" while the compiler's bits say "suppress", hence the negation. This must
  // follow ApplySettings, which updates the fields from the boxes.
  SetOption(*compiler, CMP_OPTION_NO_OBSOLETE, !painter.obsoleteMessages);
}

void ApplyGeneralPage(HWND page, PainterRecord& painter) {
  bool full = qxlib::FullEnvironment(painter);
  // The command is sent synchronously, so the painter window handles the new display settings
  // before the message and safety groups are applied. It is not sent when no box of this group
  // changed.
  if (ApplySettings(page, painter, kDisplaySettings, full) > 0)
    SendMessageW(qxlib::PainterWindow(painter), WM_COMMAND, qxlib::kDisplayChangedCommand, 0);
  if (full) ApplyMessageSettings(page, painter);
  // The safety group is applied even when the message settings could not be, so a missing target
  // does not cost the user these choices.
  ApplySettings(page, painter, kSafetySettings, full);
}

}  // namespace

QX_ENTRY_EXPORT INT_PTR PL_OptGeneral(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
      auto* painter = sheetPage ? reinterpret_cast<PainterRecord*>(sheetPage->lParam) : nullptr;
      // For a property page, lParam of WM_INITDIALOG points to the page's PROPSHEETPAGE, whose own
      // lParam carries the painter record. The page keeps a plain pointer, so the record must
      // outlive the page.
      SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(painter));
      if (painter) {
        bool full = qxlib::FullEnvironment(*painter);
        ShowSettings(page, *painter, kDisplaySettings, full);
        ShowSettings(page, *painter, kMessageSettings, full);
        ShowSettings(page, *painter, kSafetySettings, full);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (ShrPropertyPageDefault(page, message, wParam, lParam)) return TRUE;
      break;
    case WM_NOTIFY: {
      PainterRecord* painter = PageRecord(page);
      auto* notice = reinterpret_cast<NMHDR*>(lParam);
      if (!painter || !notice) break;
      if (notice->code == PSN_HELP) {
        SysShowDialogHelp(painter->context, kGeneralHelpPage);
        return TRUE;
      }
      if (notice->code == PSN_APPLY) {
        ApplyGeneralPage(page, *painter);
        PropSheet_UnChanged(GetParent(page), page);
        // A dialog procedure passes its notification result through DWLP_MSGRESULT and returns
        // TRUE to make it count; PSNRET_NOERROR lets the sheet go on with the apply.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  return FALSE;
}
