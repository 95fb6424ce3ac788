// class_items_fixture.cpp - the class-browser items' fixture on the sample workspace.
#include "class_items_fixture.h"

#include <ide_services.h>
#include <qxvm190.h>

#include "testkit/testkit.h"

namespace classitemstest {

// Prepares the sample workspace in a running IDE host and makes the class browser's items from
// URLs, as a browser would. SetUp has to succeed before the other methods are of use: they build
// paths into the written sample, or ask the host's services for the current target. Items are made
// by EntryUrl and Categories, reached by Walk, and read through their properties. PutObject
// changes both the library and the target's machine, so that a test can browse an object it wrote
// itself.
std::u16string SourceText(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  // The last line gets its line break too, so a source ends the way its other lines do.
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// The base class comes first because its folders and host are used here. The sample must be
// written before the host opens it. A failed ASSERT in SetUp keeps googletest from running the
// test's body.
void ClassItemsTest::SetUp() {
  ProvidersTest::SetUp();
  // The program's exit code must be 0; its error output is added to the failure message, since the
  // program runs in its own process.
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"))
      << HostContents("err.txt");
  StartHost(kContextWorkspace);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
}

std::u16string ClassItemsTest::EntryUrl(std::u16string_view library, std::u16string_view object,
                                        std::u16string_view type) {
  return u"qxl://" + Path(u"sample\\") + std::u16string(library) + u"?object=" + std::u16string(object) + u"&type=" +
         std::u16string(type) + u"&target=" + Path(u"sample\\app.qxt");
}

// A failed creation is recorded but does not end the test, so the folder returned may be null; the
// walk accepts that.
InterfacePtr<IUB_ProviderItem> ClassItemsTest::Categories(std::u16string_view library, std::u16string_view object,
                                                          std::u16string_view type) {
  InterfacePtr<IUB_ProviderItem> folder;
  EXPECT_EQ(S_OK,
            CBR_CreateCategoryExpansion(Services(), Str(EntryUrl(library, object, type).c_str()).Get(), folder.Out()));
  return folder;
}

// Only what the URL says survives this: anything the item was given besides its URL, such as the
// kind of a leaf, is gone from the new one.
InterfacePtr<IUB_ProviderItem> ClassItemsTest::Remade(IUB_ProviderItem* item) { return ItemOf(Property(item, u"URL")); }

// Depth first: wrapper folders share their label, so a path may have to try each of them.
InterfacePtr<IUB_ProviderItem> ClassItemsTest::WalkFrom(IUB_ProviderItem* at, std::u16string_view path) {
  if (!at) return {};
  // The path is used up, so the item reached is the answer.
  if (path.empty()) return InterfacePtr<IUB_ProviderItem>(at);
  size_t slash = path.find(u'/');
  std::u16string_view label = path.substr(0, slash);
  // Without a slash this was the last label and the rest is empty, which ends the walk at the
  // matching child.
  std::u16string_view rest = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  for (auto& child : Children(at)) {
    if (Property(child.Get(), u"Label") != label) continue;
    // A match that leads nowhere does not end the search. For "ControlItem/st_status" a first
    // ControlItem that holds cb_ok gives null, and the loop goes on to the next child of that
    // label.
    if (auto found = WalkFrom(child.Get(), rest)) return found;
  }
  return {};
}

// Adds a recorded failure to WalkFrom, naming the path and the starting item, and still returns
// null, so callers have to expect null after it.
InterfacePtr<IUB_ProviderItem> ClassItemsTest::Walk(IUB_ProviderItem* from, std::u16string_view path) {
  InterfacePtr<IUB_ProviderItem> found = WalkFrom(from, path);
  EXPECT_TRUE(found) << "no " << text::ToUtf8(path) << " below "
                     << (from ? text::ToUtf8(Property(from, u"Label")) : "nothing");
  return found;
}

// As result tells only about the category's own expansion, a folder with no leaf or more than one
// is recorded as a failure; of several leaves the first is kept.
std::vector<InterfacePtr<IUB_ProviderItem>> ClassItemsTest::Leaves(IUB_ProviderItem* category, HRESULT* result) {
  std::vector<InterfacePtr<IUB_ProviderItem>> leaves;
  for (auto& folder : Children(category, result)) {
    EXPECT_EQ(u"Properties", Property(folder.Get(), u"Type"));
    Items leaf = Children(folder.Get());
    EXPECT_EQ(1u, leaf.size());
    if (!leaf.empty()) leaves.push_back(leaf[0]);
  }
  return leaves;
}

std::u16string ClassItemsTest::UrlPartOf(IUB_ProviderItem* item, const char16_t* part) {
  std::u16string value = itemstest::UrlPart(Property(item, u"URL"), part);
  return value;
}

std::vector<std::u16string> ClassItemsTest::OutputLines() const { return m_host->OutputLines(u"Default"); }

LONG ClassItemsTest::ImageOf(IUB_ProviderItem* item, const char16_t* name) {
  InterfacePtr<IQX_PropertySet> properties;
  LONG value = -1;
  // Three ways lead to -1: no property set, a failed read, or a property that is itself -1. The
  // value is set again after a failed read in case the call changed it.
  if (SUCCEEDED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) &&
      FAILED(properties->GetLongProperty(Str(name).Get(), &value)))
    value = -1;
  return value;
}

// Answers -1 when the service or its list cannot be had, which no real count can be.
int ClassItemsTest::ImageCount() {
  InterfacePtr<IQX_ImageListService> images;
  Services()->QueryService(IID_IQX_ImageListService, reinterpret_cast<void**>(images.Out()));
  void* list = nullptr;
  if (!images || FAILED(images->GetSmallImageList(&list))) return -1;
  return ImageList_GetImageCount(static_cast<HIMAGELIST>(list));
}

// Goes from the workspace to its current target and from there to the target's own services,
// because the context belongs to a target. Null means that one of these steps had nothing to give.
IdeContext* ClassItemsTest::TargetContext() {
  InterfacePtr<IQX_Workspace> workspace;
  Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()));
  InterfacePtr<IQX_Target> target;
  if (!workspace || FAILED(workspace->GetCurrentTarget(target.Out())) || !target) return nullptr;
  InterfacePtr<IQX_ServiceContainer> services;
  if (FAILED(target->GetServices(services.Out())) || !services) return nullptr;
  IdeContext* context = nullptr;
  services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&context));
  return context;
}

// The entry is written and closed, then the library is closed, and only then does the machine
// import the entry by the library's path. The import is left out when writing failed or there is
// no current target, and true means that both parts succeeded.
bool ClassItemsTest::PutObject(std::u16string_view library, std::u16string_view entry, const std::u16string& source) {
  std::u16string path = Path(u"sample\\") + std::u16string(library);
  HLIBRARY handle = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle) return false;
  bool written = ShrEntryOpen(handle, std::u16string(entry).c_str(), SHR_ENTRY_WRITE, u"") == 0 &&
                 ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))) > 0 &&
                 ShrEntryClose(handle) == 0;
  ShrLibraryClose(handle);
  IdeContext* context = TargetContext();
  return written && context && VmImportEntry(context->vm, path.c_str(), std::u16string(entry).c_str(), 1) == 1;
}

}  // namespace classitemstest
