// browser_test_items.cpp - in-memory nodes and a file provider over the test's drive.
#include "fakes/browser_test_items.h"

#include <ide_config_registry.h>

#include <algorithm>

#include "framework/holders/string_object_ptr.h"
#include "framework/providers/provider.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace browsertest {
namespace {

// A null object, a failed read and a null buffer all come back as an empty string, so callers can
// compare the result without checking first.
std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return {};
  return text;
}

// An empty vector still gives an enumerator, over an empty list, so "no children" is a success and
// not an error. The out pointer goes on unchecked; the GetChildren methods test it before they
// call here.
HRESULT EnumerateAll(const std::vector<InterfacePtr<IUB_ProviderItem>>& items, IEnumObjects** out) {
  InterfacePtr<ICollectionObject> list;
  if (FAILED(ShrCollectionCreate(list.Out()))) return E_FAIL;
  for (const auto& item : items) list->Append(item.Get());
  return list->Enumerate(out);
}

template <typename T>
InterfacePtr<T> MakeItem(IQX_ServiceContainer* services, LPCWSTR url, LPCWSTR label, LPCWSTR type) {
  StringObjectPtr text(url);
  // Adopt takes over the reference the new object starts with, so nothing has to be released here.
  InterfacePtr<T> item = InterfacePtr<T>::Adopt(new T(services, text.Get()));
  item->SetLabel(label);
  item->SetType(type);
  return item;
}

// ---- The file provider -------------------------------------------------------------------------------------

int g_requests = 0;

// Exactly three characters with a colon and a backslash: "C:\" is a root, "C:" and "C:\a" are not.
// The first character is not looked at.
bool IsRoot(const std::u16string& path) { return path.size() == 3 && path[1] == u':' && path[2] == u'\\'; }

// A root is named without its backslash, since the text after the last one would be empty: "C:\"
// gives "C:", "C:\a\b.txt" gives "b.txt".
std::u16string NameOf(const std::u16string& path) {
  if (IsRoot(path)) return path.substr(0, 2);
  size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string ParentOf(const std::u16string& path) {
  if (IsRoot(path)) return {};
  size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return {};
  std::u16string parent = path.substr(0, slash);
  // Cutting "C:\a" at its last backslash leaves "C:", which IsRoot does not accept, so the
  // backslash is put back to give "C:\". "C:\a\b" simply becomes "C:\a".
  return parent.size() == 2 ? parent + u'\\' : parent;
}

// A root already ends in a backslash and must not get a second one. The folder must not be empty,
// because back() needs a character.
std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return folder.back() == u'\\' ? folder + name : folder + u'\\' + name;
}

struct Listing {
  std::vector<std::u16string> folders;
  std::vector<std::u16string> files;
};

Listing List(const std::u16string& folder) {
  Listing listing;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(Join(folder, u"*").c_str(), &found);
  // A folder that cannot be searched looks the same as an empty one.
  if (find == INVALID_HANDLE_VALUE) return listing;
  do {
    std::u16string name = found.cFileName;
    // The search also reports the folder itself and its parent under these names; as members they
    // would make the tree lead back into itself.
    if (name == u"." || name == u"..") continue;
    (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? listing.folders : listing.files).push_back(Join(folder, name));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  // The order of a directory search depends on the file system, so both lists are sorted to give
  // tests a fixed order. Comparison is by character code: "B" comes before "a".
  std::sort(listing.folders.begin(), listing.folders.end());
  std::sort(listing.files.begin(), listing.files.end());
  return listing;
}

// Declared ahead because groups make nodes and nodes make groups.
InterfacePtr<IUB_ProviderItem> ItemFor(IQX_ServiceContainer* services, const std::u16string& path, LPCWSTR type);

// A folder's group: its members are listed when the group is asked for its children.
class FileGroup final : public CUB_ExpansionItem {
 public:
  // The URL carries the folder's path with the group's type, which is what CreateItem needs to
  // make the same group again from the URL alone.
  FileGroup(IQX_ServiceContainer* services, const std::u16string& folder, LPCWSTR type)
      : CUB_ExpansionItem(services, StringObjectPtr(FileUrl(folder, type).c_str()).Get()), m_folder(folder) {
    m_type.Assign(type);
    m_label.Assign(type);
    // Set without looking at the disk, so the group of an empty folder also claims children until
    // they are listed.
    m_hasChildren = 1;
  }

  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    std::vector<InterfacePtr<IUB_ProviderItem>> members;
    std::u16string type = TextOf(m_type.Get());
    if (type == u"^Parents") {
      // A root has no parent and so yields no members. For "C:\a" the one member is "C:\" with
      // type "Drive", for "C:\a\b" it is "C:\a" with type "Folder".
      std::u16string parent = ParentOf(m_folder);
      if (!parent.empty()) members.push_back(ItemFor(m_services.Get(), parent, IsRoot(parent) ? u"Drive" : u"Folder"));
    } else {
      Listing listing = List(m_folder);
      for (const auto& path : type == u"Folders" ? listing.folders : listing.files)
        members.push_back(ItemFor(m_services.Get(), path, type == u"Folders" ? u"Folder" : u"File"));
    }
    return EnumerateAll(members, out);
  }

 private:
  std::u16string m_folder;
};

class FileNode final : public CUB_ObjectItem {
 public:
  FileNode(IQX_ServiceContainer* services, const std::u16string& path, LPCWSTR type)
      : CUB_ObjectItem(services, StringObjectPtr(FileUrl(path, type).c_str()).Get()), m_path(path) {
    m_type.Assign(type);
    m_label.Assign(NameOf(path).c_str());
    // Everything that is not a "File" counts as a folder, drives included.
    m_folder = std::u16string(type) != u"File";
    m_hasChildren = m_folder ? 1 : 0;
  }

  // Only the three groups are made here, in this order; the disk is not read until a group is
  // asked for its own children.
  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    if (!m_folder) return E_FAIL;
    std::vector<InterfacePtr<IUB_ProviderItem>> groups;
    for (LPCWSTR type : {u"^Parents", u"Folders", u"Files"}) {
      auto* group = new FileGroup(m_services.Get(), m_path, type);
      if (group) groups.push_back(InterfacePtr<IUB_ProviderItem>::Adopt(group));
    }
    return EnumerateAll(groups, out);
  }

 private:
  std::u16string m_path;
  bool m_folder;
};

InterfacePtr<IUB_ProviderItem> ItemFor(IQX_ServiceContainer* services, const std::u16string& path, LPCWSTR type) {
  return InterfacePtr<IUB_ProviderItem>::Adopt(new FileNode(services, path, type));
}

class TestFileProvider final : public CUB_Provider {
 public:
  explicit TestFileProvider(IQX_ServiceContainer* services) : CUB_Provider(services) {}

  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override {
    if (!url || !out) return E_INVALIDARG;
    // Counted before the URL is parsed, so a request that fails for lack of a path counts too, but
    // one with a null argument does not.
    ++g_requests;
    qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
    LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
    if (!path || !*path) return E_FAIL;
    // A URL without a type is taken as a folder. Beyond the group types only "File" is taken at
    // its word: otherwise the path decides, so type "Drive" with path "C:\a" gives a "Folder".
    std::u16string type = parsed.GetText(qxlib::kUrlType) ? parsed.GetText(qxlib::kUrlType) : u"Folder";
    if (type == u"Folders" || type == u"Files" || type == u"^Parents") {
      *out = new FileGroup(m_services.Get(), path, type.c_str());
    } else {
      *out = new FileNode(m_services.Get(), path, type == u"File" ? u"File" : IsRoot(path) ? u"Drive" : u"Folder");
    }
    return *out ? S_OK : E_OUTOFMEMORY;
  }
};

HRESULT CreateTestFileProvider(IQX_ServiceContainer* services, REFIID riid, void** out) {
  auto* provider = new TestFileProvider(services);
  if (!provider) return E_OUTOFMEMORY;
  // The provider is registered under its id before the caller gets its interface. QueryInterface
  // adds the caller's reference, and the Release below gives up the one from creation, whether or
  // not the query succeeded.
  services->RegisterService(kTestFileProviderId, provider);
  HRESULT result = provider->QueryInterface(riid, out);
  provider->Release();
  return result;
}

}  // namespace

template <typename Base>
HRESULT NodeOf<Base>::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  // Counted whether the children come from the test or from the base, which answers when none were
  // added or after ClearChildren.
  ++m_childrenAsked;
  if (m_children.empty()) return Base::GetChildren(out);
  return EnumerateAll(m_children, out);
}

template <typename Base>
HRESULT NodeOf<Base>::GetLongProperty(IStringObject* name, LONG* value) {
  // A number set by the test wins over the base's property of the same name; names without one go
  // to the base untouched.
  auto found = m_numbers.find(TextOf(name));
  if (found == m_numbers.end()) return Base::GetLongProperty(name, value);
  if (!value) return E_POINTER;
  *value = found->second;
  return S_OK;
}

// The two method bodies above are visible only in this source file, so each base in use must be
// instantiated here. A further base needs its own line, or tests using it fail to link.
template class NodeOf<CUB_ObjectItem>;
template class NodeOf<CUB_ExpansionItem>;

InterfacePtr<Node> MakeNode(IQX_ServiceContainer* services, LPCWSTR url, LPCWSTR label, LPCWSTR type) {
  return MakeItem<Node>(services, url, label, type);
}

InterfacePtr<Group> MakeGroup(IQX_ServiceContainer* services, LPCWSTR url, LPCWSTR type) {
  return MakeItem<Group>(services, url, type, type);
}

// Both item classes build their URL here, so the same path and type give the same text, by which
// browsers find a record again. Empty when no text could be formatted.
std::u16string FileUrl(const std::u16string& path, LPCWSTR type) {
  qxlib::ItemUrl parts = qxlib::ItemUrl::Create();
  parts.Set(qxlib::kUrlService, qxlib::kFileService);
  parts.Set(qxlib::kUrlPath, path.c_str());
  parts.Set(qxlib::kUrlType, type);
  StringObjectPtr text;
  parts.Format(text.Out());
  return text.GetText() ? text.GetText() : u"";
}

bool RegisterTestFileProvider(IQX_ServiceContainer* services) {
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  if (FAILED(services->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()))) ||
      !registry)
    return false;
  g_requests = 0;
  // Two entries link up: the service name leads to the provider's id, and the id to the creation
  // function. The second is not written when the first fails.
  return SUCCEEDED(registry->SetIdentifierValue(u"Browser", u"file", kTestFileProviderId)) &&
         SUCCEEDED(registry->SetFunctionValue(kTestFileProviderId, u"CreateFunc",
                                              reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CreateTestFileProvider))));
}

int TestFileProviderRequests() { return g_requests; }

}  // namespace browsertest
