// tree_events.cpp - the events the tree browser obeys: rebuilds and refreshes, questions about what it
// shows, the workspace's current target and workspace node, and the deferred target switch.
#include <qxsys190/context.h>

#include "framework/browser/painter_service.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/tree/tree_engine.h"
#include "framework/framework_texts.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

// Only this much of a changed file's path is looked at.
constexpr size_t kChangedPathLength = 1024;

LONG* OutWord(LPARAM argument) { return reinterpret_cast<LONG*>(argument); }

bool IsReadOnlyOrMissing(IStringObject* path) {
  std::u16string text(text::View(StringObjectPtr::Share(path).GetText()).substr(0, kChangedPathLength));
  return (GetFileAttributesW(text.c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

void CUB_TreeBrowser::RebuildKeepingScroll() {
  BOOL keep = KeepScroll();
  SetKeepScroll(TRUE);
  Rebuild(0, nullptr);
  SetKeepScroll(keep);
}

HRESULT CUB_TreeBrowser::OnNotify(LONG event, LPARAM first, LPARAM second) {
  // A browser whose window went away may still be called by those that hold it (the source-control
  // engine keeps the first tree it was given); it answers them without doing anything.
  if (IsGone()) return S_FALSE;
  InterfacePtr<IUB_Browser> keepAlive(static_cast<IUB_Browser*>(this));
  StringObjectPtr rootUrl;
  if (CUB_TreeBrowserItem* root = RootTreeRecord()) root->GetItemProperty(u"URL", rootUrl);
  auto workspace = [this] { return qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace); };

  switch (event) {
    case qxlib::kEventRebuildToTop: {
      Rebuild(0, nullptr);
      IdeContext* context = qxlib::IdeContextOf(Services());
      if (context && context->frameWindow) BringWindowToTop(context->frameWindow);
      break;
    }
    case qxlib::kEventFileChanged:
      if (first && IsReadOnlyOrMissing(reinterpret_cast<IStringObject*>(first))) break;
      RebuildKeepingScroll();
      break;
    case qxlib::kEventIsWorkspaceTree:
      if (!first) break;
      *OutWord(first) = rootUrl && std::u16string_view(rootUrl.GetText()).find(u".qxw") != std::u16string_view::npos &&
                                workspace()
                            ? 1
                            : 0;
      break;
    case qxlib::kEventIsTargetTree: {
      if (!first) break;
      *OutWord(first) = 0;
      qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(rootUrl.Get());
      LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
      InterfacePtr<IQX_Target> target;
      auto open = workspace();
      if (qxlib::TypeIs(parsed.Get(qxlib::kUrlType), qxlib::kTextTargets) && path && open &&
          SUCCEEDED(open->FindTarget(path, target.Out())) && target)
        *OutWord(first) = 1;
      break;
    }
    case qxlib::kEventCurrentTargetChanged: {
      MarkCurrentTarget();
      LONG system = qxlib::EngineSystemType();
      if (system == SourceControlNS::kSystemGit || system == SourceControlNS::kSystemSubversion) Refresh(1);
      break;
    }
    case qxlib::kEventRefresh:
      return Refresh(first != 0 ? 1 : 0);
    case qxlib::kEventRebuild:
      Rebuild(0, nullptr);
      break;
    case qxlib::kEventWorkspaceChanged: {
      // The workspace and project items publish themselves: the tree rebuilds when it holds the item.
      auto* item = reinterpret_cast<IUB_ProviderItem*>(first);
      LONG holds = 0;
      if (!item || FAILED(ContainsItem(item, &holds)) || !holds) break;
      IdeContext* context = qxlib::IdeContextOf(Services());
      OpenWorkspaceNode(context && (context->ContextFlags & kContextGridletProject));
      if (auto painter = qxlib::QueryServiceAs<IPL_PainterService>(Services(), qxlib::kPainterService))
        painter->ShowMostRecentInSingleViewMode();
      break;
    }
    case qxlib::kEventRootOfItem: {
      auto* request = reinterpret_cast<qxlib::RootOfItemRequest*>(first);
      LONG known = 0;
      CUB_TreeBrowserItem* root = RootTreeRecord();
      // Every browser that shows the item hears the question; the first answer stands, so that no later one
      // overwrites an item referenced for the asker.
      if (!request || request->root || !request->item || FAILED(ContainsItem(request->item, &known)) || !known ||
          !root)
        break;
      StringObjectPtr url;
      auto manager = qxlib::QueryServiceAs<IUB_ProviderManager>(Services(), IID_IUB_ProviderManager);
      if (!manager || !CUB_BrowserItem::GetItemProperty(root->Item(), u"URL", url) ||
          FAILED(manager->CreateItem(url.Get(), &request->root)))
        break;
      if (second) *OutWord(second) = 1;
      break;
    }
    case qxlib::kEventHasTargetObject: {
      auto open = workspace();
      InterfacePtr<IQX_Target> current;
      InterfacePtr<IQX_Target> target;
      if (first && open && SUCCEEDED(open->GetCurrentTargetToo(current.Out())) && current &&
          SUCCEEDED(current->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) && target)
        *OutWord(first) = 1;
      break;
    }
    case qxlib::kEventEndSuppression:
      SetOpenRequest(0);
      break;
    case qxlib::kEventSwitchTarget:
      PostSwitchTarget(reinterpret_cast<const qxlib::SwitchTargetRequest*>(first));
      break;
    default:
      break;
  }
  return S_OK;
}
