// view_commands.cpp - the commands the view runs itself: navigation, refresh, select all, set root, new
// library, the working library, the IDE's own commands, plug-in commands and the engine's commands.
#include <qxdev190.h>
#include <ide_plugin_registry.h>
#include <qxmt190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <atomic>
#include <string>

#include "entrydialogs/createlibrary/create_library.h"
#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/browser/browser_item.h"
#include "framework/menus/source_control_engine.h"
#include "framework/url/item_url.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/root_dialogs.h"

namespace {

// The number at the start of a decimal text, as the plug-ins write their command numbers.
LONG LeadingNumber(LPCWSTR text) {
  // Reading stops at the first character that is no digit, so "12;x" gives 12, "-7" gives -7 and a
  // text with no digit in front gives 0. Blanks are not skipped. The text must not be null;
  // RunPluginCommand tests that before it calls.
  LONG value = 0;
  bool negative = *text == u'-';
  if (negative || *text == u'+') ++text;
  for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + (*text - u'0');
  return negative ? -value : value;
}

// The number of the last menu refresh posted to a frame, kept on the frame.
constexpr WCHAR kLastMenuRefresh[] = u"QxLastMenuRefresh";

}  // namespace

void CPL_View::ForwardToPainter(IQX_Subscriber* sender, LONG event, LPARAM value) {
  if (m_painter) m_painter->NotifyPainterSite(sender, event, value);
}

// Posts WM_INITMENU to the IDE frame rather than sending it, so the menu rules run after the
// caller has returned to the message loop. Without a painter or a frame window nothing is asked
// for.
void CPL_View::RefreshPainterMenu() {
  IdeContext* context = m_painter ? m_painter->Context() : nullptr;
  if (!context || !context->frameWindow) return;
  // Numbered, so that only the last of the refreshes waiting together runs the menu rules: opening a list
  // and selecting in it ask for three, and each would walk the whole selection and list the library again.
  static std::atomic<uintptr_t> numbered{0};
  uintptr_t posted = ++numbered;
  // Zero marks a message without a number in IsSupersededMenuRefresh, so a counter that wraps
  // round to 0 moves on to the next value.
  if (posted == 0) posted = ++numbered;
  // Stored before the post: if the frame handled the message while an older number was still kept,
  // the newest refresh would itself count as superseded. After requests 5, 6 and 7 the frame holds
  // 7, so messages 5 and 6 are dropped and 7 runs.
  SetPropW(context->frameWindow, kLastMenuRefresh, reinterpret_cast<HANDLE>(posted));
  PostMessageW(context->frameWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(context->frameWindow)),
               static_cast<LPARAM>(posted));
}

bool CPL_View::IsSupersededMenuRefresh(HWND frame, LPARAM refresh) {
  // A menu opened or a command announced sends it without a number: that one always runs.
  if (refresh == 0 || !frame) return false;
  // A frame without the property gives null, and then nothing is superseded. The numbers are
  // compared for being different, not for order, so a wrapped counter does no harm.
  const auto last = reinterpret_cast<uintptr_t>(GetPropW(frame, kLastMenuRefresh));
  return last != 0 && last != static_cast<uintptr_t>(refresh);
}

void CPL_View::OnBrowserBack() {
  if (IsActive() && m_browser) m_browser->Back();
}

void CPL_View::OnBrowserForward() {
  if (IsActive() && m_browser) m_browser->Forward();
}

void CPL_View::OnBrowserUp() {
  if (IsActive() && m_browser) m_browser->UpOneLevel();
}

void CPL_View::SetBrowserRoot() {
  if (!IsActive() || !m_browser) return;
  qxlib::RunSetRootDialog(Window(), m_host.Get(), m_browser.Get());
}

// Has no test for the active view, because the command table lets each view apply the painter's
// configuration to its own browser. Where the painter gives none, the browser gets an empty text
// instead.
void CPL_View::ApplyObjectTypeConfiguration() {
  if (!m_browser || !m_painter) return;
  StringObjectPtr configuration;
  m_painter->GetObjectTypeConfiguration(configuration);
  m_browser->SetObjectTypeConfiguration(configuration ? configuration.GetText() : u"");
}

void CPL_View::RefreshBrowser() {
  if (m_browser) m_browser->Refresh(0);
}

void CPL_View::OnNewLibrary() {
  if (!IsActive() || !m_painter) return;
  // The cast is unchecked, so the painter's context must really be a LibrarySearchState. The
  // painter hears of a refresh only when the call reports success.
  if (PL_SaveCreateLibrary(static_cast<LibrarySearchState*>(m_painter->GetContext())))
    ForwardToPainter(nullptr, qxlib::kPainterEventRefresh, 1);
}

void CPL_View::OnSelectAll() {
  if (!m_painter || m_painter->GetListView() != this || !m_browser) return;
  SetFocus();
  // Notifications stay off only while SelectAll runs. A return placed between the two settings
  // would leave the browser at 0; the single menu refresh afterwards brings the menu in line with
  // the new selection.
  SetBrowserLong(u"EnableNotifications", 0);
  m_browser->SelectAll();
  SetBrowserLong(u"EnableNotifications", 1);
  RefreshPainterMenu();
}

// Looks at the first selected item only. Unless that is a library item whose URL has a "path"
// part, the working library stays as it was.
void CPL_View::OnSetWorkingLibrary() {
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !IsLibraryItem(item.Get())) return;
  std::u16string path;
  if (!qxlib::ReadItemUrlPart(item.Get(), u"path", path)) return;
  DevSetWorkingLibrary(qxlib::IdeContextOf(m_host.Get()), 0, path.c_str(), 0, 0, 0);
}

void CPL_View::OnCreateExecutable() {
  if (!IsActive() || !m_painter) return;
  IdeContext* context = m_painter->Context();
  if (PL_CheckAndReport(context, 30025)) PL_RunCreateExecutableWizard(context);
  // Runs whether or not the check let the wizard start.
  SysRefreshIde(context, m_painter->Window());
}

void CPL_View::PassCommandToIde(WORD command) {
  if (!IsActive()) return;
  IdeContext* context = SysGetContext();
  // The high word of wParam and lParam are both 0, the form WM_COMMAND has when it comes from a
  // menu. Posting lets the present command finish first.
  if (context && context->frameWindow) PostMessageW(context->frameWindow, WM_COMMAND, command, 0);
}

void CPL_View::BrowseToWorkspaceObject(LPCWSTR text) {
  if (!m_browser || !text) return;
  StringObjectPtr url(text);
  m_browser->SelectWorkspaceObject(url.Get(), 0);
}

// Returns 0 on every path, so the caller cannot learn from it whether the engine took the command.
LONG CPL_View::ForwardCommandToSourceControl(LONG command) {
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return 0;
  CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory();
  if (!factory) return 0;
  auto* engine = static_cast<SourceControlNS::ISourceControl*>(factory(0));
  if (!engine) return 0;
  // The engine's task takes over a reference to the selection; an engine not yet initialised takes nothing.
  selection->AddRef();
  // A result other than 0 means the extra reference was not taken, so it is given back here. The
  // smart pointer's own reference is separate and ends with the function in either case.
  if (engine->ExecuteCommand(selection.Get(), m_host.Get(), command) != 0) selection->Release();
  engine->Release();
  return 0;
}

// The item's PluginURL describes each command by a numbered pair: index 3 reads "srvcid3", the
// class id of the service, and "cmdid3", the number handed to Execute along with the item's URL.
void CPL_View::RunPluginCommand(LONG index) {
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  if (!qxlib::WorkspaceOf(m_host.Get())) return;
  std::u16string url, pluginUrl;
  qxlib::ReadItemText(item.Get(), u"URL", url);
  if (!qxlib::ReadItemText(item.Get(), u"PluginURL", pluginUrl)) return;
  qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(pluginUrl.c_str());
  if (!parts.IsValid()) return;
  std::string number = std::to_string(index);
  std::u16string suffix(number.begin(), number.end());
  LPCWSTR service = parts.GetText((u"srvcid" + suffix).c_str());
  LPCWSTR command = parts.GetText((u"cmdid" + suffix).c_str());
  CLSID serviceId = {};
  if (!service || FAILED(CLSIDFromString(service, &serviceId))) return;
  IDispatch* dispatch = nullptr;
  if (FAILED(SysGetRegisteredService(m_host.Get(), serviceId, IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
      !dispatch)
    return;
  // Takes over the reference the service call returned, so the returns below need no Release. The
  // provider is a plain pointer and is released by hand at the end.
  InterfacePtr<IDispatch> held = InterfacePtr<IDispatch>::Adopt(dispatch);
  IQX_PluginCommandProvider* provider = nullptr;
  if (FAILED(dispatch->QueryInterface(IID_IQX_PluginCommandProvider, reinterpret_cast<void**>(&provider))) ||
      !provider)
    return;
  BSTR itemUrl = SysAllocString(url.c_str());
  LONG ignored = 0;
  // A missing "cmdid" part does not stop the call; the provider then gets command 0.
  provider->Execute(command ? LeadingNumber(command) : 0, itemUrl, &ignored);
  SysFreeString(itemUrl);
  provider->Release();
}

// Skips selected items that are not targets. The first target item decides: if its path cannot be
// read or the workspace does not find it, the result is empty and later items are not tried.
InterfacePtr<IQX_Target> CPL_View::FirstSelectedTarget() const {
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IEnumObjects> selection;
  if (!workspace || !m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return {};
  InterfacePtr<IUB_ProviderItem> item;
  while (qxlib::NextItem(selection.Get(), item)) {
    if (!IsTargetsItem(item.Get())) continue;
    std::u16string path;
    InterfacePtr<IQX_Target> target;
    if (!qxlib::ReadItemUrlPart(item.Get(), u"path", path) || FAILED(workspace->FindTarget(path.c_str(), target.Out())))
      return {};
    return target;
  }
  return {};
}

void CPL_View::RunTargetDialog(bool assemblies) {
  if (!IsActive()) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  // The target is held while its dialog runs.
  InterfacePtr<IQX_Target> target = FirstSelectedTarget();
  if (!workspace || !target) return;
  // Stands when the target does not offer the interface the chosen dialog needs, so the function
  // then ends without activating or refreshing anything.
  HRESULT result = E_NOINTERFACE;
  if (assemblies) {
    InterfacePtr<IQX_DotNetAssemblies> list;
    if (SUCCEEDED(target->QueryInterface(IID_IQX_DotNetAssemblies, reinterpret_cast<void**>(list.Out()))) && list)
      result = list->EditAssemblies(Window());
  } else if (InterfacePtr<IQX_Target> settings = qxlib::AsSettingsTarget(target.Get())) {
    result = settings->EditLibraryList(Window());
  }
  if (FAILED(result)) return;
  // Activated before the painter is told, so that the refresh already meets the edited target as
  // the active one.
  workspace->ActivateTarget(target.Get());
  ForwardToPainter(nullptr, qxlib::kPainterEventRefresh, 3);
}

// Edits the target's library list; 20309 below edits its .NET assemblies.
void CPL_View::OnTargetCommand20308() { RunTargetDialog(false); }

void CPL_View::OnTargetCommand20309() { RunTargetDialog(true); }
