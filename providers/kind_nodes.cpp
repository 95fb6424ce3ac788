// kind_nodes.cpp - the eleven entry-kind nodes: one class template over a table of labels, suffixes, line
// tests and listing variants.
#include "providers/kind_nodes.h"

#include <memory>
#include <optional>
#include <string>

#include "framework/browser/painter_service.h"
#include "providers/entry_items.h"
#include "providers/ide_modules.h"
#include "providers/library_expansion_item.h"
#include "providers/provider_support.h"

namespace qxlib {
namespace {

enum class NodeKind { Application, Gridlet, Function, Menu, PipeLine, Project, Proxy, Query, Structure, UserObject, Window };

struct KindNodeInfo {
  UINT type;          // the plural kind word
  UINT altLabel;      // shown instead when the flags and altMask give 0; 0: none
  DWORD altMask;
  LPCWSTR exportSuffix;
  LPCWSTR entrySuffix;
  WCHAR test;         // needed two places after a line's first "."; " ": nothing more
  bool sourceLine;    // the exported source's line is handed on
  EntryKind entry;
};

constexpr KindNodeInfo kKindNodes[] = {
    {30432, 0, 0, u"sra", u"apl", u' ', true, EntryKind::Application},  // CUB_LibraryApplicationExpansions
    {30444, 30480, kFlagsFullOrGridlet, u"srd", u"gto", u' ', true, EntryKind::Gridlet},  // CUB_GridletExpansions
    {30440, 0, 0, u"srf", u"fun", u' ', true, EntryKind::Function},  // CUB_FunctionExpansions
    {30434, 0, 0, u"srm", u"men", u' ', true, EntryKind::Menu},  // CUB_MenuExpansions
    {30448, 0, 0, u"srp", u"pip", u'i', false, EntryKind::PipeLine},  // CUB_PipeLineExpansions
    {30452, 0, 0, u"srj", u"jjj", u' ', false, EntryKind::Project},  // CUB_ProjectExpansions
    {30454, 0, 0, u"srx", u"xxy", u' ', true, EntryKind::Proxy},  // CUB_ProxyExpansions
    {30446, 0, 0, u"srq", u"qry", u' ', false, EntryKind::Query},  // CUB_QueryExpansions
    {30442, 0, 0, u"srs", u"str", u't', true, EntryKind::Structure},  // CUB_StructureExpansions
    {30438, 0, 0, u"sru", u"udo", u' ', true, EntryKind::UserObject},  // CUB_LibraryUserObjectExpansions
    {30436, 30450, kFlagsFullIde, u"srw", u"win", u' ', true, EntryKind::Window},  // CUB_WindowExpansions
};

// {B2862E0E-86F1-493E-85A0-173B0DE22A37}: projects of this target kind are not listed.
constexpr GUID kUnlistedProjectKind = {0xB2862E0E, 0x86F1, 0x493E, {0x85, 0xA0, 0x17, 0x3B, 0x0D, 0xE2, 0x2A, 0x37}};

// Which projects the project node lists: the target's answer, and not those of one target kind.
class ProjectFilter {
 public:
  ProjectFilter(IQX_ServiceContainer* services, const ItemUrl& url, LPCWSTR library) : m_library(library) {
    if (LPCWSTR targetPath = url.GetText(kUrlTarget)) {
      InterfacePtr<IQX_Workspace> workspace = QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
      InterfacePtr<IQX_Target> found;
      if (workspace && SUCCEEDED(workspace->FindTarget(targetPath, found.Out())) && found &&
          FAILED(found->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(m_target.Out()))))
        m_target.Reset();
    }
    if (ShrQueryModeSwitch() == 0) {
      m_application.emplace(kApplicationModule);
      m_machine.emplace(kVirtualMachineModule);
    }
  }

  bool Lists(LPCWSTR name) {
    LONG include = 1;
    if (m_target) m_target->IncludeProject(0, name, m_library, &include);
    GUID kind = {};
    if (m_application && ProjectTargetKind(*m_application, m_library, name, &kind) &&
        TargetKindsEqual(*m_machine, kind, kUnlistedProjectKind))
      return false;
    return include != 0;
  }

 private:
  LPCWSTR m_library;
  InterfacePtr<IQX_Target> m_target;
  std::optional<IdeModule> m_application;
  std::optional<IdeModule> m_machine;
};

// Whether the name holds a character a URL writes escaped ("%&=?:"), in one pass over the name.
inline bool HasEscapedCharacter(std::u16string_view name) {
  for (char16_t c : name)
    if (c == u'%' || c == u'&' || c == u'=' || c == u'?' || c == u':') return true;
  return false;
}

template <NodeKind Kind>
class KindNode final : public CUB_LibraryExpansionItem {
  static constexpr const KindNodeInfo& Info() { return kKindNodes[static_cast<size_t>(Kind)]; }

 public:
  KindNode(IQX_ServiceContainer* services, IStringObject* url) : CUB_LibraryExpansionItem(services, url) {
    SetTypeFromString(Info().type);
    const bool alternative = Info().altLabel && !(ContextFlagsOf(services) & Info().altMask);
    m_label = LoadText(alternative ? Info().altLabel : Info().type, kShortTextCapacity);
    if (m_label.GetText()) m_plainLabel = m_label.GetText();
    m_sourceSuffix = StringObjectPtr(Info().exportSuffix);
    m_entrySuffix = StringObjectPtr(Info().entrySuffix);
  }

  HRESULT HasChildren(LONG* flag) override {
    if (!flag) return E_INVALIDARG;
    return ListEntries(flag, Info().test);
  }

  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    ListObjectPtr list;
    const HRESULT collected = Collect(list);
    DestroyListWindow();
    if (FAILED(collected)) return collected;
    return HandOutEnumerator(list, out);
  }

 private:
  // Lists both patterns into the listing, through the machine for applications when the IDE asks so (its
  // lines come through the hidden list window, already in order). Fails with the reason of a library that
  // does not open; one that stops listing part-way keeps what it listed and says so in the node's label.
  // S_FALSE when no list could be made.
  HRESULT FillList(StringObjectPtr& path, qxlib::EntryListing& listing) {
    const std::u16string patterns[] = {u".*" + std::u16string(Info().entrySuffix) + u"$",
                                       u".*" + std::u16string(Info().exportSuffix) + u"$"};
    std::optional<IdeModule> machine;
    if (Kind == NodeKind::Application && HasService(m_services.Get(), IID_IQX_EntryListingService))
      machine.emplace(kVirtualMachineModule);
    bool whole = true;
    bool listed = false;
    if (machine && HasListingFunctions(*machine)) {
      GetPath(path, nullptr);
      if (!path) return S_FALSE;
      void* library = nullptr;
      const HRESULT opened = OpenLibraryManager(path, &library, machine->Get());
      if (FAILED(opened) || !library) return FAILED(opened) ? opened : E_FAIL;
      if (HWND window = CreateListWindow()) {
        for (const auto& pattern : patterns)
          whole = SUCCEEDED(ListLibraryEntries(library, pattern.c_str(), nullptr, m_listContext, machine->Get())) && whole;
        const int count = static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
        std::u16string line;
        for (int i = 0; i < count; ++i)
          if (ReadLineInto(i, line)) listing.Add(line);
        DestroyListWindow();
        listed = true;
      }
      CloseLibraryManager(library, machine->Get());
    } else {
      HLIBRARY library = nullptr;
      GetPath(path, &library);
      if (!library) {
        const DWORD error = GetLastError();
        return path ? HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE) : S_FALSE;
      }
      if (m_listContext) {
        whole = listing.ListSuffixes(library, Info().entrySuffix, Info().exportSuffix) >= 0;
        listing.Sort();
        listed = true;
      }
      ShrLibraryClose(library);
    }
    m_label.Assign(whole ? m_plainLabel.c_str() : text::Format(u"%s (incomplete)", m_plainLabel.c_str()).c_str());
    return listed ? S_OK : S_FALSE;
  }

  bool PassesLineTest(std::u16string_view line) const {
    if (line.empty() || line[0] != Info().exportSuffix[2]) return false;
    if (Info().test == u' ') return true;
    size_t dot = line.find(u'.');
    return dot != std::u16string_view::npos && dot + 2 < line.size() && line[dot + 2] == Info().test;
  }

  HRESULT Collect(ListObjectPtr& list) {
    StringObjectPtr path;
    auto lines = std::make_shared<NodeLines>(m_listContext ? m_listContext->dateFormat : nullptr,
                                             m_listContext ? m_listContext->timeFormat : nullptr);
    qxlib::EntryListing& listing = lines->listing;
    if (const HRESULT filled = FillList(path, listing); filled != S_OK) return FAILED(filled) ? filled : S_OK;
    if (listing.Count() == 0) return S_OK;
    ItemUrl url = ItemUrl::Parse(m_url.Get());
    if (!url.IsValid()) return S_OK;
    std::optional<ProjectFilter> projects;
    if (Kind == NodeKind::Project) projects.emplace(m_services.Get(), url, path.GetText());
    // What every entry shares is made once: its service and type, and its parent node (the library's).
    auto parents = std::make_shared<PreparedParents>();
    {
      ItemUrl parent = ItemUrl::Parse(m_url.Get());
      parent.Replace(kUrlService, kFileService);
      parent.Remove(kUrlObject);
      parent.Remove(kUrlType);
      StringObjectPtr parentUrl;
      if (SUCCEEDED(parent.Format(parentUrl.Out()))) *parents = CUB_ParentExpansions::Prepare(parentUrl.Get());
    }
    const StringObjectPtr service(kLibraryService);
    const StringObjectPtr type(LoadTextString(EntryTypeWord(Info().entry), kShortTextCapacity).c_str());
    // The entry's URL as the item would rewrite it: the name, then service "qxl" and the kind's type. The three
    // parts go last once; each entry then only sets its name, which keeps its place.
    url.Remove(kUrlObject);
    url.Remove(kUrlService);
    url.Remove(kUrlType);
    if (FAILED(url.Set(kUrlObject, u"")) || FAILED(url.Set(kUrlService, service.Get())) ||
        FAILED(url.Set(kUrlType, type.Get())))
      return S_OK;
    // The entries' URLs differ only in the name, which a URL writes as it stands unless it holds a character
    // URLs escape: those URLs are put together from the text written around a marker name.
    std::u16string urlBefore, urlAfter;
    const bool spliced = SplitAroundName(url, urlBefore, urlAfter);
    // Their keys, as a browser reads them from the URLs, differ only in the name too.
    std::shared_ptr<const UrlKeyTemplate> urlKeys = spliced ? KeysAroundName(urlBefore, urlAfter) : nullptr;
    std::u16string name, childText;
    // Made once, each entry setting its own parts: the shared parts' references are not taken per entry.
    PreparedEntry prepared = {nullptr, type.Get(), nullptr, std::move(parents), std::move(lines), 0};
    // Whether the IDE has a painter, which an entry's source-control state is read through, is asked once.
    prepared.noPainter = !QueryServiceAs<IPL_PainterService>(m_services.Get(), kPainterService);
    prepared.urlKeys = std::move(urlKeys);
    for (size_t i = 0; i < listing.Count(); ++i) {
      std::u16string_view text(listing.Line(i));
      if (!PassesLineTest(text)) continue;
      name.assign(EntryNameOf(text));
      if (projects && !projects->Lists(name.c_str())) continue;
      StringObjectPtr label(name.c_str(), StringObjectPtr::DirectText{});
      StringObjectPtr childUrl;
      prepared.keyed = false;
      if (spliced && !HasEscapedCharacter(name)) {
        childText.assign(urlBefore).append(name).append(urlAfter);
        childUrl = StringObjectPtr(childText.c_str(), StringObjectPtr::DirectText{});
        if (!childUrl) continue;
        prepared.keyed = prepared.urlKeys != nullptr;
      } else {
        url.Set(kUrlObject, label.Get());
        if (FAILED(url.Format(childUrl.Out()))) continue;
      }
      prepared.url = childUrl.Get();
      prepared.label = label.Get();
      prepared.lineIndex = i;
      InterfacePtr<IUB_ProviderItem> child;
      if (FAILED(CreatePreparedEntryItem(Info().entry, m_services.Get(), prepared, nullptr, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(child.Out()))))
        return E_FAIL;
      list.Append(child.Get());
    }
    return S_OK;
  }

  static constexpr std::u16string_view kMarker = u"\uFDD0entry\uFDD0";

  // The URL's text before and after its object name, from a marker name written in its place; false when
  // the marker does not come out once, as it went in.
  static bool SplitAroundName(ItemUrl& url, std::u16string& before, std::u16string& after) {
    StringObjectPtr formatted;
    if (FAILED(url.Set(kUrlObject, std::u16string(kMarker).c_str())) || FAILED(url.Format(formatted.Out())))
      return false;
    const std::u16string_view text = text::View(formatted.GetText());
    const size_t at = text.find(kMarker);
    if (at == std::u16string_view::npos || text.find(kMarker, at + 1) != std::u16string_view::npos) return false;
    before.assign(text.substr(0, at));
    after.assign(text.substr(at + kMarker.size()));
    return true;
  }

  // The keys of the URL written around the marker name, split around it: null when the URL's keys are not read
  // in place, or the marker is not its object part or does not come out once in its identity key.
  static std::shared_ptr<const UrlKeyTemplate> KeysAroundName(std::u16string_view before, std::u16string_view after) {
    std::u16string marked(before);
    marked.append(kMarker).append(after);
    std::u16string identity;
    const std::optional<ItemUrl::TextKeyParts> parts = ItemUrl::AppendPlainTextKeys(marked, identity);
    if (!parts || !parts->object || *parts->object != kMarker) return nullptr;
    const size_t at = identity.find(kMarker);
    if (at == std::u16string::npos || identity.find(kMarker, at + 1) != std::u16string::npos) return nullptr;
    auto keys = std::make_shared<UrlKeyTemplate>();
    keys->identityBefore = identity.substr(0, at);
    keys->identityAfter = identity.substr(at + kMarker.size());
    if (parts->path) keys->path.emplace(*parts->path);
    return keys;
  }

  // The entry name of a listing line: after the kind letter, up to the first "." (or blank).
  static std::u16string_view EntryNameOf(std::u16string_view line) {
    size_t end = line.find(u'.');
    if (end == std::u16string_view::npos) end = line.find(u' ');
    return line.substr(1, end == std::u16string_view::npos ? std::u16string_view::npos : end - 1);
  }

  // The node's listing, kept by its items until they read their details: an entry's details are its line,
  // followed straight by its exported source's line (found by the list's prefix search) for the kinds that
  // hand that on.
  struct NodeLines final : ListingLines {
    NodeLines(LPCWSTR dateFormat, LPCWSTR timeFormat) : listing(dateFormat, timeFormat) {}
    std::pair<std::u16string_view, std::u16string_view> LinesAt(size_t index) const override {
      const std::u16string_view line = listing.Line(index);
      if (!Info().sourceLine) return {line, {}};
      key.assign(u"s");
      key += EntryNameOf(line);
      key += u'.';
      key += Info().exportSuffix;
      const size_t found = listing.FindPrefix(key);
      return {line, found != std::u16string_view::npos ? std::u16string_view(listing.Line(found)) : std::u16string_view()};
    }
    qxlib::EntryListing listing;
    // The source's name, made in one buffer for every entry.
    mutable std::u16string key;
  };

  std::u16string m_plainLabel;
};

}  // namespace
}  // namespace qxlib

#define QX_DEFINE_KIND_NODE_CREATOR(name, kind)                                                             \
  HRESULT name(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {              \
    return qxlib::CreateAndQuery<qxlib::KindNode<qxlib::NodeKind::kind>>(riid, out, services, url);       \
  }
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateLibraryApplicationExpansions, Application)  // CUB_LibraryApplicationExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateGridletExpansions, Gridlet)  // CUB_GridletExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateFunctionExpansions, Function)  // CUB_FunctionExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateMenuExpansions, Menu)  // CUB_MenuExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreatePipeLineExpansions, PipeLine)  // CUB_PipeLineExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateProjectExpansions, Project)  // CUB_ProjectExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateProxyExpansions, Proxy)  // CUB_ProxyExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateQueryExpansions, Query)  // CUB_QueryExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateStructureExpansions, Structure)  // CUB_StructureExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateLibraryUserObjectExpansions, UserObject)  // CUB_LibraryUserObjectExpansions
QX_DEFINE_KIND_NODE_CREATOR(UB_CreateWindowExpansions, Window)  // CUB_WindowExpansions
#undef QX_DEFINE_KIND_NODE_CREATOR
