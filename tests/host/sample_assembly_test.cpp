// sample_assembly_test.cpp - the .NET assembly of the sample workspace, as the browsers reach it: listed by the
// target's .NET assemblies interface and read by the metadata library, loaded by name as they load it.
#include <module_export.h>
#include <qxmt190.h>

#include "host_fixture.h"

namespace {

// Each test starts with the sample workspace written to disk by an external program and already
// opened in the host.
class SampleAssemblyTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The program has to finish before OpenWorkspace, which needs its files; any result but 0 ends
    // SetUp here.
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
    EXPECT_TRUE(m_host->TakeProblems().empty());
  }
};

TEST_F(SampleAssemblyTest, TheTargetListsTheAssemblyAndItsFileReadsAsOne) {
  auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  ASSERT_NE(nullptr, workspace);
  IUnknown* target = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, static_cast<LPCWSTR>(u"app"), &target));
  workspace->Release();
  void* assemblies = nullptr;
  // Operation 0 is QueryInterface, called by number, so the identifier goes in by address, as a
  // C++ reference does at that level.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(target, 0, &IID_IQX_DotNetAssemblies, &assemblies));

  ShrPool* pool = ShrHeapCreate(0);
  ShrList* list = ShrListCreate(pool, 0);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 3, list));
  std::vector<std::pair<std::u16string, std::u16string>> listed;
  // The pair copies both texts out of the record, so listed stays valid after the list and its
  // pool are destroyed.
  while (auto* record = static_cast<QX_DotNetAssemblyRecord*>(ShrListNext(list)))
    listed.emplace_back(record->target, record->path);
  ASSERT_EQ((std::vector<std::pair<std::u16string, std::u16string>>{{u"orders.qxm", Path(u"sample\\orders.qxm")}}),
            listed);

  HMODULE metadata = LoadLibraryW(u"qxmt190.dll");
  ASSERT_NE(nullptr, metadata);
  auto create = QX_EXPORT(metadata, QX_CreateDNTargetDNAEntry);
  ASSERT_NE(nullptr, create);
  IQX_DNAEntry* entry = nullptr;
  // The exact match asserted above guarantees one pair, so listed[0] exists here.
  ASSERT_EQ(S_OK, create(static_cast<IUnknown*>(assemblies), listed[0].first.c_str(), listed[0].second.c_str(), &entry));
  // The assembly's types, by full name (operation 4 of each node of the entry's kind-1 collection).
  IQX_DNACollection* types = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(entry, 6, LONG{1}, &types));
  std::vector<std::u16string> names;
  IQX_DNANode* node = nullptr;
  // Asks for one node at a time, so no fetched count is needed; any answer but S_OK, or a null
  // node, ends the loop.
  while (CallSlot<HRESULT>(types, 3, ULONG{1}, &node, static_cast<ULONG*>(nullptr)) == S_OK && node) {
    IStringObject* name = nullptr;
    // A failed name is kept as <failed>, so the comparison below shows it instead of silently
    // losing a node.
    names.push_back(SUCCEEDED(CallSlot<HRESULT>(node, 4, &name)) ? TextOf(name) : u"<failed>");
    node->Release();
  }
  EXPECT_EQ((std::vector<std::u16string>{u"Orders.OrderService", u"Orders.OrderState"}), names);
  // The collection and the entry come from qxmt190.dll, so they are released while it is still
  // loaded.
  types->Release();
  entry->Release();
  FreeLibrary(metadata);

  // The list was made from the pool, so it goes first.
  ShrListDestroy(list);
  ShrHeapDestroy(pool);
  static_cast<IUnknown*>(assemblies)->Release();
  target->Release();
}

}  // namespace
