// A browser's object-type rules: configuration texts, which child types and members are shown, overrides
// made for the context menu and the display choices that change them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/typeconfig/type_configuration_maps.h"
#include "typeconfig_test_support.h"

using qxlib::TypeConfigurationMaps;
using qxtest::ChildTypesOf;
using qxtest::Str;
using Types = std::vector<std::u16string>;

namespace {

// Both entries end with their own semicolon, and that semicolon is what makes an entry count. The
// case table below repeats this text with the last one missing, and then only Drive remains.
constexpr char16_t kDirectoryDialogText[] = u"Drive,None,*,Folders;Folder,None,*,Folders;";

// The types the configuration map holds, in the order they were first set.
Types ConfiguredTypes(const TypeConfigurationMaps& maps) {
  // A missing map or a failed enumeration gives the marker text instead of an empty list. Cases
  // that expect no types at all therefore also prove that the map still exists and can be
  // enumerated after a rejected text.
  InterfacePtr<IEnumObjects> keys;
  if (!maps.ConfigurationMap() || FAILED(maps.ConfigurationMap()->EnumKeys(keys.Out()))) return {u"<no map>"};
  return qxtest::TextsOf(keys.Get());
}

// The temporary string objects live until the end of the full expression, so the raw pointers from
// Get() stay valid throughout the call. Comparing with FALSE accepts any nonzero BOOL as shown.
bool Shown(const TypeConfigurationMaps& maps, const char16_t* parent, const char16_t* child) {
  return maps.IsChildTypeShown(Str(parent).Get(), Str(child).Get()) != FALSE;
}

// An override without child types gives an empty list, while a type that has no override gives the
// marker. The Library case below depends on the difference: its override exists but holds nothing.
Types OverrideChildren(const TypeConfigurationMaps& maps, const char16_t* type) {
  auto entry = maps.FindOverride(Str(type).Get());
  return entry ? ChildTypesOf(*entry.Get()) : Types{u"<no override>"};
}

// A null text becomes an empty holder and bypasses Str, which expects a string object to come out.
// This is how a test places a gap in the middle of a child list.
std::vector<StringObjectPtr> Strings(std::initializer_list<const char16_t*> texts) {
  std::vector<StringObjectPtr> strings;
  for (auto text : texts) strings.push_back(text ? Str(text) : StringObjectPtr());
  return strings;
}

}  // namespace

TEST(TypeConfigurationText, TakesSegmentsUpToTheFirstRejectedOne) {
  struct Case {
    const char* name;
    const char16_t* text;
    HRESULT result;
    Types types;
  };
  // Reading stops at the first segment that is rejected, and the result is S_OK as soon as one
  // entry was taken before it. In "Drive,None,*;Folder,None;Library,None,*;" the second segment
  // has two fields only, so Drive stays and Library is never reached, although it is well formed.
  // Setting a type again does not move it: A, B, A lists as A, B.
  const Case cases[] = {
      {"directory dialog", kDirectoryDialogText, S_OK, {u"Drive", u"Folder"}},
      {"without the last semicolon", u"Drive,None,*,Folders;Folder,None,*,Folders", S_OK, {u"Drive"}},
      {"no semicolon at all", u"Drive,None,*,Folders", E_FAIL, {}},
      {"empty text", u"", E_FAIL, {}},
      {"bad first response stops at once", u"Drive,Maybe,*,Folders;Folder,None,*,Folders;", E_FAIL, {}},
      {"bad later entry keeps the earlier ones",
       u"Drive,None,*,Folders;Folder,Bad,*;Library,None,*;",
       S_OK,
       {u"Drive"}},
      {"short entry stops", u"Drive,None,*;Folder,None;Library,None,*;", S_OK, {u"Drive"}},
      {"empty segment stops", u"Drive,None,*;;Library,None,*;", S_OK, {u"Drive"}},
      {"line feeds separate fields", u"Drive,None,*,\nFolders;\nFolder,None,*,Folders;\n", S_OK, {u"Drive", u"Folder"}},
      {"a type given twice keeps its place", u"A,None,*,X;B,None,*;A,None,*,Y;", S_OK, {u"A", u"B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypeConfigurationMaps maps;
    // Each case starts from a configuration that holds Old. If a rejected text left the earlier
    // rules in place, Old would turn up in the list compared below.
    ASSERT_EQ(S_OK, maps.SetConfiguration(u"Old,None,*,Nothing;"));
    EXPECT_EQ(c.result, maps.SetConfiguration(c.text));
    EXPECT_EQ(c.types, ConfiguredTypes(maps)) << "the old configuration is always gone";
  }
  TypeConfigurationMaps maps;
  // A null text is a bad argument, unlike the empty text in the table, which is read and fails
  // with E_FAIL.
  EXPECT_EQ(E_INVALIDARG, maps.SetConfiguration(nullptr));
}

TEST(TypeConfigurationText, DecidesWhichChildTypesAreShown) {
  TypeConfigurationMaps maps;
  // Library has no fourth field and so allows no child type. A is given twice with different
  // children, and the later entry replaces the earlier one instead of adding to it, so only Y is
  // shown under A.
  ASSERT_EQ(S_OK, maps.SetConfiguration(u"Drive,None,*,Folders;Folder,None,*,Folders;Library,None,*;"
                                        u"A,None,*,X;A,None,*,Y;"));
  struct Case {
    const char16_t* parent;
    const char16_t* child;
    bool shown;
  };
  // A parent without an entry, such as Workspace, restricts nothing, whereas a parent with an
  // entry shows just the child types it lists.
  const Case cases[] = {
      {u"Drive", u"Folders", true},
      {u"Drive", u"Files", false},
      {u"Folder", u"Folders", true},
      {u"Folder", u"Libraries", false},
      {u"Library", u"Windows", false},
      {u"Workspace", u"Anything", true},
      {u"A", u"Y", true},
      {u"A", u"X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.parent) + " / " + text::ToUtf8(c.child));
    EXPECT_EQ(c.shown, Shown(maps, c.parent, c.child));
  }
  // A failed text leaves no rules: everything shows again.
  EXPECT_EQ(E_FAIL, maps.SetConfiguration(u"no rules here"));
  // The same pair was hidden by the rules above, so showing it now proves that the failed call
  // removed them.
  EXPECT_TRUE(Shown(maps, u"Drive", u"Files"));
}

TEST(TypeConfigurationText, MembersMustMatchThePatternOfTheirType) {
  TypeConfigurationMaps maps;
  // In f_?.x the question mark takes one character and the dot stands for itself: f_a.x matches,
  // but f_abx has a b where the dot must be. Menu has no entry here, so its members are not
  // filtered.
  ASSERT_EQ(S_OK, maps.SetConfiguration(u"Window,None,w_*,Browse Categories;Function,None,f_?.x,Browse Categories;"
                                        u"Folders,None,*,Libraries;"));
  struct Case {
    const char16_t* type;
    const char16_t* label;
    bool shown;
  };
  const Case cases[] = {
      {u"Window", u"w_main", true},   {u"Window", u"d_main", false},   {u"Function", u"f_a.x", true},
      {u"Function", u"f_abx", false}, {u"Folders", u"anything", true}, {u"Menu", u"m_any", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type) + " / " + text::ToUtf8(c.label));
    EXPECT_EQ(c.shown, maps.IsLabelShown(Str(c.type).Get(), Str(c.label).Get()) != FALSE);
  }
}

TEST(TypeOverrides, AreMadeFromTheChildrenAndTheFixedAdditions) {
  struct Case {
    const char16_t* type;
    std::vector<StringObjectPtr> children;
    Types expected;
  };
  // The given children come first, followed by the additions fixed for the type. An empty holder
  // ends the given list, so Libraries after the gap is lost. The additions are found without
  // regard to case, but they keep their own spelling: GRIDLET PROJECT receives "Gridlet Project".
  const Case cases[] = {
      {u"Folders", Strings({u"Folders", u"Libraries"}), {u"Folders", u"Libraries"}},
      {u"Folders", Strings({u"Folders", nullptr, u"Libraries"}), {u"Folders"}},
      {u"Targets",
       Strings({u"^Containing Folder"}),
       {u"^Containing Folder", u"Workspaces", u"Libraries", u"Targets", u".NET Assemblies"}},
      {u"targets", {}, {u"Workspaces", u"Libraries", u"Targets", u".NET Assemblies"}},
      {u"Workspaces", Strings({u"Workspace"}), {u"Workspace", u"Targets"}},
      {u"GRIDLET PROJECT", {}, {u"Libraries", u"Gridlet Project"}},
      {u"Library", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    TypeConfigurationMaps maps;
    EXPECT_EQ(S_OK, maps.EnsureTypeOverride(Str(c.type).Get(), c.children));
    EXPECT_EQ(c.expected, OverrideChildren(maps, c.type));
  }
}

TEST(TypeOverrides, AreMadeOnceAndNeverForCategories) {
  TypeConfigurationMaps maps;
  // S_FALSE is a success code, so a caller that only tests FAILED() cannot tell that no override
  // was made. A null type, in contrast, is a real failure.
  EXPECT_EQ(S_FALSE, maps.EnsureTypeOverride(Str(u"CATEGORY").Get(), Strings({u"Events"})));
  EXPECT_FALSE(maps.FindOverride(Str(u"CATEGORY").Get()));
  EXPECT_EQ(E_INVALIDARG, maps.EnsureTypeOverride(nullptr, {}));

  ASSERT_EQ(S_OK, maps.EnsureTypeOverride(Str(u"Folders").Get(), Strings({u"Folders"})));
  // The second call changes nothing. The children of the first call stay, and Libraries is neither
  // added nor put in their place.
  EXPECT_EQ(S_FALSE, maps.EnsureTypeOverride(Str(u"Folders").Get(), Strings({u"Libraries"})));
  EXPECT_EQ(Types{u"Folders"}, OverrideChildren(maps, u"Folders"));
}

TEST(TypeOverrides, TakeTheConfiguredPatternAndComeFirst) {
  TypeConfigurationMaps maps;
  // The configuration has to be set before the overrides: an override takes its member pattern
  // from the configured entry, and setting a configuration discards the overrides that exist by
  // then.
  ASSERT_EQ(S_OK, maps.SetConfiguration(u"Window,None,w_*,Browse Categories;Folders,None,*,Libraries;"));
  ASSERT_EQ(S_OK, maps.EnsureTypeOverride(Str(u"Window").Get(), Strings({u"Events"})));
  ASSERT_EQ(S_OK, maps.EnsureTypeOverride(Str(u"Menu").Get(), {}));

  EXPECT_TRUE(maps.IsLabelShown(Str(u"Window").Get(), Str(u"w_main").Get()));
  EXPECT_FALSE(maps.IsLabelShown(Str(u"Window").Get(), Str(u"d_main").Get())) << "the configured pattern";
  EXPECT_TRUE(maps.IsLabelShown(Str(u"Menu").Get(), Str(u"m_any").Get())) << "no configuration: any member";
  EXPECT_TRUE(Shown(maps, u"Window", u"Events")) << "the override is consulted first";
  // The configuration allows this child type, but the override lists Events alone. The two lists
  // are not merged.
  EXPECT_FALSE(Shown(maps, u"Window", u"Browse Categories"));
  EXPECT_TRUE(Shown(maps, u"Folders", u"Libraries")) << "types without an override keep their configuration";

  // A new configuration empties the overrides as well.
  ASSERT_EQ(S_OK, maps.SetConfiguration(u"Window,None,*,Browse Categories;"));
  EXPECT_FALSE(maps.FindOverride(Str(u"Window").Get()));
  EXPECT_TRUE(Shown(maps, u"Window", u"Browse Categories"));
}

TEST(TypeOverrides, DisplayChoicesRemoveMarkedTypesAndAddUnmarkedOnes) {
  TypeConfigurationMaps maps;
  ASSERT_EQ(S_OK, maps.SetConfiguration(u"Folders,None,*,Folders,Libraries;"));
  // Files is in the override but not in the configured entry, so showing it below can only come
  // from the override.
  ASSERT_EQ(S_OK, maps.EnsureTypeOverride(Str(u"Folders").Get(), Strings({u"Folders", u"Libraries", u"Files"})));

  // TRUE marks the type as hidden and takes it out of the override; FALSE brings it back at the
  // end. The list goes from Folders, Libraries, Files to Folders, Files and then to Folders,
  // Files, Libraries.
  EXPECT_EQ(S_OK, maps.ApplyTypeChoice(Str(u"Folders").Get(), Str(u"Libraries").Get(), TRUE));
  EXPECT_FALSE(Shown(maps, u"Folders", u"Libraries"));
  EXPECT_TRUE(Shown(maps, u"Folders", u"Files"));
  EXPECT_EQ(S_OK, maps.ApplyTypeChoice(Str(u"Folders").Get(), Str(u"Libraries").Get(), FALSE));
  EXPECT_EQ((Types{u"Folders", u"Files", u"Libraries"}), OverrideChildren(maps, u"Folders"));

  EXPECT_EQ(S_FALSE, maps.ApplyTypeChoice(Str(u"Drive").Get(), Str(u"Folders").Get(), TRUE))
      << "a type without an override has no display choices";
  EXPECT_EQ((Types{u"Folders", u"Libraries"}), ChildTypesOf(*maps.FindConfiguration(Str(u"Folders").Get()).Get()))
      << "choices never touch the configuration";
}

TEST(TypeConfigurationText, EntriesAreSharedAndReleasedWithTheMaps) {
  // Declared outside the block so that it outlives the maps. The last check then uses an entry
  // whose maps are already destroyed.
  InterfacePtr<CUB_ObjectTypeConfiguration> kept;
  {
    TypeConfigurationMaps maps;
    ASSERT_EQ(S_OK, maps.SetConfiguration(kDirectoryDialogText));
    kept = maps.Find(Str(u"Drive").Get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.Get(), maps.Find(Str(u"Drive").Get()).Get()) << "no copies";
    // The holders returned by the two lookups in the previous check were temporaries and are gone
    // by now, which leaves exactly two references.
    EXPECT_EQ(2u, qxtest::RefsOf(kept.Get())) << "the map and this holder";
    ASSERT_EQ(S_OK, maps.SetConfiguration(u"Folder,None,*,Folders;"));
    EXPECT_EQ(1u, qxtest::RefsOf(kept.Get())) << "the map let go of the old entry";
  }
  EXPECT_TRUE(kept->ShowsChildType(Str(u"Folders").Get()));
}
