// class_items_browsers_test.cpp - the class-browser items in the painter's tree and list browsers, as
// `orvanta browse` opens them on the sample workspace: the categories below an entry in the tree, and the
// members of the category the tree selects in the list.
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace classitemstest {
namespace {

// The tests run the finished program and read its text output: SetUp lets it write the sample
// workspace, Browse opens a path in it, and Between and ListOf cut out the part of the print a
// test compares.
class ClassItemsInBrowsersTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    // A fatal failure here keeps the test body from running, since nothing can be browsed without
    // the workspace. The program's error output goes into the message.
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"))
        << HostContents("err.txt");
  }
  // Both browsers as the program prints them, walked down the tree path.
  std::string Browse(const std::string& path) {
    // A failed run is reported but doesn't stop the test. Each call uses the same two files, so
    // the text is read back before the next call.
    EXPECT_EQ(
        0, testkit::RunProgramBesideTests("orvanta", {"browse", (HostPath() / "sample" / "sample.qxw").string(), path},
                                          HostPath() / "browse.txt", HostPath() / "browse-err.txt"))
        << HostContents("browse-err.txt");
    return HostContents("browse.txt");
  }
  // The printed lines, in order, from the one holding from up to the one holding to (excluded).
  static std::vector<std::string> Between(const std::string& printed, const std::string& from, const std::string& to) {
    std::vector<std::string> lines;
    size_t at = printed.find(from);
    if (at == std::string::npos) return lines;
    // Reading begins after the newline, so the line that holds from is itself left out.
    at = printed.find('\n', at);
    // The second condition ends the loop at a newline that closes the text, so no empty last line
    // is made.
    while (at != std::string::npos && at + 1 < printed.size()) {
      size_t end = printed.find('\n', at + 1);
      // With newlines at 10 and 15 this takes 15 - 10 - 1 = 4 characters from position 11. A last
      // line without a newline is taken to the end, and at then becomes npos and stops the loop.
      std::string line = printed.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      if (line.find(to) != std::string::npos) break;
      // The indentation is dropped, so lines of different tree levels come out alike and only
      // their order tells them apart.
      lines.push_back(line.substr(line.find_first_not_of(' ')));
      at = end;
    }
    return lines;
  }
  // Cuts the tree away, so that a name found in the rest is a row of the list and not a tree item
  // of the same name.
  static std::string ListOf(const std::string& printed) {
    size_t list = printed.find("QXListView32_100");
    return list == std::string::npos ? std::string() : printed.substr(list);
  }
};

TEST_F(ClassItemsInBrowsersTest, AWindowsCategoriesInTheTreeAndItsFunctionsInTheList) {
  // The tree shows the folder's categories in its place.
  std::string entry = Browse("Targets/app/Files/app.qxl/Windows/w_main");
  EXPECT_EQ((std::vector<std::string>{"- \"Properties\" [collapsed]", "- \"Events\" [collapsed]",
                                      "- \"Functions\" [collapsed]", "- \"Structures\" [collapsed]",
                                      "- \"Controls\" [collapsed]"}),
            Between(entry, "\"w_main\" [expanded selected]", "\"w_orders\""))
      << entry;
  std::string printed = Browse("Targets/app/Files/app.qxl/Windows/w_main/Functions");
  std::string list = ListOf(printed);
  // The whole row start is searched for, with the empty size and the type, so a function with
  // another signature wouldn't match.
  size_t own = list.find("\"of_set_status ( readonly string as_text )  returns integer\" | \"\" | \"TextItem\"");
  size_t external = list.find("\"of_ticks ( )  returns ulong\" | \"\" | \"TextItem\"");
  EXPECT_NE(std::string::npos, list.find("\"classname ( )  returns string\"")) << list;
  EXPECT_NE(std::string::npos, own) << list;
  // The external function comes last.
  EXPECT_NE(std::string::npos, external) << list;
  EXPECT_GT(external, own);
  // The inner find gives the end of the external function's row, and no newline may follow it, so
  // no full row comes after. The row needs its own newline: without one, npos + 1 is 0 and the
  // search would start at the front.
  EXPECT_EQ(std::string::npos, list.find('\n', list.find('\n', external) + 1)) << list;
}

TEST_F(ClassItemsInBrowsersTest, AWindowsControlsAreItsControlsOnly) {
  std::string printed = Browse("Targets/app/Files/app.qxl/Windows/w_main/Controls");
  // The end marker "\x01" isn't expected in the print, so Between runs to its end. The comparison
  // therefore covers the complete list, and any item that isn't a control would fail it.
  EXPECT_EQ(
      (std::vector<std::string>{"columns: \"Name\" | \"Size\" | \"Type\" | \"Modification Date\" | \"Attributes\"",
                                "- \"cb_ok\" | \"\" | \"Category\" | \"\" | \"\" [focused]",
                                "- \"cb_cancel\" | \"\" | \"Category\" | \"\" | \"\"",
                                "- \"st_status\" | \"\" | \"Category\" | \"\" | \"\""}),
      Between(printed, "QXListView32_100", "\x01"))
      << printed;
}

TEST_F(ClassItemsInBrowsersTest, AStructuresFieldsAndAMenusNestedItems) {
  // One level deeper than a category: the structure itself is selected, and its fields are listed
  // as plain text items with their type in brackets.
  std::string structure = Browse("Targets/app/Files/app.qxl/Windows/w_main/Structures/s_placement");
  EXPECT_EQ(
      (std::vector<std::string>{"columns: \"Name\" | \"Size\" | \"Type\" | \"Modification Date\" | \"Attributes\"",
                                "- \"x (long)\" | \"\" | \"TextItem\" | \"\" | \"\" [focused]",
                                "- \"y (long)\" | \"\" | \"TextItem\" | \"\" | \"\"",
                                "- \"maximized (boolean)\" | \"\" | \"TextItem\" | \"\" | \"\""}),
      Between(structure, "QXListView32_100", "\x01"))
      << structure;
  std::string menu = Browse("Targets/app/Files/app.qxl/Menus/m_main/Controls/m_file");
  // The nested menu items follow the categories on the same level. "m_orders", the next menu in
  // the tree, ends the part.
  EXPECT_EQ((std::vector<std::string>{"- \"Properties\" [collapsed]", "- \"Events\" [collapsed]",
                                      "- \"m_open\" [collapsed]", "- \"m_exit\" [collapsed]"}),
            Between(menu, "\"m_file\" [expanded selected]", "\"m_orders\""))
      << menu;
}

TEST_F(ClassItemsInBrowsersTest, AGridletsObjectsAndTheAttributesOfOne) {
  std::string printed = Browse("Targets/app/Files/shared.qxl/Gridlets/d_orders/Controls/c_sum/Properties");
  // The lines have lost their indentation: "Properties" and the three attributes belong below
  // c_sum, and b_print is again an object beside it. The tree sorts the attributes by name, unlike
  // the list checked below.
  std::vector<std::string> objects = Between(printed, "\"Controls\" [expanded]", "\"f_round\"");
  EXPECT_EQ(
      (std::vector<std::string>{"- \"id\" [collapsed]", "- \"customer\" [collapsed]", "- \"total\" [collapsed]",
                                "- \"ordered\" [collapsed]", "- \"t_title\" [collapsed]", "- \"l_rule\" [collapsed]",
                                "- \"c_sum\" [expanded]", "- \"Properties\" [expanded selected]", "- \"band\"",
                                "- \"expression\"", "- \"name\"", "- \"b_print\" [collapsed]"}),
      objects)
      << printed;
  // The list keeps the Gridlet's order of the attributes.
  EXPECT_EQ(
      (std::vector<std::string>{"columns: \"Name\" | \"Size\" | \"Type\" | \"Modification Date\" | \"Attributes\"",
                                "- \"name\" | \"\" | \"TextItem\" | \"\" | \"\" [focused]",
                                "- \"expression\" | \"\" | \"TextItem\" | \"\" | \"\"",
                                "- \"band\" | \"\" | \"TextItem\" | \"\" | \"\""}),
      Between(printed, "QXListView32_100", "\x01"))
      << printed;
}

}  // namespace
}  // namespace classitemstest
