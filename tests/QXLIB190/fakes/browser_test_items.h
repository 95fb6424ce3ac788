// browser_test_items.h - items for the browser tests: in-memory nodes with the children a test gives them,
// and a provider for the service "file" whose items are the folders and files of the test's drive.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"

namespace browsertest {

// A node whose label, type, URL, children and number properties the test sets. Group nodes (types such as
// "Folders" or "^Parents") derive from the expansion item, so that "^Parents" answers IsDefaultParents.
template <typename Base>
class NodeOf final : public Base {
 public:
  NodeOf(IQX_ServiceContainer* services, IStringObject* url) : Base(services, url) {}

  void SetLabel(LPCWSTR text) { this->m_label.Assign(text); }
  void SetType(LPCWSTR text) { this->m_type.Assign(text); }
  void SetPluginUrl(LPCWSTR text) { this->m_pluginUrl.Assign(text); }
  // The item's own set-type operation, which rewrites the "type" of its URL too.
  HRESULT RewriteType(UINT typeString) { return this->SetTypeFromString(typeString); }
  void SetNumber(const std::u16string& name, LONG value) { m_numbers[name] = value; }
  void AddChild(IUB_ProviderItem* child) {
    m_children.emplace_back(child);
    this->m_hasChildren = 1;
  }
  void ClearChildren() { m_children.clear(); }
  // How often the children were asked for.
  int ChildrenAsked() const { return m_childrenAsked; }

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;

 private:
  std::map<std::u16string, LONG> m_numbers;
  std::vector<InterfacePtr<IUB_ProviderItem>> m_children;
  int m_childrenAsked = 0;
};

using Node = NodeOf<CUB_ObjectItem>;
using Group = NodeOf<CUB_ExpansionItem>;

// A node for the URL text with that label and type; the holder has its only reference.
InterfacePtr<Node> MakeNode(IQX_ServiceContainer* services, LPCWSTR url, LPCWSTR label, LPCWSTR type);
InterfacePtr<Group> MakeGroup(IQX_ServiceContainer* services, LPCWSTR url, LPCWSTR type);

// The provider of the service "file" over the test's drive: a folder ("Folder", or "Drive" for a root)
// has the groups "^Parents" (its parent folder), "Folders" and "Files"; a file has type "File". Items are
// made afresh on every request, so that a refresh sees the disk as it is.
// {5C0E2D61-7A35-4B8E-9D61-3F0B6C3E4A11}
inline constexpr IID kTestFileProviderId = {0x5C0E2D61, 0x7A35, 0x4B8E, {0x9D, 0x61, 0x3F, 0x0B, 0x6C, 0x3E, 0x4A, 0x11}};
// Registers the provider's creation function in the host's configuration registry for "file".
bool RegisterTestFileProvider(IQX_ServiceContainer* services);
// How many items the provider was asked to create since it was registered.
int TestFileProviderRequests();

// The URL of a folder, drive root or file of the drive, as the provider writes it.
std::u16string FileUrl(const std::u16string& path, LPCWSTR type);

}  // namespace browsertest
