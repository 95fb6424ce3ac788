// provider_item.cpp - the item base: construction, references, interfaces, standard properties and the
// process-wide state every item shares.
#include "framework/items/provider_item.h"

#include <mutex>
#include <string_view>

#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

// {21069223-B9E2-11D1-A49D-080009DCA9DB}: the key under which the default images are known in the list.
constexpr GUID kDefaultImagesKey = {0x21069223, 0xB9E2, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};
constexpr WORD kClosedFolderIcon = 8008;
constexpr WORD kOpenFolderIcon = 8009;

std::atomic<LONG> g_liveItems{0};
std::atomic<LONG> g_defaultImages[2] = {-1, -1};

// The folder text every item hands out; a new object replaces it, so a handed-out buffer stays valid
// until the next SetFolderPath.
struct FolderText {
  std::mutex lock;
  StringObjectPtr text{u""};
};

FolderText& SharedFolderText() {
  static FolderText folder;
  return folder;
}

const BYTE* KeyBytes(const GUID& key) { return reinterpret_cast<const BYTE*>(&key); }

LONG AddIconResource(IQX_ImageListService* images, WORD id) {
  LONG index = -1;
  HICON icon = LoadIconW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(id));
  if (!icon) return -1;
  if (FAILED(images->AddIcon(icon, &index))) index = -1;
  DestroyIcon(icon);
  return index;
}

// The closed and open folder images, added once per image list and found again by their key.
void RegisterDefaultImages(IQX_ServiceContainer* services) {
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  if (!images) return;
  LONG first = -1;
  if (SUCCEEDED(images->FindKey(KeyBytes(kDefaultImagesKey), &first))) {
    g_defaultImages[0] = first;
    g_defaultImages[1] = first + 1;
    return;
  }
  first = AddIconResource(images.Get(), kClosedFolderIcon);
  g_defaultImages[0] = first;
  if (first >= 0) images->RegisterKey(KeyBytes(kDefaultImagesKey), first);
  g_defaultImages[1] = AddIconResource(images.Get(), kOpenFolderIcon);
}

std::u16string_view NameOf(IStringObject* name) {
  LPCWSTR text = nullptr;
  if (!name || FAILED(name->GetBuffer(&text))) return {};
  return text::View(text);
}

// The blank every item's label, type and version start as, made once: items are made by the thousand, and
// string objects do not change. Never freed, since the string service may be gone when the process ends.
const StringObjectPtr& Blank() {
  static const StringObjectPtr* const blank = new StringObjectPtr(u" ");
  return *blank;
}

}  // namespace

CUB_ProviderItem::CUB_ProviderItem(IQX_ServiceContainer* services, IStringObject* url)
    : m_services(services),
      m_url(StringObjectPtr::Share(url)),
      m_label(Blank()),
      m_type(Blank()),
      m_version(Blank()) {
  if (g_liveItems.fetch_add(1) + 1 == 1) RegisterDefaultImages(m_services.Get());
}

CUB_ProviderItem::~CUB_ProviderItem() {
  m_services.Reset();
  g_liveItems.fetch_sub(1);
  // The string fields go after this body, last declared first: plug-in URL, version, ..., label, URL.
}

const StringObjectPtr& CUB_ProviderItem::BlankText() { return Blank(); }

LONG CUB_ProviderItem::LiveItemCount() { return g_liveItems.load(); }

bool CUB_ProviderItem::GetUrlKeyPieces(UrlKeyPieces&) const { return false; }

LONG CUB_ProviderItem::DefaultImageIndex(int which) {
  return which == 0 || which == 1 ? g_defaultImages[which].load() : -1;
}

HRESULT CUB_ProviderItem::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IUB_ProviderItem))
    *out = static_cast<IUB_ProviderItem*>(this);
  else if (IsEqualIID(riid, IID_IQX_PropertySet))
    *out = static_cast<IQX_PropertySet*>(this);
  else if (IsEqualIID(riid, IID_IQxFolderQuilletExt))
    *out = static_cast<IQxFolderQuilletExt*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CUB_ProviderItem::GetChildren(IEnumObjects** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

HRESULT CUB_ProviderItem::GetCommands(IEnumObjects** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

HRESULT CUB_ProviderItem::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  *flag = m_hasChildren;
  return S_OK;
}

HRESULT CUB_ProviderItem::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  return GetPropertyNamed(name, NameOf(name), value);
}

HRESULT CUB_ProviderItem::GetPropertyNamed(IStringObject* name, std::u16string_view wanted, IStringObject** value) {
  static constexpr NamedTextField<CUB_ProviderItem> kFields[] = {{u"URL", &CUB_ProviderItem::m_url},
                 {u"Type", &CUB_ProviderItem::m_type},
                 {u"Label", &CUB_ProviderItem::m_label},
                 {u"Paste", &CUB_ProviderItem::m_label},
                 {u"Size", &CUB_ProviderItem::m_size},
                 {u"Modification Date", &CUB_ProviderItem::m_modificationDate},
                 {u"Attributes", &CUB_ProviderItem::m_attributes},
                 {u"Version", &CUB_ProviderItem::m_version},
                 {u"PluginURL", &CUB_ProviderItem::m_pluginUrl}};
  if (const StringObjectPtr* field = FieldNamed(*this, kFields, wanted)) {
    if (!*field) return E_FAIL;
    field->Get()->AddRef();
    *value = field->Get();
    return S_OK;
  }
  // Other names may be numbers; asked through the slot so that a derived item's answer counts.
  LONG number = 0;
  if (FAILED(static_cast<IQX_PropertySet*>(this)->GetLongProperty(name, &number))) return E_FAIL;
  WCHAR decimal[16];
  wsprintfW(decimal, u"%d", number);
  StringObjectPtr text(decimal);
  if (!text) return E_FAIL;
  text.Get()->AddRef();
  *value = text.Get();
  return S_OK;
}

HRESULT CUB_ProviderItem::GetLongProperty(IStringObject* name, LONG* value) {
  if (!value) return E_POINTER;
  std::u16string_view wanted = NameOf(name);
  static constexpr struct {
    std::u16string_view name;
    LONG CUB_ProviderItem::*field;
  } kImages[] = {{u"ImageIndex", &CUB_ProviderItem::m_imageIndex},
                 {u"SelectedImageIndex", &CUB_ProviderItem::m_selectedImageIndex},
                 {u"ExpandedImageIndex", &CUB_ProviderItem::m_expandedImageIndex},
                 {u"StateImageIndex", &CUB_ProviderItem::m_stateImageIndex}};
  for (const auto& entry : kImages) {
    if (entry.name != wanted) continue;
    const LONG field = this->*entry.field;
    if (field == -1) return E_FAIL;
    *value = field;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CUB_ProviderItem::SetProperty(IStringObject*, IStringObject*) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::Reserved5(void*) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::Reserved6(void*) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::SetLongProperty(IStringObject*, LONG) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::Reserved9(void*, void*) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::Reserved10(void*, void*) { return E_NOTIMPL; }
HRESULT CUB_ProviderItem::OnIdle() { return E_NOTIMPL; }

HRESULT CUB_ProviderItem::SetFlag(BYTE flag) {
  m_folderFlag = flag;
  return S_OK;
}

HRESULT CUB_ProviderItem::GetFlag(BYTE* flag) {
  if (!flag) return E_POINTER;
  *flag = m_folderFlag;
  return S_OK;
}

HRESULT CUB_ProviderItem::GetFolderPath(LPCWSTR* text) {
  if (!text) return E_POINTER;
  FolderText& folder = SharedFolderText();
  std::lock_guard guard(folder.lock);
  *text = folder.text.GetText();
  return S_OK;
}

HRESULT CUB_ProviderItem::SetFolderPath(LPCWSTR text) {
  FolderText& folder = SharedFolderText();
  StringObjectPtr copy(text ? text : u"");
  std::lock_guard guard(folder.lock);
  folder.text = copy;
  return S_OK;
}
