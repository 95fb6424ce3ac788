// items_fixture.h - a host on a drive of the test's own, test items that expose what derived items use,
// and ways to read an item's properties.
#pragma once

#include <qxhost/host.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/provider_fakes.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"
#include "testkit/testkit.h"

namespace itemstest {

inline InterfacePtr<IStringObject> Str(const char16_t* text) {
  IStringObject* object = nullptr;
  EXPECT_EQ(S_OK, ShrStringCreate(text, &object));
  return InterfacePtr<IStringObject>::Adopt(object);
}

// The text of a string object; "<none>" for null, so that a missing value shows in a failure.
inline std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return u"<none>";
  return text;
}

// A property through IQX_PropertySet; "<E_FAIL>"-style text for a failure, so cases compare in one line.
inline std::u16string Property(IUnknown* item, const char16_t* name) {
  InterfacePtr<IQX_PropertySet> properties;
  if (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
    return u"<no property set>";
  IStringObject* value = nullptr;
  HRESULT result = properties->GetProperty(Str(name).Get(), &value);
  if (FAILED(result)) return result == E_FAIL ? u"<E_FAIL>" : u"<failed>";
  std::u16string text = TextOf(value);
  value->Release();
  return text;
}

inline std::u16string Property(IUB_ProviderItem* item, const char16_t* name) {
  return Property(static_cast<IUnknown*>(item), name);
}

// The value of a URL part; "<none>" when absent.
std::u16string UrlPart(const std::u16string& url, const char16_t* part);

// The reference count without changing it.
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// An item whose fields and children the test sets, and which exposes the members derived items use. Extra
// string properties answer before the base's.
template <typename Base>
class TestItemOf : public Base {
 public:
  TestItemOf(IQX_ServiceContainer* services, IStringObject* url) : Base(services, url) {}

  using CUB_ProviderItem::AllocListBoxTextBuffer;
  using CUB_ProviderItem::AllocStringBuffer;
  using CUB_ProviderItem::AppendServiceCommands;
  using CUB_ProviderItem::CloseLibraryManager;
  using CUB_ProviderItem::ListLibraryEntries;
  using CUB_ProviderItem::OpenLibraryManager;
  using CUB_ProviderItem::SetTypeFromString;

  void SetLabel(LPCWSTR text) { this->m_label.Assign(text); }
  void SetType(LPCWSTR text) { this->m_type.Assign(text); }
  void SetSize(LPCWSTR text) { this->m_size.Assign(text); }
  void SetImages(LONG image, LONG selected, LONG expanded, LONG state) {
    this->m_imageIndex = image;
    this->m_selectedImageIndex = selected;
    this->m_expandedImageIndex = expanded;
    this->m_stateImageIndex = state;
  }
  void SetHasChildren(LONG flag) { this->m_hasChildren = flag; }
  void SetExtra(const std::u16string& name, const std::u16string& value) { m_extra[name] = value; }
  void SetExtraNumber(const std::u16string& name, LONG value) { m_numbers[name] = value; }
  void AddChild(IUB_ProviderItem* child) { m_children.emplace_back(child); }

  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    if (m_children.empty()) return Base::GetChildren(out);
    ICollectionObject* list = nullptr;
    if (FAILED(ShrCollectionCreate(&list))) return E_FAIL;
    for (const auto& child : m_children) list->Append(child.Get());
    HRESULT result = list->Enumerate(out);
    list->Release();
    return result;
  }
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    auto found = m_extra.find(TextOf(name));
    if (found == m_extra.end()) return Base::GetProperty(name, value);
    return ShrStringCreate(found->second.c_str(), value);
  }
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override {
    auto found = m_numbers.find(TextOf(name));
    if (found == m_numbers.end()) return Base::GetLongProperty(name, value);
    *value = found->second;
    return S_OK;
  }

  IStringObject* Url() const { return this->m_url.Get(); }

 private:
  std::map<std::u16string, std::u16string> m_extra;
  std::map<std::u16string, LONG> m_numbers;
  std::vector<InterfacePtr<IUB_ProviderItem>> m_children;
};

using TestItem = TestItemOf<CUB_ObjectItem>;
using TestExpansion = TestItemOf<CUB_ExpansionItem>;

// Creates a test item with the creator's reference adopted.
template <typename Item = TestItem>
InterfacePtr<Item> MakeItem(IQX_ServiceContainer* services, const char16_t* url) {
  InterfacePtr<IStringObject> text = url ? Str(url) : InterfacePtr<IStringObject>();
  return InterfacePtr<Item>::Adopt(new Item(services, text.Get()));
}

// A host in the test's process on a drive of its own; fakes reset; no item outlives a test.
class ItemsTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    fakes::ResetProviderFakes();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
  }
  void TearDown() override {
    fakes::ResetProviderFakes();
    EXPECT_EQ(0, CUB_ProviderItem::LiveItemCount()) << "an item outlived the test";
    m_host.reset();
    DriveSandbox::TearDown();
  }
  IQX_ServiceContainer* Services() { return m_host->Services(); }

  std::unique_ptr<qxhost::IdeHost> m_host;
};

}  // namespace itemstest
