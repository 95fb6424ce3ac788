// class_items_fixture.h - the class-browser items below the sample workspace's entries, made as the library
// provider and the browsers make them, with ways to walk them by label and read their leaves.
#pragma once

#include "objectbrowser/class_items.h"
#include "providers_fixture.h"

namespace classitemstest {

using providerstest::Items;
using providerstest::Property;
using providerstest::Str;

class ClassItemsTest : public providerstest::ProvidersTest {
 protected:
  // The sample written and opened as the IDE's workspace; its target is current.
  void SetUp() override;

  // The URL of an entry of the sample as a workspace tree names it.
  std::u16string EntryUrl(std::u16string_view library, std::u16string_view object, std::u16string_view type);
  // The "Browse Categories" folder of an entry.
  InterfacePtr<IUB_ProviderItem> Categories(std::u16string_view library, std::u16string_view object,
                                            std::u16string_view type);
  // The item made from the URL by the provider manager, as a browser remakes it.
  InterfacePtr<IUB_ProviderItem> Remade(IUB_ProviderItem* item);
  // Walks down the labels ("/" between them); null when one is missing.
  InterfacePtr<IUB_ProviderItem> Walk(IUB_ProviderItem* from, std::u16string_view path);
  static InterfacePtr<IUB_ProviderItem> WalkFrom(IUB_ProviderItem* at, std::u16string_view path);
  // The leaves of a category: for each "Properties" folder below it, the label of its one member leaf.
  std::vector<InterfacePtr<IUB_ProviderItem>> Leaves(IUB_ProviderItem* category, HRESULT* result = nullptr);
  static std::vector<std::u16string> LabelsOf(const Items& items) { return Column(items, u"Label"); }
  // A URL part of an item's URL; "<none>" when absent.
  static std::u16string UrlPartOf(IUB_ProviderItem* item, const char16_t* part);
  // The output window's lines the IDE shows.
  std::vector<std::u16string> OutputLines() const;
  // The image index the item answers, or -1.
  static LONG ImageOf(IUB_ProviderItem* item, const char16_t* name = u"ImageIndex");
  // Images in the browsers' image list now.
  int ImageCount();
  // Writes a source entry into a sample library and imports it into the current target's machine.
  bool PutObject(std::u16string_view library, std::u16string_view entry, const std::u16string& source);
  IdeContext* TargetContext();
};

std::u16string SourceText(std::initializer_list<std::u16string_view> lines);

}  // namespace classitemstest
