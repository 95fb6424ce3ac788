// painter_requests.cpp - the IDE's side of the library painter's entry commands.
#include <module_export.h>
#include <qxsys190/painter_requests.h>

#include <ide_objects.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/painters.h>
#include <win/task_dialog.h>
#include <win/text.h>

#include <string>
#include <vector>

namespace {

// Button i of the caller's list gets the ID 21 + i, so three buttons are 21, 22 and 23. Starting
// above the system's own IDs keeps a cancelled dialog, which reports IDCANCEL (2), apart from a
// pressed button.
constexpr int kFirstCustomButton = 21;
constexpr char16_t kRequestsIdeName[] = u"Orvanta";

void RecordRequest(const char* call, UINT value, std::u16string text) {
  qxsys::RecordIdeEvent({call, value, 0, 0, std::move(text)});
}

// Splits at line feeds: "Save\nDiscard" gives two lines. A feed at the very end adds no line, but
// two feeds in a row leave an empty one between them, which still takes a button ID.
std::vector<std::u16string> ButtonLines(LPCWSTR buttons) {
  std::vector<std::u16string> lines;
  std::u16string all(text::View(buttons));
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Task dialogs have no question icon, so that style shares the information icon. A style without
// icon bits gives null, which shows none.
PCWSTR IconOfStyle(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return TD_ERROR_ICON;
    case MB_ICONEXCLAMATION:
      return TD_WARNING_ICON;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      return TD_INFORMATION_ICON;
    default:
      return nullptr;
  }
}

IdeContext* RequestsContext(IdeContext* context) { return context ? context : SysGetContext(); }

}  // namespace

// Answers the ID of the pressed button, or 0 when there are no buttons, the dialog cannot be shown
// or the user cancels it. The request is recorded first, so it is on record in all of these cases.
SYSAPI int SysMessageBoxButtons(IdeContext*, HWND owner, LPCWSTR text, LPCWSTR caption, LPCWSTR buttons, UINT style) {
  RecordRequest("SysMessageBoxButtons", style, std::u16string(text::View(text)));
  std::vector<std::u16string> lines = ButtonLines(buttons);
  if (lines.empty()) return 0;
  std::vector<TASKDIALOG_BUTTON> configured;
  // The button records point into the strings of lines, so lines must stay unchanged until the
  // dialog has returned.
  for (size_t i = 0; i < lines.size(); ++i)
    configured.push_back({kFirstCustomButton + static_cast<int>(i), lines[i].c_str()});
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  if (!comctl) return 0;
  auto show = QX_EXPORT(comctl, TaskDialogIndirect);
  int pressed = 0;
  if (show) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = caption ? caption : kRequestsIdeName;
    config.pszMainIcon = IconOfStyle(style);
    config.pszContent = text ? text : u"";
    config.cButtons = static_cast<UINT>(configured.size());
    config.pButtons = configured.data();
    // The default button bits count in steps of 0x100: MB_DEFBUTTON2 is 0x100, which gives index 1
    // and so ID 22. An index past the last button leaves the choice to the dialog.
    const int defaultIndex = static_cast<int>((style & MB_DEFMASK) >> 8);
    if (defaultIndex < static_cast<int>(configured.size())) config.nDefaultButton = configured[defaultIndex].nButtonID;
    if (FAILED(show(&config, &pressed, nullptr, nullptr))) pressed = 0;
  }
  FreeLibrary(comctl);
  return pressed >= kFirstCustomButton && pressed < kFirstCustomButton + static_cast<int>(configured.size()) ? pressed
                                                                                                            : 0;
}

// Here 0 means the file was opened and 1 that it was not, the reverse of SysSetOutputText. A
// folder counts as a failure.
SYSAPI LONG SysGetObjectPath(LPCWSTR path, IUnknown*) {
  if (!path || !*path) return 1;
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
  return SysOpenFile(path, 0) ? 0 : 1;
}

SYSAPI HRESULT SysQueryObject(LPCWSTR path, IUnknown* application, IUnknown** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  if (!path || !application) return E_INVALIDARG;
  // The file is opened before the application is asked for its workspace, so a failed open leaves
  // the caller's pointer null.
  if (!SysOpenFile(path, 1)) return E_FAIL;
  return application->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace));
}

SYSAPI void SysReleaseObject(IdeContext*, LPCWSTR name) {
  RecordRequest("SysReleaseObject", 0, std::u16string(text::View(name)));
}

SYSAPI void SysGetObjectName(IdeContext*, LPCWSTR path) {
  RecordRequest("SysGetObjectName", 0, std::u16string(text::View(path)));
}

SYSAPI HRESULT SysOpenItemUrl(IdeContext*, LPCWSTR url) {
  if (!url) return E_INVALIDARG;
  RecordRequest("SysOpenItemUrl", 0, url);
  return S_OK;
}

SYSAPI LONG SysSetOutputText(LPCWSTR path, LONG open) {
  if (!path || !*path) return 0;
  RecordRequest("SysSetOutputText", static_cast<UINT>(open), path);
  return 1;
}

SYSAPI LONG SysGetOpenPainter(IdeContext* context, HWND* painter) {
  if (painter) *painter = nullptr;
  context = RequestsContext(context);
  if (!context || !context->clientWindow) return 0;
  HWND found = nullptr;
  // The walk goes from the top of the Z order down, so the topmost match wins. Owned windows are
  // passed over, and so is a painter whose word still holds the 1 that CreatePainter sets.
  for (HWND child = GetWindow(context->clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (!GetWindow(child, GW_OWNER) && GetWindowLongW(child, kPainterWindowWord) == 0) {
      found = child;
      break;
    }
  if (painter) *painter = found;
  return found ? 1 : 0;
}
