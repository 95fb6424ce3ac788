// The named-object context and the ordered key/text store.
#include <gtest/gtest.h>

#include "source_control_context.h"
#include "settings/source_control_data.h"
#include "test_helpers.h"

using namespace SourceControlNS;
using enginetest::Tracked;


TEST(SourceControlContext, ReplacingAnObjectDestroysThePreviousOneOnce) {
  int destroyed = 0;
  CSourceControlContext context;
  auto* first = new Tracked(&destroyed);
  auto* second = new Tracked(&destroyed);
  context.SetObject(kGitClientName, first);
  context.SetObject(kGitClientName, second);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(second, context.GetObject(kGitClientName));
  // Storing the object that is already there keeps it alive.
  context.SetObject(kGitClientName, second);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(second, context.GetObject(kGitClientName));
  context.SetObject(kGitClientName, nullptr);
  EXPECT_EQ(2, destroyed);
  EXPECT_EQ(nullptr, context.GetObject(kGitClientName));
}

TEST(SourceControlContext, NamesMatchExactlyAndCaseSensitively) {
  int destroyed = 0;
  CSourceControlContext context;
  EXPECT_EQ(nullptr, context.GetObject(kRegInfoName));
  auto* object = new Tracked(&destroyed);
  context.SetObject(kRegInfoName, object);
  EXPECT_EQ(object, context.GetObject(u"ISourceControlRegInfo"));
  EXPECT_EQ(nullptr, context.GetObject(u"isourcecontrolreginfo"));
  EXPECT_EQ(nullptr, context.GetObject(u"ISourceControlRegInf"));
}

TEST(SourceControlContext, ClearingRunsEveryDestructorWhateverTheNameAndLeavesItUsable) {
  int destroyed = 0;
  {
    CSourceControlContext context;
    const char16_t* names[] = {kSvnClientName, kGitClientName, kRegInfoName, kStatusConverterName,
                               kTreeviewObserverName, u"AnyOtherName"};
    for (const char16_t* name : names) context.SetObject(name, new Tracked(&destroyed));
    context.ClearObjects();
    EXPECT_EQ(6, destroyed);
    EXPECT_EQ(nullptr, context.GetObject(kGitClientName));
    context.SetObject(kGitClientName, new Tracked(&destroyed));
    EXPECT_NE(nullptr, context.GetObject(kGitClientName));
  }
  EXPECT_EQ(7, destroyed) << "destroying the context destroys what it still holds";
}

TEST(SourceControlData, IteratesKeysInOrderAndEndsWithAnEmptyKey) {
  CSourceControlData data;
  data.SetText(u"b", u"2");
  data.SetText(u"a", u"1");
  data.SetText(u"c", u"3");
  data.SetText(u"B", u"upper");  // code units order: upper case before lower case
  std::vector<std::u16string> keys;
  for (data.First(); data.HasMore();) keys.push_back(data.Next());
  EXPECT_EQ((std::vector<std::u16string>{u"B", u"a", u"b", u"c"}), keys);
  EXPECT_EQ(0, data.HasMore());
  EXPECT_EQ(u"", data.Next());
}

TEST(SourceControlData, ReplacesRemovesAndAnswersEmptyForMissingKeys) {
  CSourceControlData data;
  EXPECT_EQ(u"", data.GetText(u"missing"));
  EXPECT_EQ(0, data.SetText(u"Type", u"Git"));
  EXPECT_EQ(0, data.SetText(u"Type", u"None"));
  EXPECT_EQ(u"None", data.GetText(u"Type"));
  data.First();
  EXPECT_EQ(u"Type", data.Next());
  EXPECT_EQ(0, data.HasMore()) << "replacing keeps one entry";
  data.RemoveKey(u"missing");
  data.RemoveKey(u"Type");
  EXPECT_EQ(u"", data.GetText(u"Type"));
  data.SetText(u"x", u"1");
  data.First();
  data.RemoveAll();
  EXPECT_EQ(0, data.HasMore());
  data.First();
  EXPECT_EQ(0, data.HasMore());
}

TEST(SourceControlData, AnUnstartedCursorHasNothingToHandOut) {
  CSourceControlData data;
  data.SetText(u"a", u"1");
  EXPECT_EQ(0, data.HasMore());
  EXPECT_EQ(u"", data.Next());
}
