// items_plugin_commands_test.cpp - commands that registered plug-in services add to an item's menu: which
// services count, how the commands are numbered and mapped back, separators, and where it stops.
#include "fakes/plugin_fakes.h"
#include "framework/holders/list_object_ptr.h"
#include "items_fixture.h"

namespace itemstest {
namespace {

using fakes::PluginCommandSetup;
using fakes::PluginServiceSetup;

constexpr char16_t kItemUrl[] = u"file://T:\\work\\demo.qxw?type=Workspaces";
constexpr char16_t kServiceA[] = u"{6D4B3A10-0000-4000-8000-0000000000A1}";
constexpr char16_t kServiceB[] = u"{6D4B3A10-0000-4000-8000-0000000000B2}";
constexpr char16_t kServiceC[] = u"{6D4B3A10-0000-4000-8000-0000000000C3}";

// One menu action reduced to the values the cases compare. The defaulted comparison lets a whole
// menu be checked with a single EXPECT_EQ.
struct Shown {
  std::u16string label;
  LONG commandId;
  LONG separatorAfter;
  bool operator==(const Shown&) const = default;
};

LONG LongOf(IQX_PropertySet* properties, const char16_t* name) {
  // The result of the call is ignored, so a missing property shows as -1 and cannot be mistaken
  // for a separator value of 0.
  LONG value = -1;
  properties->GetLongProperty(Str(name).Get(), &value);
  return value;
}

// The actions in the list as the menu reads them.
std::vector<Shown> ActionsMade(ListObjectPtr& list) {
  std::vector<Shown> shown;
  InterfacePtr<IEnumObjects> actions;
  // A list that gives no enumerator counts as an empty menu.
  if (FAILED(list.Op13(actions.Out())) || !actions) return shown;
  for (InterfacePtr<IUnknown> action; actions->Next(1, action.Out(), nullptr) == S_OK;) {
    InterfacePtr<IQX_PropertySet> properties;
    // Objects without a property set are left out of the result, which is why some cases also
    // check CountOf.
    if (FAILED(action->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out())))) continue;
    shown.push_back({Property(action.Get(), u"Label"), LongOf(properties.Get(), u"MenuCommandID"),
                     LongOf(properties.Get(), u"InsertSeparatorAfter")});
  }
  return shown;
}

// Counts whatever is in the list, including entries that ActionsMade would skip.
ULONG CountOf(ListObjectPtr& list) {
  ULONG count = 0;
  list.Op14(&count);
  return count;
}

class PluginCommandsTest : public ItemsTest {
 protected:
  InterfacePtr<TestItem> Item() { return MakeItem(Services(), kItemUrl); }
};

// Off, System and NoState each differ from a valid entry in one respect and must add nothing.
// Service B has 5 where A has 1, so a state other than 1 can count as enabled. Numbers run on from
// 20200 across the command groups of A and into B.
TEST_F(PluginCommandsTest, EnabledUserServicesContributeNumberedCommands) {
  fakes::PluginSetup setup(Services(), {
      {u"Services\\A", u"user", 1, true, kServiceA, true, {{{7, u"Deploy"}, {8, u"Report"}}, {{9, u"Check"}}}},
      {u"Services\\Off", u"user", 0, true, kServiceC, true, {{{1, u"Never"}}}},
      {u"Services\\System", u"system", 1, true, kServiceC, true, {{{1, u"Never"}}}},
      {u"Services\\NoState", u"user", 1, false, kServiceC, true, {{{1, u"Never"}}}},
      {u"Services\\B", u"user", 5, true, kServiceB, true, {{{42, u"Publish"}}}},
  });
  InterfacePtr<TestItem> item = Item();
  ListObjectPtr commands;
  item->AppendServiceCommands(commands.Get(), u"Workspace");

  // Separators close each service's run; the last action so far keeps its mark across later services.
  std::vector<Shown> expected = {{u"Deploy", 20200, 0}, {u"Report", 20201, 0}, {u"Check", 20202, 1}, {u"Publish", 20203, 1}};
  EXPECT_EQ(expected, ActionsMade(commands));
  EXPECT_EQ(4u, CountOf(commands));
  // One entry for A and one for B: the three services that do not count were not even asked for
  // commands.
  EXPECT_EQ((std::vector<std::u16string>{u"Workspace", u"Workspace"}), setup.KindsAsked());

  // The URL maps a menu number back to its service and command. The position is the number minus
  // 20200, so 20203 leads to srvcid3 and cmdid3, which is command 42 of service B.
  std::u16string plugin = Property(item.Get(), u"PluginURL");
  EXPECT_EQ(std::u16string(u"service:\\qxp") + u"&srvcid0=" + kServiceA + u"&cmdid0=7" + u"&srvcid1=" + kServiceA +
                u"&cmdid1=8" + u"&srvcid2=" + kServiceA + u"&cmdid2=9" + u"&srvcid3=" + kServiceB + u"&cmdid3=42",
            plugin);
}

// Gone has a well-formed class id but no service behind it, and Bad has an id that cannot be
// parsed. Neither stops the loop from reaching A.
TEST_F(PluginCommandsTest, CommandsWithoutTextAndUnknownServicesAreSkipped) {
  fakes::PluginSetup setup(Services(), {
      {u"Services\\Gone", u"user", 1, true, kServiceC, false, {{{1, u"Never"}}}},
      {u"Services\\Bad", u"user", 1, true, u"not a class id", true, {{{1, u"Never"}}}},
      {u"Services\\A", u"user", 1, true, kServiceA, true, {{{5, nullptr}, {6, u""}, {7, u"Shown"}}}},
  });
  InterfacePtr<TestItem> item = Item();
  ListObjectPtr commands;
  item->AppendServiceCommands(commands.Get(), u"Library");
  // Commands with null or empty text use up no number: command 7 is third in its group, yet it
  // gets 20200 and position 0 in the URL.
  EXPECT_EQ((std::vector<Shown>{{u"Shown", 20200, 1}}), ActionsMade(commands));
  EXPECT_EQ(std::u16string(u"service:\\qxp&srvcid0=") + kServiceA + u"&cmdid0=7", Property(item.Get(), u"PluginURL"));
  EXPECT_EQ((std::vector<std::u16string>{u"Library"}), setup.KindsAsked());
}

TEST_F(PluginCommandsTest, NoMoreThanTheHundredPluginCommandNumbers) {
  std::vector<PluginCommandSetup> many;
  // Ids 0 to 119 offer twenty commands more than there are numbers. Id 0 is an ordinary command.
  for (LONG id = 0; id < 120; ++id) many.push_back({id, u"Command"});
  fakes::PluginSetup setup(Services(), {
      {u"Services\\A", u"user", 1, true, kServiceA, true, {many}},
      {u"Services\\B", u"user", 1, true, kServiceB, true, {{{500, u"Late"}}}},
  });
  InterfacePtr<TestItem> item = Item();
  ListObjectPtr commands;
  item->AppendServiceCommands(commands.Get(), u"QXObject");
  std::vector<Shown> made = ActionsMade(commands);
  ASSERT_EQ(100u, made.size());
  // 100 commands from 20200 end at 20299. The separator still goes on the last action made,
  // although the service had more to offer.
  EXPECT_EQ(20299, made.back().commandId);
  EXPECT_EQ(1, made.back().separatorAfter);
  EXPECT_EQ(100u, CountOf(commands));
  // With the numbers used up by A, service B is not asked at all.
  EXPECT_EQ(1u, setup.KindsAsked().size());
}

// No PluginSetup is made here, so the host has no plug-in registry. PluginURL then fails as it
// does on a new item, instead of answering an empty or half-built URL.
TEST_F(PluginCommandsTest, WithoutPluginRegistryNothingChanges) {
  InterfacePtr<TestItem> item = Item();
  ListObjectPtr commands;
  item->AppendServiceCommands(commands.Get(), u"Workspace");
  EXPECT_EQ(0u, CountOf(commands));
  EXPECT_EQ(u"<E_FAIL>", Property(item.Get(), u"PluginURL"));
}

// A menu may be built many times for one item. The second call numbers from 20200 again and
// replaces the URL; appending would leave two entries for position 0. The URL therefore matches
// the list that was filled last.
TEST_F(PluginCommandsTest, EachCallStartsThePluginUrlAfresh) {
  fakes::PluginSetup setup(Services(), {{u"Services\\A", u"user", 1, true, kServiceA, true, {{{7, u"Deploy"}}}}});
  InterfacePtr<TestItem> item = Item();
  ListObjectPtr first;
  ListObjectPtr second;
  item->AppendServiceCommands(first.Get(), u"Workspace");
  item->AppendServiceCommands(second.Get(), u"Workspace");
  EXPECT_EQ(std::u16string(u"service:\\qxp&srvcid0=") + kServiceA + u"&cmdid0=7", Property(item.Get(), u"PluginURL"));
  EXPECT_EQ((std::vector<Shown>{{u"Deploy", 20200, 1}}), ActionsMade(second));
}

}  // namespace
}  // namespace itemstest
