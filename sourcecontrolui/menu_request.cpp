// menu_request.cpp - the preparation and hand-over every source-control menu shares.
#include "sourcecontrolui/menu_request.h"

#include "framework/items/item_interfaces.h"
#include "framework/items/provider_item.h"
#include "framework/menus/source_control_engine.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"

namespace SourceControlNS {
namespace {

// Prepares a source-control menu and delivers it. The constructor resolves the provider item
// behind the given object, then the IDE context and the engine's helper; an item of another
// implementation leaves the request without services. Entries gather in a private list that m_menu
// writes to, and HandOver passes them to the caller's list only after checking that all were made.
CUB_ProviderItem* ProviderItemOf(IUnknown* item) {
  InterfacePtr<IUB_ProviderItem> provider;
  if (!item || FAILED(item->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(provider.Out()))))
    return nullptr;
  // Borrowed: the caller holds the item for the whole request.
  return dynamic_cast<CUB_ProviderItem*>(provider.Get());
}

}  // namespace

MenuRequest::MenuRequest(IUnknown* item)
    : m_given(item), m_item(ProviderItemOf(item)), m_menu(Services(), Url(), m_list.Get()) {
  m_context = qxlib::IdeContextOf(Services());
  m_helper = qxlib::EngineObjectIn<IHelper>(m_context ? m_context->engineModule : nullptr,
                                            qxlib::EngineObjectType::kHelper);
}

// This and the next three accessors answer null when the object given was no provider item.
IQX_ServiceContainer* MenuRequest::Services() const { return m_item ? m_item->Services() : nullptr; }
IStringObject* MenuRequest::Url() const { return m_item ? m_item->UrlObject() : nullptr; }
IStringObject* MenuRequest::Label() const { return m_item ? m_item->LabelObject() : nullptr; }
IStringObject* MenuRequest::TypeText() const { return m_item ? m_item->TypeObject() : nullptr; }

std::u16string MenuRequest::Path() const {
  const qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(Url());
  LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
  // The text is copied into the returned string while the parsed URL still exists.
  return path ? path : u"";
}

bool MenuRequest::TypeIs(std::u16string_view type) const {
  StringObjectPtr value;
  return qxlib::ItemUtilities::GetItemProperty(m_given, StringObjectPtr(u"Type"), value) && value &&
         text::EqualNoCase(text::View(value.GetText()), type);
}

bool MenuRequest::Passes(HelperTest test) const {
  // Without a helper every gated entry disappears from the menu instead of the whole menu failing.
  if (!m_helper) return false;
  IUnknown* services = Services();
  switch (test) {
    case HelperTest::kInWorkspace: return m_helper->IsItemInWorkspace(services, m_given) != 0;
    case HelperTest::kGitDiff: return m_helper->CanShowGitDiff(services, m_given) != 0;
    case HelperTest::kGitLog: return m_helper->CanShowGitLog(services, m_given) != 0;
    case HelperTest::kSvnDiff: return m_helper->CanShowSvnDiff(services, m_given) != 0;
    case HelperTest::kSvnLog: return m_helper->CanShowSvnLog(services, m_given) != 0;
  }
  return false;
}

void MenuRequest::SeparateLast() { m_menu.Separator(); }

void MenuRequest::AppendServiceCommands(LPCWSTR kind) {
  // Once an entry has failed, HandOver will refuse the list, so no further commands are collected.
  if (m_item && m_list && m_menu.Ok()) m_item->AppendServiceCommands(m_list.Get(), kind);
}

HRESULT MenuRequest::HandOver(IUnknown* commands) {
  // All refusals come before the first Append, so a failure leaves the caller's list as it was.
  if (!m_list || !m_menu.Ok()) return E_FAIL;
  InterfacePtr<ICollectionObject> target;
  if (!commands ||
      FAILED(commands->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(target.Out()))) || !target)
    return E_POINTER;
  InterfacePtr<IEnumObjects> entries;
  HRESULT result = m_list.Op13(entries.Out());
  // Op16 runs whether or not Op13 succeeded; the result is examined only afterwards.
  m_list.Op16();
  if (FAILED(result) || !entries) return FAILED(result) ? result : E_POINTER;
  for (;;) {
    IUnknown* next = nullptr;
    if (entries->Next(1, &next, nullptr) != S_OK || !next) break;
    target->Append(next);
    // Next gives out a counted reference, which this loop must release once the target has been
    // offered the entry.
    next->Release();
  }
  return result;
}

}  // namespace SourceControlNS
