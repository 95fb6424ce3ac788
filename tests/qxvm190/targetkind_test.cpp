// Target kinds as a project's context menu reads them: a kind is tested against each known kind in turn, the
// first with VmGuidMatch and the others with VmGuidEqual, and the publishable kind is checked against the
// registry's descriptor, reached through the operations by their numbers.
#include <qxvm190.h>

#include <vector>

#include "testkit/testkit.h"

namespace {

struct TargetKindRow {
  GUID kind;
  bool byMatch;  // tested with VmGuidMatch, else with VmGuidEqual
  bool debug;    // a project of the kind can be debugged
};

const TargetKindRow kTargetKindRows[] = {
    {{0x70E5D400, 0x94BA, 0x11D0, {0x98, 0xA8, 0x00, 0x80, 0x5F, 0x8A, 0x0D, 0xA5}}, true, false},
    {{0xB2862E0E, 0x86F1, 0x493E, {0x85, 0xA0, 0x17, 0x3B, 0x0D, 0xE2, 0x2A, 0x37}}, false, true},
    {{0xBC707035, 0x5C76, 0x4FF9, {0xA7, 0xCF, 0xA3, 0x0D, 0x60, 0x0F, 0xED, 0x21}}, false, true},
    {{0x8008E5F2, 0x833D, 0x4D59, {0x8B, 0x89, 0x92, 0x3A, 0xDF, 0x14, 0xD4, 0xCE}}, false, true},
    {{0x3DB3D5BD, 0x3352, 0x4EE9, {0xBD, 0x0A, 0x1C, 0x51, 0x0A, 0xB3, 0xF4, 0x31}}, false, true},
    {{0xDF93F2A2, 0xE504, 0x11D1, {0xB3, 0x0A, 0x00, 0x60, 0x08, 0x92, 0x5B, 0xD4}}, false, true},
    {{0x2AB2376B, 0xD545, 0x43D5, {0x83, 0x73, 0x0F, 0x9B, 0x4D, 0x90, 0xC7, 0x71}}, false, true},
    {{0x93E9FD66, 0x138B, 0x11D3, {0xBF, 0x8D, 0x00, 0xC0, 0x4F, 0x79, 0x47, 0xC2}}, false, false},
    {{0x3D326055, 0x5AB3, 0x11D1, {0x92, 0x81, 0x00, 0xA0, 0x24, 0x77, 0x12, 0xF1}}, false, false},
    {{0xCA82AC28, 0x36A9, 0x11D2, {0xB3, 0x0B, 0x00, 0x60, 0x08, 0x92, 0x5B, 0xD4}}, false, false},
};
constexpr size_t kPublishableRow = 2;

bool PassesKindTest(const TargetKindRow& row, const GUID& kind) {
  return (row.byMatch ? VmGuidMatch(&kind, &row.kind) : VmGuidEqual(&kind, &row.kind)) != 0;
}

// The commands a project of the kind gets: "Run" when the kind passes a row's test, "Debug" after it unless
// it passes the test of a row without debugging.
std::vector<const char*> RunCommandsOfKind(const GUID& kind) {
  bool run = false, noDebug = false;
  for (const auto& row : kTargetKindRows) {
    if (!PassesKindTest(row, kind)) continue;
    run = true;
    noDebug = noDebug || !row.debug;
  }
  std::vector<const char*> commands;
  if (run) commands.push_back("Run");
  if (run && !noDebug) commands.push_back("Debug");
  return commands;
}

// The id the registry's descriptor of the kind answers, read as the menu reads it; false when any step fails.
bool RegisteredKindId(const GUID& kind, GUID* id) {
  IVmTargetKindRegistry* registry = VmGetTargetTypeId();
  if (!registry) return false;
  IUnknown* descriptor = nullptr;
  HRESULT found = testkit::CallSlot<HRESULT>(registry, 6, &kind, &descriptor);
  registry->Release();
  if (FAILED(found) || !descriptor) return false;
  void* answer = nullptr;
  HRESULT queried = testkit::CallSlot<HRESULT>(descriptor, 0, &IID_IVmTargetKindId, &answer);
  descriptor->Release();
  if (FAILED(queried) || !answer) return false;
  HRESULT read = testkit::CallSlot<HRESULT>(answer, 3, id);
  static_cast<IUnknown*>(answer)->Release();
  return SUCCEEDED(read);
}

TEST(TargetKinds, EachKindPassesItsOwnRowOnly) {
  for (size_t i = 0; i < std::size(kTargetKindRows); ++i) {
    SCOPED_TRACE(i + 1);
    for (size_t j = 0; j < std::size(kTargetKindRows); ++j)
      EXPECT_EQ(i == j, PassesKindTest(kTargetKindRows[j], kTargetKindRows[i].kind)) << "row " << j + 1;
    std::vector<const char*> expected = {"Run"};
    if (kTargetKindRows[i].debug) expected.push_back("Debug");
    EXPECT_EQ(expected, RunCommandsOfKind(kTargetKindRows[i].kind));
  }
  // A kind one byte away from a known one passes no test.
  GUID near = kTargetKindRows[kPublishableRow].kind;
  near.Data4[7] ^= 1;
  EXPECT_TRUE(RunCommandsOfKind(near).empty());
}

TEST(TargetKinds, TheRegistryDescribesEveryKindByItsId) {
  for (const auto& row : kTargetKindRows) {
    GUID id{};
    ASSERT_TRUE(RegisteredKindId(row.kind, &id));
    EXPECT_EQ(1, VmGuidMatch(&id, &row.kind));
  }
  // The publishable kind, as the menu checks it: exactly 1.
  GUID id{};
  ASSERT_TRUE(RegisteredKindId(kTargetKindRows[kPublishableRow].kind, &id));
  EXPECT_EQ(1, VmGuidMatch(&id, &VM_TARGET_KIND_TC));
  EXPECT_EQ(0, VmGuidMatch(&id, &VM_TARGET_KIND_TB));
}

TEST(TargetKinds, UnknownKindsAndMissingIdsAreRefused) {
  GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  GUID id{};
  EXPECT_FALSE(RegisteredKindId(unknown, &id));
  IVmTargetKindRegistry* registry = VmGetTargetTypeId();
  ASSERT_NE(nullptr, registry);
  IUnknown* descriptor = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(E_FAIL, registry->GetKind(unknown, &descriptor));
  EXPECT_EQ(nullptr, descriptor);
  EXPECT_EQ(E_POINTER, registry->GetKind(VM_TARGET_KIND_TA, nullptr));
  ASSERT_EQ(S_OK, registry->GetKind(VM_TARGET_KIND_TA, &descriptor));
  void* other = nullptr;
  EXPECT_EQ(E_NOINTERFACE, descriptor->QueryInterface(IID_IStringObject, &other));
  EXPECT_EQ(nullptr, other);
  descriptor->Release();
  registry->Release();
  EXPECT_EQ(0, VmGuidEqual(nullptr, &VM_TARGET_KIND_TA));
  EXPECT_EQ(0, VmGuidMatch(&VM_TARGET_KIND_TA, nullptr));
  EXPECT_EQ(0, VmGuidMatch(nullptr, nullptr));
}

}  // namespace
