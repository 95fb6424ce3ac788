// gridlet_collectors.cpp - the objects and attributes of a Gridlet in the class browser, read from a hidden
// Gridlet control made for one expansion.
#include <qxgte190.h>
#include <win/text.h>

#include <vector>

#include "framework/module_instance.h"
#include "framework/url/url_parts.h"
#include "objectbrowser/class_item_support.h"
#include "objectbrowser/class_items.h"
#include "providers/provider_support.h"

namespace cbr = qxlib::classitems;

namespace {

constexpr DWORD kGridletControlStyle = 0x46B00003;
constexpr UINT kGridletControlId = 1000;

// The Gridlet's hidden control over the URL's library and object, and the texts it answered; all of it goes
// with the scope.
class HiddenGridletControl {
 public:
  HiddenGridletControl(const qxlib::ItemUrl& url, ShrPool* pool) {
    const std::u16string object = cbr::UrlPart(url, qxlib::kUrlObject);
    LPWSTR path = ShrHeapStrDup(pool, std::u16string(text::View(url.GetText(qxlib::kUrlPath))).c_str(), 0);
    if (!path) return;
    LPCWSTR libraries[1] = {path};
    void* description = GteCreateDescription(libraries, 1, object.c_str(), 0);
    if (description)
      m_control = GteCreateControl(GTE_CONTROL_CLASS, nullptr, kGridletControlStyle, 0, 0, 0, 0, GetDesktopWindow(),
                                   kGridletControlId, qxlib::ModuleInstance(), description);
    ShrHeapFree(pool, path);
  }
  ~HiddenGridletControl() {
    for (LPWSTR text : m_texts) GteFreeText(m_control, text);
    if (m_control) DestroyWindow(m_control);
  }
  HiddenGridletControl(const HiddenGridletControl&) = delete;
  HiddenGridletControl& operator=(const HiddenGridletControl&) = delete;

  HWND Get() const { return m_control; }
  // What the control knows of the path; empty when nothing.
  std::u16string_view Find(const std::u16string& path) {
    LPWSTR text = GteFindObject(m_control, path.c_str());
    if (!text) return {};
    m_texts.push_back(text);
    return text;
  }

 private:
  HWND m_control = nullptr;
  std::vector<LPWSTR> m_texts;
};

// The pieces of a list the control answered, split at tabs and line feeds.
template <typename Visit>
void ForEachGridletPiece(std::u16string_view list, Visit visit) {
  if (list.empty()) return;
  while (true) {
    size_t end = list.find_first_of(u"\t\n");
    visit(list.substr(0, end));
    if (end == std::u16string_view::npos) return;
    list = list.substr(end + 1);
  }
}

// The type of a Gridlet object among those the browser has images for; "column" for any other.
StringObjectPtr GetGridletObjectType(HiddenGridletControl& control, std::u16string_view name) {
  constexpr std::u16string_view kTypes[] = {u"column",    u"compute",        u"text",  u"bitmap",    u"ellipse",
                                            u"graph",     u"line",           u"ole",   u"rectangle", u"report",
                                            u"tableblob", u"roundrectangle", u"button"};
  std::u16string_view type = control.Find(cbr::CutText(name, cbr::kGridletNameCapacity) + u".type");
  for (std::u16string_view known : kTypes)
    if (type == known) return StringObjectPtr(std::u16string(known).c_str());
  return StringObjectPtr(u"column");
}

}  // namespace

HRESULT CBR_CategoryItem::CollectGridletAttributes(IEnumObjects** out, IdeContext* context) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  HiddenGridletControl control(url, context->pool);
  if (!control.Get()) return E_FAIL;
  std::u16string object = cbr::UrlPart(url, qxlib::kUrlSubitem, cbr::kGridletNameCapacity);
  if (!url.Has(qxlib::kUrlSubitem)) object = u"gridlet";
  ForEachGridletPiece(control.Find(object + u".attributes"), [&](std::u16string_view attribute) {
    if (attribute.empty()) return;
    StringObjectPtr label(std::u16string(attribute).c_str());
    if (label) cbr::AppendChild<CBR_PropertiesExpansion>(list, m_services.Get(), m_url.Get(), label.Get());
  });
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CBR_CategoryItem::CollectGridletObjects(IEnumObjects** out, IdeContext* context) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  HiddenGridletControl control(url, context->pool);
  if (!control.Get()) return E_FAIL;
  std::u16string_view objects = control.Find(u"gridlet.objects");
  if (objects.empty()) return qxlib::HandOutEnumerator(list, out);
  ShrTable* seen = ShrTableCreate(0x29, nullptr, 1, 0, context->pool, 0);
  ForEachGridletPiece(objects, [&](std::u16string_view piece) {
    const std::u16string name(piece);
    // A name met before is listed once.
    if (!seen || ShrTableInsert(seen, name.c_str()) != 1) return;
    url.Replace(qxlib::kUrlBrowse, u"w");
    url.Replace(qxlib::kUrlSubitem, name.c_str());
    url.Replace(u"gttype", GetGridletObjectType(control, name).GetText());
    if (StringObjectPtr childUrl = cbr::FormatUrl(url))
      cbr::AppendChild<CBR_GTItem>(list, m_services.Get(), childUrl.Get());
  });
  if (seen) ShrTableDestroy(seen);
  return qxlib::HandOutEnumerator(list, out);
}
