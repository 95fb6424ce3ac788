// class_items.cpp - the member leaves with their images, paste texts and commands, the folders that hang one
// leaf or one category item below a category, the "Browse Categories" folder, and the item creators.
#include "objectbrowser/class_items.h"

#include <ide_services.h>
#include <win/text.h>

#include <cstdlib>

#include "framework/framework_texts.h"
#include "framework/items/item_interfaces.h"
#include "framework/module_instance.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"
#include "objectbrowser/browser_helpers.h"
#include "objectbrowser/class_item_support.h"
#include "providers/actions.h"
#include "providers/provider_support.h"

namespace qxlib::classitems {

// Makes the items that appear below a category: member leaves, folders that build their children
// on request, and the creators that start from a URL. An item's URL carries much of its state:
// constructors parse it for label, type or browse letter, and a folder that changes it for a child
// edits a parsed copy and writes that back as text. The leaves share one image strip, added to the
// browsers' list by the first live leaf. A leaf's image position, settled in its constructor,
// later steers what PasteText answers.
std::u16string UrlPart(const ItemUrl& url, LPCWSTR name, size_t capacity) {
  return CutText(text::View(url.GetText(name)), capacity);
}

// Other characters become a question mark instead of being dropped, so that atol stops there: the
// digits 12, an accented letter and a 3 give 12, not 123.
LONG NumberOf(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return std::atol(narrow.c_str());
}

// Answers -1 when the service, the bitmap or the adding fails. The bitmap stays owned here and is
// deleted whether or not the list took it.
LONG AddImageStrip(IQX_ServiceContainer* services, WORD bitmapId, COLORREF mask) {
  InterfacePtr<IQX_ImageListService> images = QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  if (!images) return -1;
  HBITMAP bitmap = LoadBitmapW(ModuleInstance(), MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return -1;
  LONG base = -1;
  if (FAILED(images->AddBitmap(bitmap, 0, 0, mask, &base))) base = -1;
  DeleteObject(bitmap);
  return base;
}

// One action that cannot be made gives up the whole list, so a caller gets all its commands or
// none.
HRESULT HandOutActions(IQX_ServiceContainer* services, IStringObject* url,
                       std::initializer_list<std::pair<UINT, LONG>> actions, IEnumObjects** out) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  for (const auto& [label, command] : actions) {
    InterfacePtr<IUnknown> action;
    if (FAILED(LP_CreatePainterAction(services, url, label, command, IID_IQX_Action,
                                      reinterpret_cast<void**>(action.Out()))) ||
        !action)
      return E_FAIL;
    list.Append(action.Get());
  }
  return HandOutEnumerator(list, out);
}

StringObjectPtr FormatUrl(const ItemUrl& url) {
  StringObjectPtr text;
  if (FAILED(url.Format(text.Out()))) text.Reset();
  return text;
}

}  // namespace qxlib::classitems

namespace cbr = qxlib::classitems;

namespace {

constexpr WORD kMemberImageStrip = 8169;
constexpr COLORREF kMemberImagesMask = 0xFF00FF;
constexpr UINT kPropertiesText = 30371, kBrowseCategoriesText = 30609;

// Counts the live leaves; the step from 0 to 1 loads the strip, and after the last leaf is gone
// the next one loads it anew.
LONG g_textItems = 0;
// -1 means no strip, and leaves then keep the image index of their base class.
LONG g_memberImageBase = -1;

// Positions in the strip of member images.
enum MemberImagePosition : int {
  // The scripted function and event must stay three places before their plain forms, since the
  // CBR_TextItem constructor subtracts 3: function 3 becomes 0, event 4 becomes 1.
  kLeafFunctionScripted = 0,
  kLeafEventScripted = 1,
  kLeafDefault = 2,
  kLeafFunction = 3,
  kLeafEvent = 4,
  kLeafProperty = 5,
  kLeafInstanceVariable = 6,
  kLeafSharedVariable = 7,
  kLeafGlobalVariable = 8,
  kLeafExternalFunction = 9,
};

bool MemberKindIs(const StringObjectPtr& kind, std::u16string_view letter) {
  return text::EqualNoCase(text::View(kind.GetText()), letter);
}

// The letters do not follow the names: v is the shared variable, while s takes the default image,
// as does an unlisted letter such as d.
int ImageOfMemberKind(const StringObjectPtr& kind) {
  const struct {
    std::u16string_view letter;
    int image;
  } kImages[] = {{u"e", kLeafEvent},          {u"f", kLeafFunction},        {u"s", kLeafDefault},
                 {u"p", kLeafProperty},       {u"g", kLeafGlobalVariable},  {u"i", kLeafInstanceVariable},
                 {u"v", kLeafSharedVariable}, {u"x", kLeafExternalFunction}};
  for (const auto& entry : kImages)
    if (MemberKindIs(kind, entry.letter)) return entry.image;
  return kLeafDefault;
}

// The prototype of an event or function label: what precedes its return clause without the blanks before it.
// The clause is sought after the argument list's ")", so that an argument named "returns..." is not taken for
// it, and the blanks are dropped whatever the type is called.
std::u16string PasteablePrototype(std::u16string_view label) {
  size_t from = 0;
  // In "of_get(string a, long returns_n) returns long" a search from the start would stop at "
  // returns_n"; starting at the ")" it finds the real clause and leaves "of_get(string a, long
  // returns_n)".
  if (size_t open = label.find(u'('); open != std::u16string_view::npos) {
    size_t close = label.find(u')', open);
    // An argument list without its end puts the search at the end of the label, so nothing is
    // found and the label is kept whole.
    from = close == std::u16string_view::npos ? label.size() : close;
  }
  size_t returns = label.find(u" returns", from);
  if (returns == std::u16string_view::npos) return std::u16string(label);
  std::u16string_view prototype = label.substr(0, returns);
  while (!prototype.empty() && prototype.back() == u' ') prototype.remove_suffix(1);
  return std::u16string(prototype);
}

template <typename Item>
HRESULT CreateClassItem(IQX_ServiceContainer* services, IStringObject* url, IUB_ProviderItem** out) {
  return qxlib::CreateAndQuery<Item>(IID_IUB_ProviderItem, reinterpret_cast<void**>(out), services, url);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Member leaves.

CBR_TextItem::CBR_TextItem(IQX_ServiceContainer* services, IStringObject* url, IStringObject* memberKind)
    : CBR_ObjectItem(services, url), m_context(SysGetContext()), m_memberKind(StringObjectPtr::Share(memberKind)) {
  m_hasChildren = 1;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(m_url.Get());
  if (StringObjectPtr label = parsed.Get(qxlib::kUrlText)) m_label = label;
  m_type.Assign(u"TextItem");
  if (++g_textItems == 1)
    g_memberImageBase = cbr::AddImageStrip(m_services.Get(), kMemberImageStrip, kMemberImagesMask);
  m_memberImage = ImageOfMemberKind(m_memberKind);
  if (m_memberImage == kLeafEvent || m_memberImage == kLeafFunction) {
    // A ScriptType of 1 selects the scripted picture. PasteText lists both forms together, so the
    // shift changes the picture but not the pasted text.
    LPCWSTR script = parsed.GetText(u"ScriptType");
    if (script && text::View(script) == u"1") m_memberImage -= 3;
  }
  if (g_memberImageBase >= 0) m_imageIndex = g_memberImageBase + m_memberImage;
}

CBR_TextItem::~CBR_TextItem() { --g_textItems; }

LONG CBR_TextItem::LiveCount() { return g_textItems; }

// Events and functions can be edited and have properties, external functions have properties only,
// and other kinds answer E_FAIL with out cleared.
HRESULT CBR_TextItem::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (MemberKindIs(m_memberKind, u"e") || MemberKindIs(m_memberKind, u"f"))
    return cbr::HandOutActions(m_services.Get(), m_url.Get(),
                               {{cbr::kEditLabel, cbr::kEditCommand}, {cbr::kPropertiesLabel, cbr::kPropertiesCommand}},
                               out);
  if (MemberKindIs(m_memberKind, u"x"))
    return cbr::HandOutActions(m_services.Get(), m_url.Get(), {{cbr::kPropertiesLabel, cbr::kPropertiesCommand}}, out);
  return E_FAIL;
}

std::u16string CBR_TextItem::PasteText() const {
  std::u16string_view label = text::View(m_label.GetText());
  switch (m_memberImage) {
    case kLeafProperty:
    case kLeafInstanceVariable:
    case kLeafSharedVariable:
    case kLeafGlobalVariable: {
      // The name is what follows the last blank: "integer ii_count" pastes as "ii_count".
      size_t blank = label.rfind(u' ');
      return std::u16string(blank == std::u16string_view::npos ? label : label.substr(blank + 1));
    }
    case kLeafFunctionScripted:
    case kLeafEventScripted:
    case kLeafFunction:
    case kLeafEvent:
    case kLeafExternalFunction: {
      std::u16string prototype = PasteablePrototype(cbr::CutText(label, cbr::kNameCapacity));
      LPWSTR formatted = nullptr;
      ShrPool* pool = m_context ? m_context->pool : nullptr;
      if (FAILED(PL_FormatArgumentList(pool, prototype.c_str(), &formatted)) || !formatted) return prototype;
      // Copied first, because the formatted text goes back to the pool on the next line.
      std::u16string paste = formatted;
      ShrHeapFree(pool, formatted);
      return paste;
    }
    default:
      break;
  }
  // Kinds with the default image arrive here, and all but d paste their whole label.
  if (!MemberKindIs(m_memberKind, u"d")) return std::u16string(label);
  // A structure field "name (type)": the name, behind the structure's name in a comment.
  const std::u16string subitem = cbr::UrlPart(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlSubitem);
  std::u16string_view name = label;
  // Drops the bracket and the blank before it: in "street (string)" the bracket is at 7, so the
  // first 6 characters stay. A bracket at 0 would wrap the subtraction, so it gives an empty name
  // instead.
  if (size_t open = label.rfind(u'('); open != std::u16string_view::npos) name = label.substr(0, open ? open - 1 : 0);
  return cbr::CutText(u"/* " + subitem + u" */." + std::u16string(name), cbr::kNameCapacity);
}

// Only the exact name Paste is answered here; any other name, or none, goes to the base class.
HRESULT CBR_TextItem::GetProperty(IStringObject* name, IStringObject** value) {
  LPCWSTR wanted = nullptr;
  if (!name || FAILED(name->GetBuffer(&wanted)) || text::View(wanted) != u"Paste")
    return CBR_ObjectItem::GetProperty(name, value);
  if (!value) return E_POINTER;
  *value = nullptr;
  std::u16string paste;
  // Building the text can throw; running out of memory is turned into a result code so that the
  // exception does not leave an interface method.
  try {
    paste = PasteText();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return ShrStringCreate(paste.c_str(), value);
}

// ---------------------------------------------------------------------------------------------------------
// Folders.

CBR_PropertiesExpansion::CBR_PropertiesExpansion(IQX_ServiceContainer* services, IStringObject* url,
                                                 IStringObject* text)
    : CBR_ExpansionItem(services, url), m_text(StringObjectPtr::Share(text)) {
  StringObjectPtr properties = qxlib::LoadText(kPropertiesText, cbr::kFolderLabelCapacity);
  m_label = properties;
  m_type = properties;
  // The kind is saved here because GetChildren takes the browse part out of the leaf's URL, and
  // the leaf gets it as an argument.
  m_memberKind = qxlib::ItemUrl::Parse(m_url.Get()).Get(qxlib::kUrlBrowse);
  m_hasChildren = 1;
}

HRESULT CBR_PropertiesExpansion::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  url.Remove(qxlib::kUrlBrowse);
  url.Remove(qxlib::kUrlText);
  // The text given to the folder becomes the leaf's label, which its constructor reads from this
  // part.
  if (FAILED(url.Set(qxlib::kUrlText, m_text.Get()))) return E_FAIL;
  StringObjectPtr leafUrl = cbr::FormatUrl(url);
  if (!leafUrl) return E_FAIL;
  cbr::AppendChild<CBR_TextItem>(list, m_services.Get(), leafUrl.Get(), m_memberKind.Get());
  return qxlib::HandOutEnumerator(list, out);
}

CBR_WrapperItem::CBR_WrapperItem(IQX_ServiceContainer* services, IStringObject* url, LPCWSTR type)
    : CBR_ExpansionItem(services, url) {
  m_type.Assign(type);
  m_label.Assign(type);
  m_hasChildren = 1;
}

HRESULT CBR_WrapperItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  cbr::AppendChild<CBR_CategoryItem>(list, m_services.Get(), m_url.Get());
  return qxlib::HandOutEnumerator(list, out);
}

// ---------------------------------------------------------------------------------------------------------
// "Browse Categories".

CBR_CategoryExpansion::CBR_CategoryExpansion(IQX_ServiceContainer* services, IStringObject* url)
    : CBR_ExpansionItem(services, url) {
  StringObjectPtr label = qxlib::LoadText(kBrowseCategoriesText, cbr::kFolderLabelCapacity);
  m_label = label;
  m_type = label;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string_view browse = text::View(parsed.GetText(qxlib::kUrlBrowse));
  const std::u16string_view type = text::View(parsed.GetText(qxlib::kUrlType));
  // Categories per browse letter, one character for each child. This table is tried first, and the
  // type text counts only when no letter matched.
  const struct {
    std::u16string_view browse;
    const char16_t* categories;
  } kByLetter[] = {{u"b", u"pe"}, {u"d", u"p"}, {u"w", u"p"}};
  // kind is a string resource: the URL's type is compared with the loaded text, not with a number.
  const struct {
    UINT kind;
    const char16_t* categories;
  } kByKind[] = {{30433, u"pefs"},  {30445, u"pc"},    {30441, u"fs"},    {30455, u"pef"}, {30443, u"p"},
                 {30437, u"pefsc"}, {30439, u"pefsc"}, {30435, u"pefsc"}, {30601, u"pe"}};
  for (const auto& entry : kByLetter)
    if (!m_categories && text::EqualNoCase(browse, entry.browse)) m_categories = entry.categories;
  // The test for an empty type keeps an absent one from matching a label that loads as empty.
  for (const auto& entry : kByKind)
    if (!m_categories && !type.empty() &&
        text::EqualNoCase(type, qxlib::LoadTextString(entry.kind, cbr::kResourceLabelCapacity)))
      m_categories = entry.categories;
  m_hasChildren = m_categories ? 1 : 0;
}

HRESULT CBR_CategoryExpansion::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_categories) return E_FAIL;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  // One child per letter in table order: "pefs" gives p, e, f and s. Each pass overwrites the
  // browse part of the same URL, and a letter that fails is left out.
  for (const char16_t* letter = m_categories; *letter; ++letter) {
    const char16_t browse[2] = {*letter, 0};
    if (FAILED(url.Replace(qxlib::kUrlBrowse, browse))) continue;
    if (StringObjectPtr categoryUrl = cbr::FormatUrl(url))
      cbr::AppendChild<CBR_CategoryItem>(list, m_services.Get(), categoryUrl.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

// ---------------------------------------------------------------------------------------------------------
// Creators.

HRESULT CBR_CreateTextItem(IQX_ServiceContainer* services, IStringObject* url, IUB_ProviderItem** out) {
  StringObjectPtr noKind(u"");
  return qxlib::CreateAndQuery<CBR_TextItem>(IID_IUB_ProviderItem, reinterpret_cast<void**>(out), services, url,
                                             noKind.Get());
}

HRESULT CBR_CreateCategoryItem(IQX_ServiceContainer* services, IStringObject* url, IUB_ProviderItem** out) {
  return CreateClassItem<CBR_CategoryItem>(services, url, out);
}

// A URL that matches neither table still gives a folder, only one without children.
HRESULT CBR_CreateCategoryExpansion(IQX_ServiceContainer* services, IStringObject* url, IUB_ProviderItem** out) {
  return CreateClassItem<CBR_CategoryExpansion>(services, url, out);
}
