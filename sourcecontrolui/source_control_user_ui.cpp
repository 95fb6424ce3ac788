// source_control_user_ui.cpp - the engine's callbacks into the painter: menus by the item's type text, the
// painter's texts, and the release that ends the menu instances.
#include "sourcecontrolui/source_control_user_ui.h"

#include <exception>
#include <string_view>

#include "framework/items/provider_item.h"
#include "framework/module_instance.h"
#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

// Picks the source-control menu that fits an item and has it built into the caller's actions. Each
// menu callback reads the item's type text with TypeTextOf; the Git and Subversion ones pass it to
// ChooseMenu with their family, while GetPubWorkspaceMenu accepts workspaces alone. BuildChosen
// turns a missing menu into E_FAIL, and Guarded does the same for an exception. The menus are
// shared instances that last until Release destroys them.
enum class MenuFamily { kGit, kSvn };

// The item's type text, which its "Type" property answers too; empty for anything but a provider item.
std::u16string TypeTextOf(IUnknown* item) {
  InterfacePtr<IUB_ProviderItem> provider;
  if (!item || FAILED(item->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(provider.Out()))))
    return {};
  // The type object is reached through the implementing class, not the interface, so a provider
  // item of another class gives an empty text. The text is copied into the result before the local
  // pointer goes away.
  auto* base = dynamic_cast<CUB_ProviderItem*>(provider.Get());
  LPCWSTR type = nullptr;
  if (!base || !base->TypeObject() || FAILED(base->TypeObject()->GetBuffer(&type))) return {};
  return type ? type : u"";
}

constexpr std::u16string_view kObjectKinds[] = {u"Application", u"Gridlet", u"Window",   u"Project",
                                                u"User Object", u"Menu",    u"Structure", u"Function",
                                                u"Pipeline",    u"Query",   u"Proxy"};

ISourceControlMenu* ChooseMenu(const std::u16string& type, MenuFamily family) {
  const bool git = family == MenuFamily::kGit;
  auto is = [&](std::u16string_view name) { return text::EqualNoCase(type, name); };
  if (is(u"workspaces")) return git ? static_cast<ISourceControlMenu*>(CGitWorkspaceMenu::Instance())
                                    : CSvnWorkspaceMenu::Instance();
  if (is(u"Targets")) return git ? static_cast<ISourceControlMenu*>(CGitTargetMenu::Instance()) : CSvnTargetMenu::Instance();
  if (is(u"Library")) return git ? static_cast<ISourceControlMenu*>(CGitLibraryMenu::Instance()) : CSvnLibraryMenu::Instance();
  // The kinds in the table share one object menu per family. A type text that matches neither them
  // nor the three names above gives null, which BuildChosen reports as E_FAIL.
  for (std::u16string_view kind : kObjectKinds)
    if (is(kind)) return git ? static_cast<ISourceControlMenu*>(CGitObjectMenu::Instance()) : CSvnObjectMenu::Instance();
  return nullptr;
}

// Nothing thrown while a menu is built leaves the callback.
template <typename Build>
HRESULT Guarded(Build&& build) {
  try {
    return build();
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT BuildChosen(ISourceControlMenu* menu, IUnknown* item, IUnknown* actions) {
  return menu ? menu->BuildMenu(item, actions) : E_FAIL;
}

}  // namespace

HRESULT CSourceControlUserUI::GetPubWorkspaceMenu(IUnknown* item, IUnknown* actions) {
  return Guarded([&] {
    if (!item || !text::EqualNoCase(TypeTextOf(item), u"workspaces")) return E_FAIL;
    return BuildChosen(CPubWorkspaceMenu::Instance(), item, actions);
  });
}

HRESULT CSourceControlUserUI::GetGitMenu(IUnknown* item, IUnknown* actions) {
  return Guarded([&] { return item ? BuildChosen(ChooseMenu(TypeTextOf(item), MenuFamily::kGit), item, actions) : E_FAIL; });
}

HRESULT CSourceControlUserUI::GetSvnMenu(IUnknown* item, IUnknown* actions) {
  return Guarded([&] { return item ? BuildChosen(ChooseMenu(TypeTextOf(item), MenuFamily::kSvn), item, actions) : E_FAIL; });
}


LONG CSourceControlUserUI::LoadString(LPWSTR buffer, LONG size, LONG id) {
  // A size of 0 must not reach LoadStringW, which would then store a pointer to the resource in
  // the buffer instead of copying text.
  if (!buffer || size <= 0) return 0;
  return LoadStringW(qxlib::ModuleInstance(), static_cast<UINT>(id), buffer, size) > 0 ? 1 : 0;
}

void CSourceControlUserUI::Release() {
  // The object must have been created with new and must not be touched after this call. Menu
  // pointers taken earlier from the Instance functions end here too.
  DestroyMenuSingletons();
  delete this;
}

}  // namespace SourceControlNS
