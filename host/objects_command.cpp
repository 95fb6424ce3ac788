// objects_command.cpp - "orvanta objects": the painter module's object Browser opened on a workspace as the IDE
// opens it, a tab, class and heading chosen as a person chooses them, and its panes printed as text.
#include "objects_command.h"

#include <automation.h>
#include <module_export.h>
#include <painter_exports.h>
#include <qxhost/host.h>
#include <qxsys190/context.h>
#include <qxshr190.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kTabsId = 10039;
constexpr int kTargetsId = 10159;
constexpr int kLegendId = 10043;
constexpr int kCountId = 10500;
constexpr char16_t kPanesClass[] = u"QXMultiTree190";
constexpr UINT kGetPane = WM_USER + 258;
// Member lines carry whole prototypes: room for the longest the Browser builds.
constexpr int kObjectsLineCapacity = 8000;

// The Browser's document of what it shows, as "Document..." builds it, written as 7-bit text.
bool WriteObjectsRtf(HMODULE module, HWND dialog, const std::u16string& path) {
  auto build = QX_EXPORT(module, PL_BuildBrowserRtf);
  if (!build) return false;
  ShrPool* pool = ShrHeapCreate(0);
  RtfText rtf{};
  build(pool, GetDlgItem(dialog, kTabsId), automation::FindControlByClass(dialog, kPanesClass), &rtf);
  std::string bytes;
  for (LONG i = 0; i < rtf.length; ++i) bytes += static_cast<char>(rtf.text[i] < 0x80 ? rtf.text[i] : '?');
  ShrHeapDestroy(pool);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return whole && !bytes.empty();
}

std::u16string LowerObjectsText(std::u16string value) {
  for (auto& c : value) c = static_cast<char16_t>(text::ToLower(std::u16string(1, c))[0]);
  return value;
}

std::u16string ObjectsLineText(HWND tree, HTREEITEM item) {
  std::u16string buffer(kObjectsLineCapacity, u'\0');
  TVITEMW query{};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = buffer.data();
  query.cchTextMax = kObjectsLineCapacity;
  if (!TreeView_GetItem(tree, &query)) return {};
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

HTREEITEM RootLineNamed(HWND tree, const std::u16string& name) {
  const std::u16string wanted = LowerObjectsText(name);
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
    if (LowerObjectsText(ObjectsLineText(tree, item)) == wanted) return item;
  return nullptr;
}

// The lines a person sees: each line, and below an open one its children, two spaces deeper.
void PrintLines(HWND tree, HTREEITEM first, int depth) {
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    std::printf("%*s%s\n", 2 * depth, "", text::ToUtf8(ObjectsLineText(tree, item)).c_str());
    if (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED)
      PrintLines(tree, TreeView_GetChild(tree, item), depth + 1);
  }
}

std::u16string ControlText(HWND dialog, int id) {
  WCHAR buffer[512] = {};
  GetDlgItemTextW(dialog, id, buffer, 512);
  return buffer;
}

std::u16string TabLabel(HWND tabs, int index) {
  WCHAR buffer[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 256;
  SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return buffer;
}

std::u16string SelectedTarget(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kTargetsId);
  const LRESULT row = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (row == CB_ERR) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, row, 0);
  if (length <= 0) return {};
  std::u16string name(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(name.data()));
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  return name;
}

// Chooses what was asked in the open Browser and prints it; the thing not found, or empty.
std::u16string ShowBrowser(HWND dialog, const std::u16string& tab, const std::u16string& className,
                           const std::u16string& heading) {
  HWND tabs = GetDlgItem(dialog, kTabsId);
  if (!tab.empty()) {
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    int found = -1;
    for (int index = 0; index < count && found < 0; ++index)
      if (LowerObjectsText(TabLabel(tabs, index)) == LowerObjectsText(tab)) found = index;
    if (found < 0 || !automation::SelectTab(tabs, found)) return u"tab \"" + tab + u"\"";
    automation::PumpMessages();
  }
  HWND panes = automation::FindControlByClass(dialog, kPanesClass);
  HWND left = reinterpret_cast<HWND>(SendMessageW(panes, kGetPane, 1, 0));
  HWND right = reinterpret_cast<HWND>(SendMessageW(panes, kGetPane, 2, 0));
  std::u16string missing;
  if (!className.empty()) {
    HTREEITEM line = RootLineNamed(left, className);
    if (!line || !automation::SelectTreeItem(left, line)) {
      missing = u"class \"" + className + u"\"";
    } else {
      automation::PumpMessages();
      if (!heading.empty()) {
        // A heading has no button: a person opens it with a double click.
        HTREEITEM headingLine = RootLineNamed(right, heading);
        if (!headingLine) {
          missing = u"heading \"" + heading + u"\"";
        } else {
          if (!TreeView_GetChild(right, headingLine)) automation::DoubleClickTreeItem(right, headingLine);
          automation::PumpMessages();
          automation::SelectTreeItem(right, headingLine);
          automation::PumpMessages();
        }
      }
    }
  }
  const int current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  std::printf("Browser: tab %s, target %s\n", text::ToUtf8(TabLabel(tabs, current)).c_str(),
              text::ToUtf8(SelectedTarget(dialog)).c_str());
  std::puts("Classes:");
  PrintLines(left, TreeView_GetRoot(left), 1);
  if (!className.empty() && missing.rfind(u"class", 0) != 0) {
    std::puts("Members:");
    if (IsWindowVisible(right)) PrintLines(right, TreeView_GetRoot(right), 1);
  }
  std::printf("Legend: %s\n", text::ToUtf8(ControlText(dialog, kLegendId)).c_str());
  std::printf("Count: %s\n", text::ToUtf8(ControlText(dialog, kCountId)).c_str());
  return missing;
}

}  // namespace

int RunObjectsCommand(const std::u16string& workspace, const std::u16string& tab, const std::u16string& className,
                      const std::u16string& heading, const std::u16string& rtfPath) {
  qxhost::HostOptions options;
  options.contextFlags = kContextWorkspace;
  options.echoOutput = true;
  auto host = qxhost::IdeHost::Create(options);
  if (!host) {
    std::fputs("orvanta: the IDE host cannot be created\n", stderr);
    return 1;
  }
  if (std::u16string problem = host->OpenWorkspace(workspace); !problem.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
    return 1;
  }
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  auto browser = QX_EXPORT(module, PL_Browser);
  if (!browser) {
    std::fputs("orvanta: the library painter module QXLIB190.so cannot be loaded\n", stderr);
    return 1;
  }
  IdeContext* context = host->Context();
  HWND dialog = nullptr;
  if (browser(context, 0) == 1) {
    automation::PumpMessages();
    dialog = context->windows ? context->windows->browser : nullptr;
  }
  if (!dialog) {
    std::fprintf(stderr, "orvanta: the Browser cannot be opened on %s\n",
                 text::ToUtf8(qxhost::ShownPath(workspace)).c_str());
    return 1;
  }
  const std::u16string missing = ShowBrowser(dialog, tab, className, heading);
  // A document of other panes than those asked for is not written: a file already there stays as it was.
  bool rtfWritten = rtfPath.empty() || !missing.empty() || WriteObjectsRtf(module, dialog, rtfPath);
  // The Browser lets go of its state and target when it closes, before the host ends.
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  automation::PumpMessages();
  host.reset();
  if (!missing.empty()) {
    std::fprintf(stderr, "orvanta: the Browser has no %s\n", text::ToUtf8(missing).c_str());
    return 1;
  }
  if (!rtfWritten) {
    std::fprintf(stderr, "orvanta: the document cannot be written to %s\n", text::ToUtf8(qxhost::ShownPath(rtfPath)).c_str());
    return 1;
  }
  // The module stays loaded: what it registered lives as long as the process.
  return 0;
}
