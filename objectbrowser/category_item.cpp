// category_item.cpp - a category of the class browser: what it reads from its URL, its label and images, the
// collector its letter picks, its command, and the run-time context of its target.
#include <ide_services.h>
#include <qxvm190.h>
#include <win/text.h>

#include "framework/framework_texts.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"
#include "objectbrowser/class_item_support.h"
#include "objectbrowser/class_items.h"
#include "providers/file_facts.h"
#include "providers/provider_support.h"

namespace cbr = qxlib::classitems;

namespace {

constexpr WORD kClassImageStrip = 4565;
constexpr COLORREF kClassImagesMask = 0xC0C0C0;
constexpr WORD kCategoryClosedIcon = 8008, kCategoryOpenIcon = 8009;
// {21069223-B9E2-11D1-A49D-080009DCA9DB}: the folder images' key.
constexpr GUID kCategoryFolderKey = {0x21069223, 0xB9E2, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};
// Serves as the fallback of both lookups below: a kind or type without a row still gets this
// picture. Like the numbers in the tables, it is an offset into the strip, not an index in the
// image list.
constexpr LONG kCategoryPlainImage = 1;

LONG g_categoryItems = 0;
// Stays -1 until a strip has been added; the constructor tests for a negative value before it adds
// an offset to it.
LONG g_classImageBase = -1;

struct ClassKindImage {
  WORD kind;
  LONG image;
};
// Object kinds and the kinds of the built-in controls.
constexpr ClassKindImage kClassKindImages[] = {
    {0x407E, 7},  {0x4085, 31}, {0x408F, 8},  {0x40A5, 8},  {0x40B4, 4},  {0x40A1, 9},  {0x40A2, 10},
    {0x40A3, 11}, {0x40A4, 12}, {0x40A7, 13}, {0x40A8, 14}, {0x40A9, 15}, {0x40AA, 16}, {0x40AB, 42},
    {0x40AC, 17}, {0x40AD, 44}, {0x40AE, 18}, {0x40AF, 19}, {0x40B0, 20}, {0x40B2, 21}, {0x40B6, 22},
    {0x40B7, 23}, {0x40BB, 34}, {0x40BD, 24}, {0x40BE, 25}, {0x40BF, 26}, {0x40C0, 27}, {0x40C1, 28},
    {0x40C2, 40}, {0x40C3, 29}, {0x40C5, 30}, {0x40C6, 43}, {0x40C7, 32}, {0x40C8, 45}, {0x40C9, 33},
    {0x40CA, 35}, {0x40CB, 41}, {0x413B, 48}, {0x413C, 49}, {0x413D, 46}, {0x413E, 47}, {0x413F, 50}};

struct GridletTypeImage {
  std::u16string_view type;
  LONG image;
};
constexpr GridletTypeImage kGridletObjectImages[] = {
    {u"column", 37},   {u"compute", 38},        {u"text", 10},  {u"bitmap", 9},     {u"ellipse", 23},
    {u"graph", 15},    {u"line", 18},           {u"ole", 34},   {u"rectangle", 25}, {u"report", 39},
    {u"tableblob", 1}, {u"roundrectangle", 27}, {u"button", 12}};

// The table holds 16-bit kinds and the argument is wider, so a value beyond 16 bits matches no
// row. For example, 0x40A3 gives 11, and 0 gives the plain image.
LONG ImageOfClassKind(LONG kind) {
  for (const ClassKindImage& entry : kClassKindImages)
    if (entry.kind == kind) return entry.image;
  return kCategoryPlainImage;
}

// The match is exact and case-sensitive: "column" gives 37, while "Column" or an empty type falls
// through to the plain image.
LONG ImageOfGridletType(std::u16string_view type) {
  for (const GridletTypeImage& entry : kGridletObjectImages)
    if (entry.type == type) return entry.image;
  return kCategoryPlainImage;
}

struct CategoryLetterLabel {
  WCHAR letter;
  UINT text;
};
// The letters b, d and w have no row here, so their items take their label from the URL's subitem
// instead.
constexpr CategoryLetterLabel kCategoryLabels[] = {{u'p', 30371}, {u'e', 30372}, {u'f', 30373},
                                                   {u'x', 30374}, {u'g', 30376}, {u'i', 30377},
                                                   {u'v', 30378}, {u's', 30379}, {u'c', 30601}};

}  // namespace

// The letter is read from the URL first, because the image and the label both depend on it.
// Categories of letter b, d or w show one class image for both states; the others show a closed
// and an open folder.
CBR_CategoryItem::CBR_CategoryItem(IQX_ServiceContainer* services, IStringObject* url) : CBR_ObjectItem(services, url) {
  // The strip is added when the count of live items goes from 0 to 1, so later items share its
  // base while at least one is alive. After the last one is gone, the next item sets the base
  // anew.
  if (++g_categoryItems == 1)
    g_classImageBase = cbr::AddImageStrip(m_services.Get(), kClassImageStrip, kClassImagesMask);
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(m_url.Get());
  DWORD classId = 0, low = 0;
  if (parsed.IsValid()) {
    // Only the first character of the browse part counts; a missing or empty part leaves the
    // letter as it was.
    if (LPCWSTR browse = parsed.GetText(qxlib::kUrlBrowse); browse && *browse) m_letter = browse[0];
    classId = static_cast<WORD>(cbr::NumberOf(cbr::UrlPart(parsed, cbr::kClassIdPart)));
    std::u16string handle = cbr::UrlPart(parsed, cbr::kClassHandlePart);
    // The number before the last comma is the low half of the handle, cut to 16 bits. Class id 3
    // with the handle part "5,7" gives low 5, and the lookup below gets (3 << 16) | 5 =
    // 0x00030005. Without a comma low stays 0.
    if (size_t comma = handle.rfind(u','); comma != std::u16string::npos)
      low = static_cast<WORD>(cbr::NumberOf(std::u16string_view(handle).substr(0, comma)));
    m_gridletType = parsed.Get(u"gttype");
  }
  LONG image = kCategoryPlainImage;
  if (m_letter == u'b' || m_letter == u'd') {
    // The handle is one of the target's machine; without a target, the IDE's.
    IdeContext* context = GetTargetContext();
    if (!context) context = SysGetContext();
    image = ImageOfClassKind(VmGetClassKind(context ? context->vm : nullptr, (classId << 16) | low));
  } else if (m_letter == u'w') {
    image = ImageOfGridletType(text::View(m_gridletType.GetText()));
  } else {
    bool known = false;
    std::vector<LONG> folders =
        qxlib::KeyedIcons(m_services.Get(), kCategoryFolderKey, {kCategoryClosedIcon, kCategoryOpenIcon}, &known);
    m_imageIndex = folders[0];
    // When the key was already known, the open folder is taken as the image right after the closed
    // one, so the pair must stay adjacent and in this order. Otherwise the second returned index
    // is used.
    m_expandedImageIndex = known && folders[0] >= 0 ? folders[0] + 1 : folders[1];
    // A negative value keeps the next step from replacing the folder images just set.
    image = -1;
  }
  // With a base of 20 and offset 11, both states show image 31. If the strip has no base, the
  // indexes are left alone.
  if (image >= 0 && g_classImageBase >= 0) m_imageIndex = m_expandedImageIndex = g_classImageBase + image;
  UINT labelText = 0;
  for (const CategoryLetterLabel& entry : kCategoryLabels)
    if (entry.letter == m_letter) labelText = entry.text;
  if (labelText)
    m_label = qxlib::LoadText(labelText, cbr::kResourceLabelCapacity);
  else if (StringObjectPtr subitem = parsed.IsValid() ? parsed.Get(qxlib::kUrlSubitem) : StringObjectPtr())
    m_label = subitem;
  m_type.Assign(u"Category");
  // Set without collecting anything, so it does not promise that GetChildren will succeed or find
  // a child.
  m_hasChildren = 1;
}

// The cached context is the target's own record: it is not released.
CBR_CategoryItem::~CBR_CategoryItem() { --g_categoryItems; }

LONG CBR_CategoryItem::LiveCount() { return g_categoryItems; }

// The result is cleared before the letter picks a collector, so a letter without one, such as x or
// g, fails with a null enumerator.
HRESULT CBR_CategoryItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  switch (m_letter) {
    case u'b':
      return CollectControlChildren(out);
    case u'c':
      return CollectControls(out);
    case u'd':
      return CollectStructureFields(out);
    case u'e':
    case u'f':
      return CollectEventsAndFunctions(out);
    case u'p':
      return CollectProperties(out);
    case u's':
      return CollectStructures(out);
    case u'w':
      return CollectGridletCategories(out);
    default:
      return E_FAIL;
  }
}

HRESULT CBR_CategoryItem::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only a category of letter d offers a command, the edit one; every other letter fails with the
  // result already null.
  if (m_letter != u'd') return E_FAIL;
  return cbr::HandOutActions(m_services.Get(), m_url.Get(), {{cbr::kEditLabel, cbr::kEditCommand}}, out);
}

// The list gets a single child, built from this category's own services and URL.
HRESULT CBR_CategoryItem::CollectGridletCategories(IEnumObjects** out) {
  ListObjectPtr list;
  if (!list) return E_POINTER;
  cbr::AppendChild<CBR_CategoryExpansion>(list, m_services.Get(), m_url.Get());
  return qxlib::HandOutEnumerator(list, out);
}

// Goes from the URL's target name through the workspace to the target, and from the target's
// services to its context. Only a found context is cached: after a failure the next call walks the
// whole path again. The constructor calls this too, so it may rely only on what is set by then,
// the services and the URL.
IdeContext* CBR_CategoryItem::GetTargetContext() {
  if (m_targetContext) return m_targetContext;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  LPCWSTR name = url.GetText(qxlib::kUrlTarget);
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_services.Get(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  if (!name || !workspace || FAILED(workspace->FindTarget(name, target.Out())) || !target) return nullptr;
  InterfacePtr<IQX_ServiceContainer> services;
  if (FAILED(target->GetServices(services.Out())) || !services) return nullptr;
  IdeContext* context = nullptr;
  if (FAILED(services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&context)))) context = nullptr;
  m_targetContext = context;
  return context;
}
