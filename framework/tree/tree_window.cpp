// tree_window.cpp - the browser window's messages and commands, and the deferred switch of the workspace's
// current target.
#include <qxsys190/context.h>

#include "framework/browser/painter_service.h"
#include "framework/menus/browser_menu.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/service_query.h"

namespace {

// The tree's own commands; those of its context menu are the menu's.
enum : WORD {
  // OnCommand tests the display and item command ranges before its switch, so these numbers have
  // to stay outside both ranges or their cases are never reached.
  kNotImplementedCommand = 20069,
  kMakeRootCommand = 20071,
  kOptionsCommand = 20073,
  kCloseCommand = 20075,
};

// The application kind and flags the target switch hands to the entry services.
constexpr LONG kApplicationKind = 7;
constexpr LONG kCheckOpen = 1;

// A posted request owns its texts: the receiver frees them with the block.
qxlib::SwitchTargetRequest* CopyRequest(const qxlib::SwitchTargetRequest& from) {
  // The block and its three strings are separate allocations from the same heap family, which lets
  // FreeRequest release them one by one. A path that could not be duplicated stays null, and
  // SwitchTarget then returns without acting.
  auto* copy = static_cast<qxlib::SwitchTargetRequest*>(ShrHeapAlloc(nullptr, sizeof(qxlib::SwitchTargetRequest), 0));
  if (!copy) return nullptr;
  copy->number = from.number;
  copy->targetPath = ShrHeapStrDup(nullptr, from.targetPath, 0);
  copy->applicationLibrary = ShrHeapStrDup(nullptr, from.applicationLibrary, 0);
  copy->applicationName = ShrHeapStrDup(nullptr, from.applicationName, 0);
  return copy;
}

// The strings go first because their pointers are read out of the block. The casts are needed
// because the fields are declared const although a posted copy owns them.
void FreeRequest(qxlib::SwitchTargetRequest* request) {
  if (!request) return;
  ShrHeapFree(nullptr, const_cast<LPWSTR>(request->targetPath));
  ShrHeapFree(nullptr, const_cast<LPWSTR>(request->applicationLibrary));
  ShrHeapFree(nullptr, const_cast<LPWSTR>(request->applicationName));
  ShrHeapFree(nullptr, request);
}

}  // namespace

LRESULT CUB_TreeBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Connect();
      return 0;
    case WM_DESTROY:
      Disconnect();
      // Cleared only after Disconnect. From here on a late delete notification is recognised by
      // the null handle in WM_NOTIFY, so node records are still released.
      m_tree = nullptr;
      return 0;
    case WM_SETFOCUS:
      SetFocus();
      return 0;
    case WM_PAINT:
      if (m_rebuilding) {
        // Validating empties the update region without drawing. Returning without it would make
        // Windows send WM_PAINT again and again during the rebuild.
        ValidateRect(Window(), nullptr);
      } else {
        PAINTSTRUCT paint;
        BeginPaint(Window(), &paint);
        EndPaint(Window(), &paint);
      }
      return 0;
    case WM_ERASEBKGND:
      // A nonzero answer claims the background is erased, so nothing is wiped while the nodes are
      // being replaced.
      if (m_rebuilding) return 1;
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && m_tree && header->hwndFrom == m_tree) return OnTreeNotify(header);
      // A node's record goes with its node, also when the control goes after the browser let go of it.
      if (header && !m_tree && header->code == TVN_DELETEITEMW) return OnTreeNotify(header);
      break;
    }
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam));
    case qxlib::kSwitchTargetMessage: {
      auto* request = reinterpret_cast<qxlib::SwitchTargetRequest*>(lParam);
      SwitchTarget(request);
      // The message hands over ownership, so the block is released here however early SwitchTarget
      // returned. A sender must therefore pass a heap copy, never its own structure.
      FreeRequest(request);
      return 0;
    }
    default:
      break;
  }
  return QXWnd::WindowProc(message, wParam, lParam);
}

LRESULT CUB_TreeBrowser::OnCommand(WORD id) {
  if (id >= qxlib::kFirstDisplayChoice && id <= qxlib::kLastDisplayChoice) {
    ApplyTypeChoice(id);
    return 0;
  }
  if (id >= qxlib::kFirstItemCommand && id <= qxlib::kLastItemCommand) {
    ExecuteMenuCommand(id);
    return 0;
  }
  switch (id) {
    case kNotImplementedCommand:
      MessageBoxW(Window(), u"Not yet implemented", u"Browser", MB_ICONINFORMATION);
      break;
    case kMakeRootCommand:
      if (CUB_TreeBrowserItem* selected = SelectedRecord()) {
        InterfacePtr<IUB_ProviderItem> item(selected->Item());
        OpenRootImpl(item.Get(), 1, 1, 1);
      }
      break;
    case kOptionsCommand:
      ShowOptionsDialog();
      break;
    case kCloseCommand:
      // The browser's window goes; the references of the host stay the host's to drop.
      DestroyWindow(Window());
      break;
    case qxlib::kMenuBack:
      Back();
      break;
    case qxlib::kMenuForward:
      Forward();
      break;
    case qxlib::kMenuSetRoot:
      Notify(qxlib::kTreeSetRoot, nullptr);
      break;
    case qxlib::kMenuRefresh:
      BroadcastRefresh();
      break;
    default:
      break;
  }
  return 0;
}

// The caller keeps its request and may drop it as soon as this returns, since only the copy
// travels. The switch itself runs later, when the window's message loop delivers the message.
void CUB_TreeBrowser::PostSwitchTarget(const qxlib::SwitchTargetRequest* request) {
  if (!request || !Window()) return;
  qxlib::SwitchTargetRequest* copy = CopyRequest(*request);
  // When posting fails no receiver will ever see the copy, so it is freed on this side.
  if (copy && !PostMessageW(Window(), qxlib::kSwitchTargetMessage, 0, reinterpret_cast<LPARAM>(copy)))
    FreeRequest(copy);
}

void CUB_TreeBrowser::SwitchTarget(qxlib::SwitchTargetRequest* request) {
  // The request arrives some time after it was posted, so the browser may have been shut down in
  // between.
  if (!request || !request->targetPath || IsGone()) return;
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> found;
  if (!workspace || FAILED(workspace->FindTarget(request->targetPath, found.Out())) || !found) return;
  InterfacePtr<IQX_Target> target;
  if (FAILED(found->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target) return;
  // Slot 6 of a target gives its IDE object.
  InterfacePtr<IQX_ServiceContainer> object;
  if (FAILED(target->GetServices(object.Out())) || !object) return;
  // Reached only once the target has given its IDE object, so a failed lookup leaves the target
  // unprepared. It also precedes the application change below.
  workspace->PrepareTarget(target.Get());
  InterfacePtr<IUnknown> context;
  // The context is optional: on failure the pointer is reset and the application change receives
  // null.
  if (FAILED(object->QueryInterface(IID_IQX_IdeContext, reinterpret_cast<void**>(context.Out())))) context.Reset();
  auto painter = qxlib::QueryServiceAs<IPL_PainterService>(Services(), qxlib::kPainterService);
  // The function is itself tested as a pointer. Without it or the painter service the target stays
  // prepared and the application is not changed.
  if (painter && PL_UtilChangeApplication) {
    PL_UtilChangeApplication(painter->GetContext(), request->applicationLibrary, request->applicationName,
                             kApplicationKind, kCheckOpen, nullptr, 0, context.Get());
  }
}
