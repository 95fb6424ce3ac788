// subscriber_item.cpp - what the workspace, target and Gridlet project items share: their subscription to
// the IDE's event service, the questions they ask the browsers, their labels and file facts.
#include <qxsys190/ide_messages.h>

#include <atomic>

#include "framework/browser/browser_interface.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "providers/file_facts.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"

namespace qxlib {

// What the event service holds for an item: it hands events on while the item lives, and is cut loose by the
// item's destructor.
class ItemSubscription final : public IQX_Subscriber {
 public:
  // The owner is not counted. A counted reference would keep the item alive for as long as it is
  // subscribed, and its destructor, which ends the subscription, would never run.
  explicit ItemSubscription(IQX_Subscriber* owner) : m_owner(owner) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IQX_Subscriber)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IQX_Subscriber*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return m_references.fetch_add(1) + 1; }
  ULONG Release() override {
    ULONG left = m_references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override {
    // The local copy is needed because the event may lead to Cut, which clears the member; AddRef
    // and Release must still reach the same owner. After the Release no member is touched.
    IQX_Subscriber* owner = m_owner;
    if (!owner) return S_OK;
    // The owner may be let go while it handles the event (a clearing browser releases its items).
    owner->AddRef();
    owner->OnNotify(event, first, second);
    owner->Release();
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
  // From here on events are answered with S_OK and go nowhere, even if someone still holds the
  // subscription.
  void Cut() { m_owner = nullptr; }

 private:
  // Private, so that the object can end only through Release.
  ~ItemSubscription() = default;
  std::atomic<ULONG> m_references{1};
  IQX_Subscriber* m_owner;
};

}  // namespace qxlib

namespace {

// The events whose second argument is the word that says they were handled (or refused).
bool CarriesHandledWord(LONG event) { return event == qxlib::kIdeFileChangeAhead || event == qxlib::kIdeNewLibrary; }

}  // namespace

CFP_SubscriberItem::CFP_SubscriberItem(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ObjectItem(services, url) {}

// Without this the subscription would keep a pointer to an item that no longer exists.
CFP_SubscriberItem::~CFP_SubscriberItem() { Unsubscribe(); }

HRESULT CFP_SubscriberItem::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsSameIid(riid, IID_IQX_Subscriber)) {
    AddRef();
    *out = static_cast<IQX_Subscriber*>(this);
    return S_OK;
  }
  return CUB_ObjectItem::QueryInterface(riid, out);
}

// A second call does nothing while a subscription stands. On any failure both members are null
// again, so a later call can try anew.
void CFP_SubscriberItem::Subscribe() {
  if (m_subscription) return;
  m_events = qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_IdeEventSource);
  if (!m_events) return;
  // The count starts at 1, and that reference is the item's own; Unsubscribe gives it back.
  m_subscription = new (std::nothrow) qxlib::ItemSubscription(static_cast<IQX_Subscriber*>(this));
  if (!m_subscription || FAILED(m_events->Subscribe(m_subscription))) {
    if (m_subscription) m_subscription->Release();
    m_subscription = nullptr;
    m_events.Reset();
  }
}

void CFP_SubscriberItem::Unsubscribe() {
  if (!m_subscription) return;
  // The member is emptied first, so a nested call finds nothing to do. Then the link to the item
  // is cut, so nothing delivered during the removal reaches it, and the item's own reference goes
  // last because the service still needs the object to find it.
  qxlib::ItemSubscription* subscription = std::exchange(m_subscription, nullptr);
  subscription->Cut();
  if (m_events) m_events->Unsubscribe(subscription);
  subscription->Release();
  m_events.Reset();
}

HRESULT CFP_SubscriberItem::OnNotify(LONG event, LPARAM first, LPARAM second) {
  // A 1 in the word means that another party has already handled or refused the event, so this
  // item stays out of it.
  if (CarriesHandledWord(event) && second && *reinterpret_cast<LONG*>(second) == 1) return S_OK;
  if (event == qxlib::kIdeBrowserClearing) {
    auto* browser = reinterpret_cast<IUB_Browser*>(first);
    LONG holds = 0;
    // Only the clearing of a browser that holds this very item ends the subscription; other
    // browsers are ignored. The event does not reach OnEvent in either case.
    if (m_subscription && browser && SUCCEEDED(browser->ContainsItem(this, &holds)) && holds) Unsubscribe();
    return S_OK;
  }
  OnEvent(event, first, second);
  return S_OK;
}

void CFP_SubscriberItem::Publish(LONG event, LPARAM first, LONG* second) {
  // The service may let go of this item's last holder while it delivers.
  InterfacePtr<IQX_Publisher> events = m_events;
  // The subscription goes along as the sender. Without a subscription nothing is sent and the word
  // behind second keeps its value.
  if (events) events->Publish(m_subscription, event, first, second);
}

// Asks by event which root the item's browser shows: whoever answers writes the root into the
// request. Null when nobody does, or when the item is not subscribed.
InterfacePtr<IUB_ProviderItem> CFP_SubscriberItem::RootOfBrowser() {
  struct RootRequest {
    IUB_ProviderItem* item;
    IUB_ProviderItem* root;
  } request = {this, nullptr};
  LONG handled = 0;
  Publish(qxlib::kIdeRootOfItem, reinterpret_cast<LPARAM>(&request), &handled);
  // Adopt takes over the reference without adding one, so the answering side must hand out a
  // counted pointer.
  return InterfacePtr<IUB_ProviderItem>::Adopt(request.root);
}

// False also when no root is answered or the root has no type. Case does not matter in the
// comparison.
bool CFP_SubscriberItem::WorkspaceRooted() {
  InterfacePtr<IUB_ProviderItem> root = RootOfBrowser();
  StringObjectPtr type;
  return root && qxlib::ItemUtilities::GetItemProperty(root.Get(), StringObjectPtr(u"Type"), type) &&
         text::EqualNoCase(text::View(type.GetText()), u"workspaces");
}

void CFP_SubscriberItem::FollowRootChange() {
  // The rebuild may release the browser's reference to this item; this one keeps it alive to the
  // end of the method.
  InterfacePtr<IUB_ProviderItem> self(this);
  Publish(qxlib::kIdeRebuildRootOf, reinterpret_cast<LPARAM>(static_cast<IUB_ProviderItem*>(this)), nullptr);
  InterfacePtr<IUB_ProviderItem> root = RootOfBrowser();
  if (!root) return;
  StringObjectPtr url, label;
  // URL and label are taken over separately, and each keeps its old value when the root does not
  // supply it.
  if (qxlib::ItemUtilities::GetItemProperty(root.Get(), StringObjectPtr(u"URL"), url) && url) m_url = url;
  if (qxlib::ItemUtilities::GetItemProperty(root.Get(), StringObjectPtr(u"Label"), label) && label) m_label = label;
}

void CFP_SubscriberItem::RefuseWhenReadOnly(const std::u16string& path, UINT messageId, LPARAM refusal) {
  // Only the name shown in the message is cut to 1023 characters; the attributes are read for the
  // full path.
  const std::u16string file = path.substr(0, 1023);
  const DWORD attributes = GetFileAttributesW(qxlib::ActingPath(path).c_str());
  // A file that does not exist or can be written passes without a message, and the refusal word is
  // left untouched.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
  IdeContext* context = SysGetContext();
  SysMessageBoxRes(context, context ? context->frameWindow : nullptr, MAKEINTRESOURCEW(qxlib::kTextLibraryCaption),
                   MB_ICONEXCLAMATION, qxlib::ModuleInstance(), messageId, file.c_str());
  // The same value that OnNotify takes as settled. With a refusal of 0 the user only sees the
  // message.
  if (refusal) *reinterpret_cast<LONG*>(refusal) = 1;
}

// Sets the label and answers whether it was cut down to a bare file name. With folderListed, that
// is the part after the last backslash. Otherwise "C:\a\b.qxw" gives "b.qxw" and true, while a
// path with a closing bracket keeps its folders and loses its extension: "(none).qxw" gives
// "(none)" and false.
bool CFP_SubscriberItem::LabelFromPath(const std::u16string& path, std::u16string_view extension,
                                       bool folderListed) {
  std::u16string label = path;
  if (folderListed) {
    const size_t slash = label.rfind(u'\\');
    if (slash != std::u16string::npos) label = label.substr(slash + 1);
    m_label.Assign(label.c_str());
    return slash != std::u16string::npos;
  }
  const bool closes = label.find(u')') != std::u16string::npos;
  // Cuts four characters whatever the extension's length, so it suits a dot and three letters; the
  // size test keeps the subtraction from wrapping.
  if (!extension.empty() && closes && label.find(extension) != std::u16string::npos && label.size() >= 4)
    label.resize(label.size() - 4);
  const size_t slash = label.rfind(u'\\');
  const bool fileName = !closes && slash != std::u16string::npos;
  if (fileName) label = label.substr(slash + 1);
  m_label.Assign(label.c_str());
  return fileName;
}

void CFP_SubscriberItem::ReadFileFacts(const std::u16string& path) {
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  m_modificationDate.Assign(qxlib::ModificationDateText(path).c_str());
  m_size.Assign(qxlib::SizeText(context ? context->pool : nullptr, path).c_str());
  m_attributes.Assign(qxlib::ReadOnlyText(path).c_str());
}

// The qualified call is needed because this member hides the shared function of the same name.
// Without a painter service the answer is -1, the same as for an inactive engine.
LONG CFP_SubscriberItem::EngineStateImage() {
  InterfacePtr<IPL_PainterService> painter =
      qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
  return painter ? qxlib::EngineStateImage(m_services.Get(), painter.Get(), this) : -1;
}

// Parsed from the URL on each call, so it follows a URL replaced by FollowRootChange. Empty when
// the URL has no path.
std::u16string CFP_SubscriberItem::Path() const {
  return qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
}
