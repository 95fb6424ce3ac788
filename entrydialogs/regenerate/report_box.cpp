// report_box.cpp - the source-control provider's report file in a read-only box that can print it; the file
// is deleted once shown.
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/regenerate/regenerate.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kTextPrinting = 30116;
constexpr UINT kIdeReadyStatus = 150;
constexpr int kPrintChars = 32000;

// The workspace's provider while one is connected; its record is null otherwise.
qxlib::SccProviderAccess WorkspaceProvider(IdeContext* context) {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(context));
  IUnknown* object = workspace.Get();
  if (!object && context) object = reinterpret_cast<IUnknown*>(context->serviceProvider);
  qxlib::SccProviderAccess access(object);
  if (!access.Connected()) access.connection = nullptr;
  return access;
}

// At most kReportBytes of the file as UTF-16 text; empty when it cannot be read.
std::u16string ReadReport(LPCWSTR path) {
  ShrFileRecord record{};
  INT_PTR file = path ? ShrOpenFile(path, &record, OF_READ) : -1;
  if (file == -1) return {};
  // Room for a whole report and a terminator, whatever the file holds.
  std::vector<char16_t> buffer(qxlib::kReportBytes / sizeof(char16_t) + 1, 0);
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer.data(), qxlib::kReportBytes, &read, nullptr)) read = 0;
  CloseHandle(reinterpret_cast<HANDLE>(file));
  return std::u16string(buffer.data(), read / sizeof(char16_t)).c_str();
}

void ShowReport(HWND dialog, PainterRecord* painter) {
  IdeContext* context = painter ? painter->context : nullptr;
  qxlib::SccProviderAccess access = WorkspaceProvider(context);
  QX_SccProviderRecord* provider = access.Provider();
  if (!provider) return;
  SetWindowTextW(dialog, provider->reportTitle ? provider->reportTitle : u"");
  SetDlgItemTextW(dialog, qxlib::kReportLabel, provider->reportLabel ? provider->reportLabel : u"");
  if (!provider->reportFile) return;
  SetDlgItemTextW(dialog, qxlib::kReportText, ReadReport(provider->reportFile).c_str());
  // The report is read once: it goes even when it could not be read.
  ShrFileRecord record{};
  ShrOpenFile(provider->reportFile, &record, OF_DELETE);
}

// Prints the text line by line: a line ends at CR (with an LF after it) or LF, and the last needs no end.
void PrintReport(HWND dialog, PainterRecord* painter) {
  IdeContext* context = painter ? painter->context : nullptr;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  SysShowStatus(context, qxlib::ModuleInstance(), kTextPrinting, 0, nullptr);
  std::vector<char16_t> text(kPrintChars + 1, 0);
  GetDlgItemTextW(dialog, qxlib::kReportText, text.data(), kPrintChars + 1);
  if (HSHRPRINT job = ShrPrintOpen(dialog, 0, context ? context->vm : nullptr)) {
    std::u16string_view rest(text.data());
    while (!rest.empty()) {
      size_t end = rest.find_first_of(u"\r\n");
      std::u16string_view line = rest.substr(0, end);
      ShrPrintLine(job, text::Format(u"%s\r\n", std::u16string(line).c_str()).c_str());
      if (end == std::u16string_view::npos) break;
      size_t next = end + 1;
      if (rest[end] == u'\r' && next < rest.size() && rest[next] == u'\n') ++next;
      rest.remove_prefix(next);
    }
    ShrPrintClose(job);
  }
  SysShowStatus(context, context ? context->statusModule : nullptr, kIdeReadyStatus, 0, nullptr);
  SetCursor(cursor);
}

}  // namespace

QX_ENTRY_EXPORT void PL_DlgRptBox(PainterRecord* painter, HWND owner, LONG helpId) {
  if (!painter) return;
  painter->reportHelpId = helpId;
  // Without a connected provider there is no report to show.
  if (!WorkspaceProvider(painter->context).Provider()) return;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(painter), owner, qxlib::kReportBox, PL_DlgRptBoxProc);
}

QX_ENTRY_EXPORT INT_PTR PL_DlgRptBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* painter = reinterpret_cast<PainterRecord*>(lParam);
    ShrDialogAttach(window, painter);
    if (!painter || painter->reportHelpId == 0) ShowWindow(GetDlgItem(window, qxlib::kReportHelp), SW_HIDE);
    SysInitDialog(nullptr, window);
    ShowReport(window, painter);
    SetFocus(GetDlgItem(window, IDOK));
    return FALSE;
  }
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(window));
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK:
      case IDCANCEL:
        EndDialog(window, LOWORD(wParam));
        return TRUE;
      case qxlib::kReportPrint:
        PrintReport(window, painter);
        return TRUE;
      case qxlib::kReportHelp:
        if (painter) SysShowDialogHelp(painter->context, static_cast<UINT>(painter->reportHelpId));
        return TRUE;
      default: break;
    }
  }
  return ShrDialogDefault(window, message);
}
