// browse_command.cpp - "orvanta browse": a frame window with the painter module's tree and list browsers over
// the real providers, rooted at a file, walked down a path of node labels, and printed as text.
#include "browse_command.h"

#include <automation.h>
#include <module_export.h>
#include <painter_exports.h>
#include <qxhost/host.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog_answers.h"
#include "framework/browser/browser_interface.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/path_policy.h"
#include "tree_path.h"

namespace {

using CreateNode = decltype(&FP_CreateFileExpansions);

// The part of a TREEPATH that names a target's namespaces: its "Files" node listing namespaces in place of
// libraries, which the workspace tree does not show as a node of its own.
constexpr char16_t kNamespacesPart[] = u"Namespaces";

// The URL of the item the tree starts at: the open workspace or project for their files, else the file
// provider's item of the path.
std::u16string RootUrl(const std::u16string& path, const std::u16string& extension) {
  if (extension == u".qxw") return u"file://" + path + u"?type=Workspaces";
  if (extension == u".gtp") return u"file://" + path + u"?type=Gridlet Project";
  return u"file://" + path;
}

struct ItemRelease {
  void operator()(IUB_ProviderItem* item) const { item->Release(); }
};
using ItemRef = std::unique_ptr<IUB_ProviderItem, ItemRelease>;

class Browsers {
 public:
  Browsers(qxhost::IdeHost& host, HMODULE module) : m_host(host) {
    auto tree = QX_EXPORT(module, PL_CreateTreeBrowser);
    auto list = QX_EXPORT(module, PL_CreateListBrowser);
    auto manager = QX_EXPORT(module, PL_CreateProviderManager);
    m_createFiles = QX_EXPORT(module, FP_CreateFileExpansions);
    if (!tree || !list || !manager) return;
    // A person sees the frame; the automation acts only on what is shown.
    ShowWindow(host.Frame(), SW_SHOW);
    tree(host.Services(), IID_IUB_Browser, host.Frame(), reinterpret_cast<void**>(&m_tree));
    list(host.Services(), IID_IUB_Browser, host.Frame(), 1, reinterpret_cast<void**>(&m_list));
    manager(host.Services(), IID_IUB_ProviderManager, reinterpret_cast<void**>(&m_manager));
    if (m_tree) m_tree->Move(0, 0, 300, 600);
    if (m_list) m_list->Move(300, 0, 800, 600);
  }
  ~Browsers() {
    // Each browser lets go of its items and event sources with its window, as a painter's view ends.
    for (IUB_Browser* browser : {m_list, m_tree}) {
      if (!browser) continue;
      HWND window = nullptr;
      browser->GetWindow(&window);
      if (window) DestroyWindow(window);
      browser->Release();
    }
    if (m_manager) m_manager->Release();
  }
  Browsers(const Browsers&) = delete;
  Browsers& operator=(const Browsers&) = delete;

  bool Ready() const { return m_tree && m_list && m_manager; }

  bool OpenRoot(const std::u16string& url) {
    IStringObject* text = nullptr;
    if (FAILED(ShrStringCreate(url.c_str(), &text))) return false;
    IUB_ProviderItem* item = nullptr;
    HRESULT made = m_manager->CreateItem(text, &item);
    text->Release();
    if (FAILED(made) || !item) return false;
    HRESULT opened = m_tree->OpenRoot(item);
    item->Release();
    return SUCCEEDED(opened);
  }

  // Expands the tree down the parts; the part not found, or empty when all were. Below the tree's nodes (a
  // target's namespaces) the parts name children of items, and the list shows the last one.
  std::u16string Walk(const std::vector<std::u16string>& parts) {
    HWND tree = TreeControl();
    HTREEITEM node = TreeView_GetRoot(tree);
    if (node) Expand(tree, node);
    ItemRef group;   // shown in place by the tree
    ItemRef beyond;  // below the tree's nodes
    for (const auto& part : parts) {
      if (beyond) {
        beyond = ItemRef(ChildNamed(beyond.get(), part));
        if (!beyond) return part;
        continue;
      }
      HTREEITEM found = nullptr;
      for (HTREEITEM child = TreeView_GetChild(tree, node); child && !found;
           child = TreeView_GetNextSibling(tree, child))
        if (NamesNode(part, TreeNodeText(tree, child))) found = child;
      group.reset();
      if (!found) {
        // The tree shows some groups' children in place of the group ("Targets" below a workspace).
        group = ItemRef(GroupShownInPlace(tree, node, part));
        if (group) continue;
        beyond = ItemRef(NamespacesOf(tree, node, part));
        if (beyond) continue;
        return part;
      }
      node = found;
      Expand(tree, node);
    }
    // The list shows the last node named; for a group the tree shows in place, the node that holds it,
    // whose list holds the group's members too.
    if (node) {
      automation::SelectTreeItem(tree, node);
      if (beyond)
        m_list->OpenRoot(beyond.get());
      else
        OpenSelectionInList();
    }
    return {};
  }

  void Print() {
    std::printf("%s\n%s", automation::RenderUtf8(TreeControl()).c_str(), automation::RenderUtf8(ListControl()).c_str());
  }

 private:
  HWND TreeControl() const {
    HWND control = nullptr;
    m_tree->GetControl(&control);
    return control;
  }
  HWND ListControl() const {
    HWND control = nullptr;
    m_list->GetControl(&control);
    return control;
  }
  // The tree learns whether a node has children when the IDE is idle, as a person's IDE would be.
  void Expand(HWND tree, HTREEITEM node) {
    m_host.RunIdle();
    automation::ExpandTreeItem(tree, node);
    m_host.RunIdle();
  }
  // The item of a node, through the tree's selection.
  IUB_ProviderItem* ItemOf(HWND tree, HTREEITEM node) {
    automation::SelectTreeItem(tree, node);
    IEnumObjects* selection = nullptr;
    if (FAILED(m_tree->GetSelection(&selection)) || !selection) return nullptr;
    IUnknown* first = nullptr;
    IUB_ProviderItem* item = nullptr;
    if (selection->Next(1, &first, nullptr) == S_OK && first) {
      first->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(&item));
      first->Release();
    }
    selection->Release();
    return item;
  }
  static std::u16string Label(IUnknown* item) { return Property(item, u"Label"); }
  static std::u16string Property(IUnknown* item, const char16_t* property) {
    IQX_PropertySet* properties = nullptr;
    std::u16string label;
    IStringObject *name = nullptr, *value = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties))) && properties &&
        SUCCEEDED(ShrStringCreate(property, &name)) && SUCCEEDED(properties->GetProperty(name, &value)) && value) {
      LPCWSTR buffer = nullptr;
      if (SUCCEEDED(value->GetBuffer(&buffer)) && buffer) label = buffer;
    }
    for (IUnknown* held : {static_cast<IUnknown*>(value), static_cast<IUnknown*>(name),
                           static_cast<IUnknown*>(properties)})
      if (held) held->Release();
    return label;
  }
  // The child of that label of the node's item that the tree does not show as a node of its own, with a
  // reference for the caller; null when there is none.
  IUB_ProviderItem* GroupShownInPlace(HWND tree, HTREEITEM node, const std::u16string& part) {
    ItemRef item(ItemOf(tree, node));
    return item ? ChildNamed(item.get(), part) : nullptr;
  }
  // A target node's namespaces, for the part that names them, with a reference for the caller; else null.
  IUB_ProviderItem* NamespacesOf(HWND tree, HTREEITEM node, const std::u16string& part) {
    if (!m_createFiles || !NamesNode(part, kNamespacesPart)) return nullptr;
    ItemRef item(ItemOf(tree, node));
    const std::u16string url = item ? Property(item.get(), u"URL") : std::u16string();
    // A target's item names its target file as its path, before any parameter.
    if (!LowerText(url.substr(0, url.find(u'?'))).ends_with(u".qxt")) return nullptr;
    IStringObject* text = nullptr;
    if (FAILED(ShrStringCreate((url + (url.find(u'?') == std::u16string::npos ? u"?" : u"&") + u"tag=1").c_str(), &text)))
      return nullptr;
    IUB_ProviderItem* files = nullptr;
    if (FAILED(m_createFiles(m_host.Services(), text, IID_IUB_ProviderItem, reinterpret_cast<void**>(&files))))
      files = nullptr;
    text->Release();
    return files;
  }
  // The child of the item with that label, with a reference for the caller; null when there is none.
  static IUB_ProviderItem* ChildNamed(IUB_ProviderItem* item, const std::u16string& part) {
    IEnumObjects* children = nullptr;
    IUB_ProviderItem* found = nullptr;
    if (SUCCEEDED(item->GetChildren(&children)) && children) {
      IUnknown* child = nullptr;
      while (!found && children->Next(1, &child, nullptr) == S_OK && child) {
        if (NamesNode(part, Label(child))) child->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(&found));
        child->Release();
        child = nullptr;
      }
      children->Release();
    }
    return found;
  }
  // What the painter does with the tree's selection: the list shows it.
  void OpenSelectionInList() {
    IEnumObjects* selection = nullptr;
    if (FAILED(m_tree->GetSelection(&selection)) || !selection) return;
    IUnknown* first = nullptr;
    if (selection->Next(1, &first, nullptr) == S_OK && first) {
      IUB_ProviderItem* item = nullptr;
      if (SUCCEEDED(first->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(&item))) && item) {
        m_list->OpenRoot(item);
        item->Release();
      }
      first->Release();
    }
    selection->Release();
  }

  qxhost::IdeHost& m_host;
  CreateNode m_createFiles = nullptr;
  IUB_Browser* m_tree = nullptr;
  IUB_Browser* m_list = nullptr;
  IUB_ProviderManager* m_manager = nullptr;
};

}  // namespace

int RunBrowseCommand(const std::u16string& path, const std::u16string& treePath) {
  const size_t dot = path.rfind(u'.');
  const std::u16string extension =
      LowerText(dot == std::u16string::npos || path.find(u'\\', dot) != std::u16string::npos ? std::u16string()
                                                                                        : path.substr(dot));
  qxhost::HostOptions options;
  options.contextFlags = extension == u".gtp" ? kContextGridletProject : kContextWorkspace;
  options.echoOutput = true;
  auto host = qxhost::IdeHost::Create(options);
  if (!host) {
    std::fputs("orvanta: the IDE host cannot be created\n", stderr);
    return 1;
  }
  std::u16string problem;
  if (extension == u".qxw") problem = host->OpenWorkspace(path);
  if (extension == u".gtp") problem = host->OpenProject(path);
  // The file provider shows any name as an item, so a path that is not there is said here.
  if (problem.empty() && extension != u".qxw" && extension != u".gtp" &&
      GetFileAttributesW(qxlib::ActingPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
    problem = u"The file " + qxhost::ShownPath(path) + u" cannot be found.";
  if (!problem.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
    return 1;
  }
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  if (!module) {
    std::fputs("orvanta: the library painter module QXLIB190.so cannot be loaded\n", stderr);
    return 1;
  }
  int result = 0;
  {
    // A window the browsers open (a library that cannot be read says why) is printed and answered by the
    // program's answers; a message box here reports a problem.
    const int boxesBefore = MessageBoxesShown();
    Browsers browsers(*host, module);
    if (!browsers.Ready() || !browsers.OpenRoot(RootUrl(path, extension))) {
      std::fprintf(stderr, "orvanta: %s cannot be shown in the browsers\n", text::ToUtf8(qxhost::ShownPath(path)).c_str());
      result = 1;
    } else {
      const std::u16string missing = browsers.Walk(SplitTreePath(treePath));
      browsers.Print();
      if (!missing.empty()) {
        std::fprintf(stderr, "orvanta: the tree has no node \"%s\" there\n", text::ToUtf8(missing).c_str());
        result = 1;
      } else if (MessageBoxesShown() > boxesBefore) {
        std::fputs("orvanta: a message reported a problem while browsing\n", stderr);
        result = 1;
      }
    }
  }
  host.reset();
  // The module stays loaded: what it registered lives as long as the process.
  return result;
}
