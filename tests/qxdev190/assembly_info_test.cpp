// The texts of a target's .NET assemblies as the "Files" node of a target reads them: the records the target's
// assemblies interface puts in a list, copied into two texts of 261 characters each.
#include <qxmt190.h>

#include "dev_fixture.h"

namespace {

using devtest::CallSlot;
using devtest::DevTest;

using AssemblyInfoTest = DevTest;

// Buffers filled with a mark, so that a copy that was refused shows whether they were emptied.
struct Texts {
  Texts() {
    std::fill(std::begin(target), std::end(target), u'x');
    std::fill(std::begin(path), std::end(path), u'x');
  }
  WCHAR target[DEV_ASSEMBLY_TEXT_CHARS];
  WCHAR path[DEV_ASSEMBLY_TEXT_CHARS];
};

TEST_F(AssemblyInfoTest, TheSampleTargetsAssemblyGivesItsTargetTextAndPath) {
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"));
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  IQX_Target* target = Target(Path(u"sample\\app.qxt"));
  ASSERT_NE(nullptr, target);
  void* assemblies = nullptr;
  ASSERT_EQ(S_OK, target->QueryInterface(IID_IQX_DotNetAssemblies, &assemblies));
  // A list of the application object's pool, filled by operation 3 and read entry by entry.
  ShrList* list = ShrListCreate(m_host->Context()->pool, 0);
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(assemblies, 3, list));
  std::vector<std::pair<std::u16string, std::u16string>> read;
  while (auto* entry = static_cast<const QX_DotNetAssemblyRecord*>(ShrListNext(list))) {
    Texts texts;
    ASSERT_EQ(1, DevGetProjectInfo(entry, texts.target, texts.path));
    read.emplace_back(texts.target, texts.path);
  }
  EXPECT_EQ((std::vector<std::pair<std::u16string, std::u16string>>{{u"orders.qxm", Path(u"sample\\orders.qxm")}}),
            read);
  ShrListDestroyAll(list);
  static_cast<IUnknown*>(assemblies)->Release();
  target->Release();
}

TEST_F(AssemblyInfoTest, ARecordThatDoesNotFitOrIsMissingIsRefusedWithEmptyTexts) {
  const std::u16string longest(DEV_ASSEMBLY_TEXT_CHARS - 1, u'a');
  const std::u16string tooLong(DEV_ASSEMBLY_TEXT_CHARS, u'a');
  const QX_DotNetAssemblyRecord fits = {longest.c_str(), longest.c_str()};
  const QX_DotNetAssemblyRecord longTarget = {tooLong.c_str(), u"T:\\a.qxm"};
  const QX_DotNetAssemblyRecord longPath = {u"a.qxm", tooLong.c_str()};
  const QX_DotNetAssemblyRecord noTarget = {nullptr, u"T:\\a.qxm"};
  const QX_DotNetAssemblyRecord noPath = {u"a.qxm", nullptr};

  Texts texts;
  ASSERT_EQ(1, DevGetProjectInfo(&fits, texts.target, texts.path));
  EXPECT_EQ(longest, std::u16string(texts.target));
  EXPECT_EQ(longest, std::u16string(texts.path));

  struct Case {
    const char* name;
    const QX_DotNetAssemblyRecord* entry;
    DWORD error;
  };
  const Case kCases[] = {
      {"a target text longer than the buffer", &longTarget, ERROR_INSUFFICIENT_BUFFER},
      {"a path longer than the buffer", &longPath, ERROR_INSUFFICIENT_BUFFER},
      {"no target text", &noTarget, ERROR_INVALID_PARAMETER},
      {"no path", &noPath, ERROR_INVALID_PARAMETER},
      {"no record", nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Texts refused;
    EXPECT_EQ(0, DevGetProjectInfo(c.entry, refused.target, refused.path));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(u"", std::u16string(refused.target));
    EXPECT_EQ(u"", std::u16string(refused.path));
  }
  // A missing buffer: the other one is still emptied.
  Texts one;
  EXPECT_EQ(0, DevGetProjectInfo(&fits, nullptr, one.path));
  EXPECT_EQ(u"", std::u16string(one.path));
  EXPECT_EQ(0, DevGetProjectInfo(&fits, one.target, nullptr));
  EXPECT_EQ(u"", std::u16string(one.target));
}

}  // namespace
