// dotnet_items.cpp - the .NET assembly item, its type and member items and their category nodes.
#include "providers/dotnet_items.h"

#include <qxsys190/profile.h>

#include <atomic>
#include <string>

#include "objectbrowser/browser_helpers.h"
#include "providers/file_facts.h"
#include "providers/item_menu.h"
#include "providers/provider_support.h"

namespace qxlib {
namespace {

constexpr WCHAR kMetadataModule[] = u"qxmt190.dll";
constexpr WORD kAssemblyIcon = 30750;
// {5C3A8E61-2F4B-4D7A-9E1C-0B6D2A7F4E90}: the assembly icon's key in the browsers' image list.
constexpr GUID kAssemblyIconKey = {0x5C3A8E61, 0x2F4B, 0x4D7A, {0x9E, 0x1C, 0x0B, 0x6D, 0x2A, 0x7F, 0x4E, 0x90}};
constexpr UINT kTextDotNetTypes = 30748;
constexpr UINT kTextDotNetType = 30749;
constexpr UINT kTextDotNetStructures = 30751;
constexpr UINT kTextDotNetEnumerations = 30753;
constexpr UINT kTextBrowseCategories = 30609;
constexpr UINT kTextEnumerations = 30596;
constexpr UINT kTextPropertiesCategory = 30598;
constexpr UINT kTextFunctions = 30440;
constexpr UINT kTextStructures = 30442;
constexpr UINT kTextProxy = 30455;
constexpr UINT kTextFunction = 30441;
constexpr UINT kTextStructure = 30443;
constexpr UINT kTextEnumeratedDatatype = 30174;
constexpr UINT kTextPropertiesCommand = 30464;
constexpr LONG kShowCommand = 20108;
// Execute posts only the low word of a command id, so this number must stay within 65535. The
// assembly item and the member items share it.
constexpr LONG kDotNetPropertiesCommand = 20307;
// Counts the terminator as well, so PasteText keeps at most 249 characters of a prototype.
constexpr size_t kPasteCapacity = 250;
// Nested types deeper than the metadata library gives are not walked.
constexpr int kMaxTypeDepth = 64;

// One setting for the whole process. The assembly item built last decides it, and TypeLabel reads
// it when a type item is built, so labels already made do not change.
std::atomic<bool> g_fullNames{true};

// The getter is passed as a member pointer, so one helper serves names, full names and display
// texts. A null node, a failed call and a null string all give an empty string, and callers cannot
// tell these cases apart.
std::u16string NodeText(IQX_DNANode* node, HRESULT (IQX_DNANode::*read)(IStringObject**)) {
  StringObjectPtr text;
  if (!node || FAILED((node->*read)(text.Out())) || !text) return {};
  return std::u16string(text::View(text.GetText()));
}

// Tests only that the property is there; its value is not looked at, so a node whose "Enum"
// property held "0" would still count as an enumeration.
bool NodeHas(IQX_DNANode* node, LPCWSTR property) {
  InterfacePtr<IQX_PropertySet> properties;
  if (!node || FAILED(node->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) ||
      !properties)
    return false;
  StringObjectPtr name(property);
  StringObjectPtr value;
  return SUCCEEDED(properties->GetProperty(name.Get(), value.Out())) && value;
}

LONG IdeImage(IQX_ServiceContainer* services, LONG id) {
  InterfacePtr<IQX_ImageService> images = QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
  LONG index = -1;
  // The index is set back to -1 on failure because a failed call may already have written to it.
  if (!images || FAILED(images->GetImageIndex(id, &index))) index = -1;
  return index;
}

// The item's URL with one part rewritten; the item's own URL when that fails.
StringObjectPtr ChildUrl(IStringObject* url, LPCWSTR part, const std::u16string& value) {
  StringObjectPtr rewritten;
  if (FAILED(RewriteUrlPart(url, part, value.c_str(), rewritten.Out())) || !rewritten)
    return StringObjectPtr::Share(url);
  return rewritten;
}

HRESULT StringProperty(const std::u16string& text, IStringObject** value) {
  if (!value) return E_POINTER;
  return ShrStringCreate(text.c_str(), value);
}

// The wanted name of a property request; empty for a missing name.
std::u16string_view WantedName(IStringObject* name) {
  // The returned view points into the buffer of the name object, so it must not be used after that
  // object is released or changed.
  LPCWSTR wanted = nullptr;
  if (!name || FAILED(name->GetBuffer(&wanted)) || !wanted) return {};
  return text::View(wanted);
}

template <typename Item, typename... Args>
void AppendItem(ListObjectPtr& list, Args&&... args) {
  InterfacePtr<IUB_ProviderItem> child;
  // A child that cannot be made is left out; the listing goes on.
  if (SUCCEEDED(CreateAndQuery<Item>(IID_IUB_ProviderItem, reinterpret_cast<void**>(child.Out()),
                                     std::forward<Args>(args)...)) &&
      child)
    list.Append(child.Get());
}

}  // namespace
}  // namespace qxlib

using qxlib::MetadataModule;

// The assembly.

CUB_DotNetAssembly::CUB_DotNetAssembly(IQX_ServiceContainer* services, IStringObject* url,
                                       IQX_DotNetAssemblies* assemblies, LPCWSTR target, LPCWSTR path)
    : CUB_ObjectItem(services, url),
      m_assemblies(InterfacePtr<IQX_DotNetAssemblies>(assemblies)),
      m_target(target ? target : u""),
      m_path(path ? path : u"") {
  SetTypeFromString(qxlib::kTextNetAssembly);
  m_label = m_target;
  // Set without loading the metadata library. The item can thus be expanded before anything is
  // known of its types, and a failed load shows up only in GetChildren.
  m_hasChildren = 1;
  const std::vector<LONG> icon = qxlib::KeyedIcons(services, qxlib::kAssemblyIconKey, {qxlib::kAssemblyIcon});
  m_imageIndex = m_expandedImageIndex = icon[0];
  IdeContext* context = SysGetContext();
  // Any value other than 0 turns full names on. The value is read anew for each assembly item, so
  // a changed setting reaches type items that are built after the next assembly item.
  qxlib::g_fullNames = SysReadProfileInt(context, u"qx", u"SystemTree_DotNetFullName", 1) != 0;
}

CUB_DotNetAssembly::~CUB_DotNetAssembly() = default;

bool CUB_DotNetAssembly::FullNames() { return qxlib::g_fullNames; }

HRESULT CUB_DotNetAssembly::QueryInterface(REFIID riid, void** out) {
  // The pointer handed out is the IUB_ProviderItem one, so a caller asking for this id must use it
  // as that interface. A null out skips this branch and is left to the base class.
  if (out && IsEqualIID(riid, IID_IQX_DotNetAssemblyItem)) {
    *out = static_cast<IUB_ProviderItem*>(this);
    AddRef();
    return S_OK;
  }
  return CUB_ObjectItem::QueryInterface(riid, out);
}

HRESULT CUB_DotNetAssembly::GetProperty(IStringObject* name, IStringObject** value) {
  const std::u16string_view wanted = qxlib::WantedName(name);
  if (wanted == u"NoEditAction") return qxlib::StringProperty(u"1", value);
  // 0 marks the assembly itself; the member items answer the same name with their kind, 1 to 5.
  if (wanted == u".NetDetail") return qxlib::StringProperty(u"0", value);
  return CUB_ObjectItem::GetProperty(name, value);
}

HRESULT CUB_DotNetAssembly::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  qxlib::ItemMenu menu(m_services.Get(), m_url.Get(), list.Get());
  menu.Add(qxlib::kTextShow, qxlib::kShowCommand);
  // A menu that could not be filled fails the whole call, so the caller does not get a list with
  // Show missing.
  if (!menu.Ok()) return E_FAIL;
  InterfacePtr<IQX_Action> properties;
  if (FAILED(qxlib::CreateAndQuery<CUB_DotNetAction>(IID_IQX_Action, reinterpret_cast<void**>(properties.Out()),
                                                      m_services.Get(), m_url.Get(), qxlib::kTextPropertiesCommand,
                                                      qxlib::kDotNetPropertiesCommand)))
    return E_FAIL;
  list.Append(properties.Get());
  return qxlib::HandOutEnumerator(list, out);
}

// Walks the types depth first and enters each named one in the table under its short name. The
// depth starts at 0 and a call above 64 returns at once, so 65 levels are entered at most, and a
// nesting that loops back on itself still ends.
void CUB_DotNetAssembly::RegisterTypes(IQX_DNACollection* types, IPropertySetObject* table, int depth) {
  if (!types || depth > qxlib::kMaxTypeDepth) return;
  // The collection keeps its own read position, which an earlier walk may have left at the end.
  types->Reset();
  for (InterfacePtr<IQX_DNANode> node; types->Next(1, node.Out(), nullptr) == S_OK && node; node.Reset()) {
    const std::u16string name = qxlib::NodeText(node.Get(), &IQX_DNANode::GetName);
    InterfacePtr<IUnknown> known;
    // The first type with a given name stays in the table: if two outer types each nest an
    // "Entry", the one met first is kept. A type without a name is not entered, but its nested
    // types are still walked.
    if (!name.empty() && FAILED(table->Get(name.c_str(), known.Out()))) table->Set(name.c_str(), node.Get());
    InterfacePtr<IQX_DNACollection> nested;
    if (SUCCEEDED(node->GetNestedTypes(IID_IQX_DNANestedTypes, nested.Out())) && nested)
      RegisterTypes(nested.Get(), table, depth + 1);
  }
}

// Called when the library gave no entry. It asks the library itself what went wrong, so it needs
// the same loaded module that made the failed attempt.
void CUB_DotNetAssembly::ShowMalformed(const qxlib::IdeModule& module) {
  auto problemOf = QX_EXPORT(module.Get(), QX_GetDNAEntryProblem);
  WCHAR problem[512] = {};
  LONG line = 0;
  // Anything but S_OK means there is no problem to report, and the item keeps its plain label. A
  // later expansion gets this far again, but the flag stops a second message.
  if (!problemOf || problemOf(&line, problem, 512) != S_OK || m_malformedShown) return;
  // Set before the message box opens: the box runs its own message loop, and a new expansion
  // arriving through it would otherwise show the message again.
  m_malformedShown = true;
  // A target "Sample.dll" becomes "Sample.dll (malformed)". The text is built from m_target and
  // not from the label, so the suffix cannot pile up.
  m_label.Assign(text::Format(u"%s (malformed)", m_target.GetText() ? m_target.GetText() : u"").c_str());
  const LPCWSTR path = m_path.GetText() ? m_path.GetText() : u"";
  // The line is named only when it is above 0; it starts at 0, so a problem reported without a
  // line gets the shorter text.
  const std::u16string message =
      line > 0 ? text::Format(u"%s: the metadata file is malformed at line %d. %s", path, static_cast<int>(line), problem)
               : text::Format(u"%s: the metadata file is malformed. %s", path, problem);
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  // An open dialog is preferred to the frame as owner, since the owner is the window the box
  // disables. Without a context the box has no owner.
  HWND owner = context ? (context->dialogParent ? context->dialogParent : context->frameWindow) : nullptr;
  StringObjectPtr caption = qxlib::LoadText(qxlib::kTextLibraryCaption);
  MessageBoxW(owner, message.c_str(), caption.GetText(), MB_ICONEXCLAMATION);
}

// Lists the parent, then three category nodes over one collection of types. The first successful
// call creates the metadata entry and later calls reuse it. Once the parent is in the list,
// missing metadata no longer fails the call: the caller gets the parent alone.
HRESULT CUB_DotNetAssembly::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  // True only in the call that creates the entry, so the types are entered in the shared table
  // once per item and not at each expansion.
  bool built = false;
  // After a failure the entry is still null, so the next expansion loads the library and tries
  // again.
  if (!m_entry) {
    // The library stays loaded while this item or any item made from its objects lives.
    auto module = std::make_shared<qxlib::IdeModule>(qxlib::kMetadataModule);
    if (auto create = QX_EXPORT(module->Get(), QX_CreateDNTargetDNAEntry)) {
      // The result is not checked; whether m_entry was filled decides between success and failure.
      create(m_assemblies.Get(), m_target.GetText(), m_path.GetText(), m_entry.Out());
      if (m_entry) {
        // The item takes the module only together with an entry. On failure the local pointer
        // gives it up at the end of this block, after ShowMalformed has used it.
        m_module = std::move(module);
        built = true;
      } else {
        ShowMalformed(*module);
      }
    }
    if (!m_entry) return qxlib::HandOutEnumerator(list, out);
  }
  InterfacePtr<IQX_DNACollection> types;
  if (FAILED(m_entry->GetTypes(1, types.Out())) || !types) return qxlib::HandOutEnumerator(list, out);
  using Lists = CUB_DNAExpansions::Lists;
  // The three nodes receive the same collection and each picks out its own types when it is
  // expanded. They are therefore added even when they will turn out empty, and each must rewind
  // the collection before reading it.
  qxlib::AppendItem<CUB_DNATypeExpansions>(list, m_services.Get(), m_url.Get(), m_module, types.Get(), Lists::Types);
  qxlib::AppendItem<CUB_DNAStructureExpansions>(list, m_services.Get(), m_url.Get(), m_module, types.Get(),
                                                Lists::Structures);
  qxlib::AppendItem<CUB_DNAEnumerationExpansions>(list, m_services.Get(), m_url.Get(), m_module, types.Get(),
                                                  Lists::Enumerations);
  if (built) {
    InterfacePtr<IPropertySetObject> table;
    if (m_assemblies && SUCCEEDED(m_assemblies->GetTypeTable(table.Out())) && table)
      RegisterTypes(types.Get(), table.Get(), 0);
  }
  return qxlib::HandOutEnumerator(list, out);
}

// Members and types.

CUB_DotNetBaseItem::CUB_DotNetBaseItem(IQX_ServiceContainer* services, IStringObject* url, MetadataModule module,
                                       IQX_DNANode* node, LONG kind, LPCWSTR text)
    : CUB_ObjectItem(services, url),
      m_module(std::move(module)),
      m_node(InterfacePtr<IQX_DNANode>(node)),
      m_kind(kind) {
  m_label.Assign(text && *text ? text : u"-blank-");
}

CUB_DotNetBaseItem::~CUB_DotNetBaseItem() {
  // The node's code lives in the metadata library: release it first.
  m_node.Reset();
}

// Overrides of GetChildren call this before adding anything, which keeps the parent as the first
// entry. If the parent cannot be made the whole listing fails.
HRESULT CUB_DotNetBaseItem::StartChildren(ListObjectPtr& list) {
  if (!list) return E_POINTER;
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  return S_OK;
}

HRESULT CUB_DotNetBaseItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (HRESULT result = StartChildren(list); FAILED(result)) return result;
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CUB_DotNetBaseItem::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IQX_Action> properties;
  if (FAILED(qxlib::CreateAndQuery<CUB_DotNetAction>(IID_IQX_Action, reinterpret_cast<void**>(properties.Out()),
                                                      m_services.Get(), m_url.Get(), qxlib::kTextPropertiesCommand,
                                                      qxlib::kDotNetPropertiesCommand)))
    return E_FAIL;
  list.Append(properties.Get());
  return qxlib::HandOutEnumerator(list, out);
}

// Builds the text to paste according to the kind. An empty result is allowed; GetProperty then
// answers with the item's URL instead.
std::u16string CUB_DotNetBaseItem::PasteText() const {
  const std::u16string label(text::View(m_label.GetText()));
  switch (m_kind) {
    case kType:
    case kEnumeration:
      // Read from the node and not from the label, so the full name is pasted even when the labels
      // show short names.
      return qxlib::NodeText(m_node.Get(), &IQX_DNANode::GetFullName);
    case kProperty: {
      // Keeps what follows the last blank: "Int32 Count" gives "Count", and a label without a
      // blank is taken whole.
      const size_t blank = label.rfind(u' ');
      return blank == std::u16string::npos ? label : label.substr(blank + 1);
    }
    case kMethod:
    case kEvent: {
      // Drops the return part: "Add(Int32 a) returns Int32" becomes "Add(Int32 a)". Without "
      // returns" find gives npos, and substr then keeps the whole label.
      std::u16string prototype = label.substr(0, label.find(u" returns"));
      // The minimum makes this shorten only: 300 characters become 249, while 40 stay 40 and are
      // not padded.
      prototype.resize(std::min(prototype.size(), qxlib::kPasteCapacity - 1));
      IdeContext* context = qxlib::IdeContextOf(m_services.Get());
      LPWSTR formatted = nullptr;
      if (SUCCEEDED(PL_FormatArgumentList(context ? context->pool : nullptr, prototype.c_str(), &formatted)) &&
          formatted) {
        // Copied before the buffer is freed. The buffer must go back to the pool it was requested
        // from, so both calls work out the same pool, null when there is no context.
        std::u16string result(text::View(formatted));
        ShrHeapFree(context ? context->pool : nullptr, formatted);
        return result;
      }
      // When formatting fails, the shortened prototype is pasted as it stands.
      return prototype;
    }
    default:
      return {};
  }
}

HRESULT CUB_DotNetBaseItem::GetProperty(IStringObject* name, IStringObject** value) {
  const std::u16string_view wanted = qxlib::WantedName(name);
  if (wanted == u"NoEditAction") return qxlib::StringProperty(u"1", value);
  // The number given is the Kind value, so renumbering that enumeration changes what callers of
  // this property see.
  if (wanted == u".NetDetail") return qxlib::StringProperty(text::Format(u"%d", m_kind), value);
  if (wanted == u"Paste") {
    std::u16string paste = PasteText();
    if (paste.empty()) paste = text::View(m_url.GetText());
    return qxlib::StringProperty(paste, value);
  }
  return CUB_ObjectItem::GetProperty(name, value);
}

// With a node the label is its name, without one it is the field text. The temporary string behind
// c_str() lives until the base constructor has returned, which is as long as the text is needed.
CUB_DotNetPropertyItem::CUB_DotNetPropertyItem(IQX_ServiceContainer* services, IStringObject* url,
                                               MetadataModule module, IQX_DNANode* node, LPCWSTR fieldText)
    : CUB_DotNetBaseItem(services, url, std::move(module), node, kProperty,
                         node ? qxlib::NodeText(node, &IQX_DNANode::GetName).c_str() : fieldText) {
  SetTypeFromString(qxlib::kTextProxy);
  m_imageIndex = m_expandedImageIndex = qxlib::IdeImage(services, 1456);
}

// Methods and events: labelled with their display text, typed and pictured as functions.
#define QX_DEFINE_CALLABLE_ITEM(name, kind)                                                                   \
  name::name(IQX_ServiceContainer* services, IStringObject* url, MetadataModule module, IQX_DNANode* node)   \
      : CUB_DotNetBaseItem(services, url, std::move(module), node, kind,                                     \
                           qxlib::NodeText(node, &IQX_DNANode::GetText).c_str()) {                           \
    SetTypeFromString(qxlib::kTextFunction);                                                                  \
    m_imageIndex = m_expandedImageIndex = qxlib::IdeImage(services, 4506);                                    \
  }
// The two classes differ only in their kind, which shows in ".NetDetail" as 2 for a method and 3
// for an event; PasteText treats both alike.
QX_DEFINE_CALLABLE_ITEM(CUB_DotNetMethodItem, kMethod)
QX_DEFINE_CALLABLE_ITEM(CUB_DotNetEventItem, kEvent)
#undef QX_DEFINE_CALLABLE_ITEM

namespace {
// The setting is read once, while the item is being built. The URL does not follow it: category
// nodes build that from the short name.
std::u16string TypeLabel(IQX_DNANode* node) {
  return qxlib::NodeText(node, CUB_DotNetAssembly::FullNames() ? &IQX_DNANode::GetFullName : &IQX_DNANode::GetName);
}
}  // namespace

CUB_DotNetTypeItem::CUB_DotNetTypeItem(IQX_ServiceContainer* services, IStringObject* url, MetadataModule module,
                                       IQX_DNANode* node)
    : CUB_DotNetBaseItem(services, url, std::move(module), node, kType, TypeLabel(node).c_str()) {
  // A structure differs from other types only in its type text and its image. Its kind stays
  // kType, so pasting and ".NetDetail" work as for a class.
  const bool structure = qxlib::NodeHas(node, u"Struct");
  SetTypeFromString(structure ? qxlib::kTextStructure : qxlib::kTextDotNetType);
  m_imageIndex = m_expandedImageIndex = qxlib::IdeImage(services, structure ? 4505 : 4501);
  m_hasChildren = 1;
}

// Each group of members is asked for separately, and one that fails or comes back null is left out
// without failing the rest. The single collection of nested types feeds three nodes, which sort it
// between them when expanded.
HRESULT CUB_DotNetTypeItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (HRESULT result = StartChildren(list); FAILED(result)) return result;
  IQX_ServiceContainer* services = m_services.Get();
  using Lists = CUB_DNAExpansions::Lists;
  InterfacePtr<IQX_DNACollection> methods, properties, nested;
  if (SUCCEEDED(m_node->GetMethods(IID_IQX_DNAMethods, methods.Out())) && methods)
    qxlib::AppendItem<CUB_DNAMethodExpansions>(list, services, m_url.Get(), m_module, methods.Get(), Lists::Methods);
  if (SUCCEEDED(m_node->GetProperties(IID_IQX_DNAProperties, properties.Out())) && properties)
    qxlib::AppendItem<CUB_DNAPropertyExpansions>(list, services, m_url.Get(), m_module, properties.Get(),
                                                 Lists::Properties);
  if (SUCCEEDED(m_node->GetNestedTypes(IID_IQX_DNANestedTypes, nested.Out())) && nested) {
    qxlib::AppendItem<CUB_DNATypeExpansions>(list, services, m_url.Get(), m_module, nested.Get(), Lists::NestedTypes);
    qxlib::AppendItem<CUB_DNAStructureExpansions>(list, services, m_url.Get(), m_module, nested.Get(),
                                                  Lists::Structures);
    qxlib::AppendItem<CUB_DNAEnumerationExpansions>(list, services, m_url.Get(), m_module, nested.Get(),
                                                    Lists::Enumerations);
  }
  return qxlib::HandOutEnumerator(list, out);
}

CUB_DotNetEnumerationItem::CUB_DotNetEnumerationItem(IQX_ServiceContainer* services, IStringObject* url,
                                                     MetadataModule module, IQX_DNANode* node)
    : CUB_DotNetBaseItem(services, url, std::move(module), node, kEnumeration, TypeLabel(node).c_str()) {
  SetTypeFromString(qxlib::kTextEnumeratedDatatype);
  m_imageIndex = m_expandedImageIndex = qxlib::IdeImage(services, 2327);
  m_hasChildren = 1;
}

HRESULT CUB_DotNetEnumerationItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (HRESULT result = StartChildren(list); FAILED(result)) return result;
  LONG count = 0;
  // An enumeration without fields, or one whose count cannot be read, shows its parent and no
  // fields node.
  if (FAILED(m_node->GetFieldCount(&count)) || count <= 0) return qxlib::HandOutEnumerator(list, out);
  auto* records = static_cast<QX_DNAFieldRecord*>(ShrAlloc(sizeof(QX_DNAFieldRecord) * static_cast<size_t>(count)));
  if (!records) return E_OUTOFMEMORY;
  std::vector<StringObjectPtr> fields;
  // The texts are taken into holders before the record array is freed below. If GetFields fails
  // the list stays empty, and the fields node is still added with nothing under it.
  if (SUCCEEDED(m_node->GetFields(count, records)))
    for (LONG i = 0; i < count; ++i) fields.push_back(StringObjectPtr::Share(records[i].text));
  ShrFree(records);
  // The node goes along as owner of the texts, so they stay valid even if this item is released
  // while the fields node is still shown.
  qxlib::AppendItem<CUB_DNAEnumerationFieldExpansions>(list, m_services.Get(), m_url.Get(), m_module, m_node.Get(),
                                                       std::move(fields));
  return qxlib::HandOutEnumerator(list, out);
}

// Category nodes.

namespace {
// Two string ids for a category node: the first sets the item's type, the second is the label on
// the row.
struct CategoryWords {
  UINT type;
  UINT label;
};

CategoryWords WordsOf(CUB_DNAExpansions::Lists lists) {
  using Lists = CUB_DNAExpansions::Lists;
  switch (lists) {
    case Lists::Types: return {qxlib::kTextDotNetTypes, qxlib::kTextDotNetTypes};
    case Lists::Structures: return {qxlib::kTextDotNetStructures, qxlib::kTextStructures};
    // Same label as the top-level types but another type text, so the two nodes look alike while
    // their items differ in type.
    case Lists::NestedTypes: return {qxlib::kTextBrowseCategories, qxlib::kTextDotNetTypes};
    case Lists::Enumerations: return {qxlib::kTextDotNetEnumerations, qxlib::kTextEnumerations};
    case Lists::Methods:
    case Lists::Events: return {qxlib::kTextBrowseCategories, qxlib::kTextFunctions};
    case Lists::Properties:
    case Lists::Fields: return {qxlib::kTextBrowseCategories, qxlib::kTextPropertiesCategory};
  }
  // Reached only with a value outside the enumerators, since every one of them returns above.
  return {qxlib::kTextBrowseCategories, qxlib::kTextBrowseCategories};
}
}  // namespace

CUB_DNAExpansions::CUB_DNAExpansions(IQX_ServiceContainer* services, IStringObject* url, MetadataModule module,
                                     IQX_DNACollection* members, Lists lists)
    : CUB_ExpansionItem(services, url),
      m_module(std::move(module)),
      m_members(InterfacePtr<IQX_DNACollection>(members)),
      m_lists(lists) {
  const CategoryWords words = WordsOf(lists);
  SetTypeFromString(words.type);
  m_label = qxlib::LoadText(words.label, qxlib::kShortTextCapacity);
  // Set without looking into the collection, so a category that turns out empty can still be
  // expanded.
  m_hasChildren = 1;
}

// Passes no collection; Lists::Fields sends GetChildren to the stored texts before it would look
// at m_members.
CUB_DNAExpansions::CUB_DNAExpansions(IQX_ServiceContainer* services, IStringObject* url, MetadataModule module,
                                     IQX_DNANode* owner, std::vector<StringObjectPtr> fields)
    : CUB_DNAExpansions(services, url, std::move(module), nullptr, Lists::Fields) {
  m_fieldOwner = InterfacePtr<IQX_DNANode>(owner);
  m_fields = std::move(fields);
}

// The order matters: the texts go before the node that owns them, and all metadata objects go
// before m_module, which is destroyed after this body has run.
CUB_DNAExpansions::~CUB_DNAExpansions() {
  m_fields.clear();
  m_fieldOwner.Reset();
  m_members.Reset();
}

HRESULT CUB_DNAExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  IQX_ServiceContainer* services = m_services.Get();
  if (m_lists == Lists::Fields) {
    for (const auto& field : m_fields) {
      const std::u16string fieldText(text::View(field.GetText()));
      // The null node makes the property item label itself with the field text, and the same text
      // goes into the URL, so each differently named field gets its own address.
      qxlib::AppendItem<CUB_DotNetPropertyItem>(list, services,
                                                qxlib::ChildUrl(m_url.Get(), qxlib::kUrlText, fieldText).Get(),
                                                m_module, nullptr, fieldText.c_str());
    }
    return qxlib::HandOutEnumerator(list, out);
  }
  if (!m_members) return qxlib::HandOutEnumerator(list, out);
  // Sibling category nodes read the same collection, and so does a repeated expansion of this one.
  // Without the rewind the walk would start where the last one stopped and could list nothing.
  m_members->Reset();
  for (InterfacePtr<IQX_DNANode> node; m_members->Next(1, node.Out(), nullptr) == S_OK && node; node.Reset()) {
    IQX_DNANode* member = node.Get();
    switch (m_lists) {
      case Lists::Methods:
      case Lists::Events: {
        // Uses the display text where properties use the name, so overloads with the same name but
        // different texts get different URLs.
        StringObjectPtr url = qxlib::ChildUrl(m_url.Get(), qxlib::kUrlText, qxlib::NodeText(member, &IQX_DNANode::GetText));
        if (m_lists == Lists::Methods)
          qxlib::AppendItem<CUB_DotNetMethodItem>(list, services, url.Get(), m_module, member);
        else
          qxlib::AppendItem<CUB_DotNetEventItem>(list, services, url.Get(), m_module, member);
        break;
      }
      case Lists::Properties:
        qxlib::AppendItem<CUB_DotNetPropertyItem>(
            list, services,
            qxlib::ChildUrl(m_url.Get(), qxlib::kUrlText, qxlib::NodeText(member, &IQX_DNANode::GetName)).Get(),
            m_module, member, nullptr);
        break;
      default: {
        const bool enumeration = qxlib::NodeHas(member, u"Enum");
        const bool structure = qxlib::NodeHas(member, u"Struct");
        // Sorts each type into exactly one of three lists: enumerations first, then structures,
        // then the rest. A node with both "Enum" and "Struct" is listed as an enumeration only,
        // and one with neither falls to Types or NestedTypes.
        const bool wanted = m_lists == Lists::Enumerations ? enumeration
                            : m_lists == Lists::Structures ? structure && !enumeration
                                                           : !enumeration && !structure;
        if (!wanted) break;
        // Rewrites the object part of the URL, not the text part that members use, so a type's own
        // members can still add their text below it.
        StringObjectPtr url =
            qxlib::ChildUrl(m_url.Get(), qxlib::kUrlObject, qxlib::NodeText(member, &IQX_DNANode::GetName));
        // Structures also become type items; that constructor checks "Struct" again to choose
        // their image and type text.
        if (enumeration)
          qxlib::AppendItem<CUB_DotNetEnumerationItem>(list, services, url.Get(), m_module, member);
        else
          qxlib::AppendItem<CUB_DotNetTypeItem>(list, services, url.Get(), m_module, member);
      }
    }
  }
  return qxlib::HandOutEnumerator(list, out);
}

// The painter's action.

CUB_DotNetAction::CUB_DotNetAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId,
                                   LONG commandId)
    : CUB_Action(services, itemUrl, labelId), m_commandId(commandId) {}

// Posts the command and returns without waiting, so S_OK does not mean that it was carried out.
// The message carries the command number alone, not the item's URL, and its zero high word is what
// a menu choice sends.
HRESULT CUB_DotNetAction::Execute() {
  InterfacePtr<IPL_PainterService> painter =
      qxlib::QueryServiceAs<IPL_PainterService>(m_services.Get(), qxlib::kPainterService);
  if (painter)
    if (HWND window = painter->GetPainterWindow())
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(LOWORD(m_commandId), 0), 0);
  return S_OK;
}

// The unnamed LONG is accepted but has no effect. The caller picks the interface through riid,
// which may also be IID_IQX_DotNetAssemblyItem.
HRESULT CUB_CreateDotNetAssembly(IQX_ServiceContainer* services, IStringObject* url, IQX_DotNetAssemblies* assemblies,
                                 LPCWSTR target, LPCWSTR path, LONG, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CUB_DotNetAssembly>(riid, out, services, url, assemblies, target, path);
}
