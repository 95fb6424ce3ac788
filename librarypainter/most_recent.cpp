// most_recent.cpp - Most Recent Object: the object at the head of the IDE's list of recent objects, brought
// into view in the view's browser.
#include <ide_settings.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "framework/url/item_url.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "providers/workspace_items.h"

namespace {

constexpr DWORD kFullIde = 0x31;
constexpr DWORD kProjectMode = 0x08;
constexpr DWORD kSettingsAccess = 0xF003F;
constexpr char16_t kRecentObjects[] = u"MRUList";

std::u16string TextOf(IStringObject* text) {
  LPCWSTR value = nullptr;
  if (!text || FAILED(text->GetBuffer(&value)) || !value) return {};
  return value;
}

// The description of the most recent object: the value its list's first element names; empty when any step fails.
std::u16string MostRecentDescription(IQX_ServiceContainer* host, DWORD flags) {
  const IID& id = (flags & kFullIde) ? IID_IQX_IdeSettings
                  : (flags & kProjectMode) ? IID_IQX_ProjectSettings
                                           : IID_IQX_EditionSettings;
  InterfacePtr<IQX_SettingsKey> key;
  {
    auto settings = qxlib::QueryServiceAs<IQX_SettingsService>(host, id);
    if (!settings || FAILED(settings->OpenKey(kRecentObjects, kSettingsAccess, key.Out())) || !key) return {};
  }
  InterfacePtr<IQX_SettingsValue> list;
  InterfacePtr<IStringObject> first;
  if (FAILED(key->GetValue(kRecentObjects, list.Out())) || !list || list->GetElements(0, 1, first.Out()) != S_OK)
    return {};
  InterfacePtr<IQX_SettingsValue> value;
  InterfacePtr<IStringObject> description;
  std::u16string name = TextOf(first.Get());
  if (name.empty() || FAILED(key->GetValue(name.c_str(), value.Out())) || !value ||
      FAILED(value->GetText(description.Out())))
    return {};
  return TextOf(description.Get());
}

// A target with a library list holds the object in one of its libraries; any other keeps it as a file.
bool HasLibraryList(IQX_Target* target) {
  InterfacePtr<IQX_Target> settings = qxlib::AsSettingsTarget(target);
  LONG offered = 0;
  return settings && SUCCEEDED(settings->GetLibraryListFlag(&offered)) && offered;
}

}  // namespace

void CPL_View::OnMostRecentObject() {
  if (!IsActive() || !m_browser) return;
  IdeContext* ide = SysGetContext();
  const DWORD flags = ide ? ide->ContextFlags : 0;
  const bool full = (flags & kFullIde) != 0;
  qxlib::ItemUrl stored = qxlib::ItemUrl::Parse(MostRecentDescription(m_host.Get(), flags).c_str());
  if (!stored.IsValid()) return;
  std::u16string entry, kind, path, target;
  auto read = [&stored](LPCWSTR name, std::u16string& out) {
    LPCWSTR value = stored.GetText(name);
    if (value) out = value;
    return value != nullptr;
  };
  if (!read(u"entry", entry) || !read(qxlib::kUrlService, kind) || !read(qxlib::kUrlPath, path) ||
      (full && !read(qxlib::kUrlTarget, target)))
    return;

  qxlib::ItemUrl browse = qxlib::ItemUrl::Create();
  browse.Set(qxlib::kUrlService, u"file");
  browse.Set(qxlib::kUrlType, kind.c_str());
  if (full) browse.Set(qxlib::kUrlTarget, target.c_str());
  bool targetOnly = false;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_Target> found;
  if (workspace && full && SUCCEEDED(workspace->FindTarget(target.c_str(), found.Out())) && found &&
      !HasLibraryList(found.Get()))
    targetOnly = true;
  browse.Set(qxlib::kUrlPath, targetOnly ? target.c_str() : path.c_str());
  browse.Set(qxlib::kUrlObject, targetOnly ? path.c_str() : entry.c_str());
  InterfacePtr<IStringObject> url;
  if (FAILED(browse.Format(url.Out())) || !url) return;

  std::u16string browserType;
  qxlib::ReadItemText(m_browser.Get(), u"BrowserType", browserType);
  if (browserType == u"Tree") {
    m_browser->SelectWorkspaceObject(url.Get(), targetOnly ? 1 : 0);
    return;
  }
  if (browserType != u"List") return;
  // The list opens what holds the object, then selects the object there. A file not named as a library is
  // not opened as one: the list's saved state would reload it as what its name makes it.
  if (!targetOnly && CUB_PathObject().Classify(StringObjectPtr(path.c_str())) != kPathLibrary) return;
  InterfacePtr<IUB_ProviderItem> container;
  HRESULT made = targetOnly ? FP_CreateTargetItem(m_host.Get(), url.Get(), -1, 0, IID_IUB_ProviderItem,
                                                  reinterpret_cast<void**>(container.Out()))
                            : UB_CreateLibraryItem(m_host.Get(), url.Get(), 1, IID_IUB_ProviderItem,
                                                   reinterpret_cast<void**>(container.Out()));
  if (FAILED(made) || !container) return;
  m_browser->OpenRoot(container.Get());
  if (targetOnly) {
    browse.Set(qxlib::kUrlType, u"file");
    if (path.empty())
      browse.Remove(qxlib::kUrlPath);
    else
      browse.Set(qxlib::kUrlPath, path.c_str());
  } else {
    browse.Set(qxlib::kUrlService, u"qxl");
    // Forms and reports of the other editions are the windows and Gridlets the items are.
    if (!full && text::EqualNoCase(kind, u"form")) browse.Set(qxlib::kUrlType, qxlib::PainterString(30437).c_str());
    if (!full && text::EqualNoCase(kind, u"report")) browse.Set(qxlib::kUrlType, qxlib::PainterString(30445).c_str());
  }
  InterfacePtr<IStringObject> objectUrl;
  if (SUCCEEDED(browse.Format(objectUrl.Out())) && objectUrl) m_browser->SelectURL(objectUrl.Get(), 0);
}
