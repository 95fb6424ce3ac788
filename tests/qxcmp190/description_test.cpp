// Extension descriptions: what the reader takes, what it refuses, and the source made of an object.
#include <gtest/gtest.h>
#include <windows.h>

#include "source/extension_description.h"

namespace {

// Checks the two halves of making an entry from a description: ParseExtensionDescription reads the
// text into objects with their functions and arguments, and ExtensionObjectSource writes such an
// object as source. The two are tested apart, the second on objects built by hand, so a fault in
// the reader does not hide one in the writer. The reader answers with a bool only, so the refusals
// check that a text is refused and not why.
TEST(ExtensionDescription, ReadsObjectsFunctionsAndArguments) {
  std::vector<qxcmp::ExtensionObject> objects;
  // The text mixes what the reader must accept: a blank first line, keywords in any case, tabs,
  // blanks inside empty parentheses, both kinds of line end, and a last line without one.
  ASSERT_TRUE(qxcmp::ParseExtensionDescription(u"\r\nOBJECT u_math From u_base\r\n"
                                               u"\tfunction long of_add(long al_a, ref long al_b)\r\n"
                                               u"subroutine of_reset ( )\r\n"
                                               u"END Object\n"
                                               u"object u_clock\nend object",
                                               &objects));
  ASSERT_EQ(2u, objects.size());
  EXPECT_EQ(u"u_math", objects[0].name);
  EXPECT_EQ(u"u_base", objects[0].ancestor);
  ASSERT_EQ(2u, objects[0].functions.size());
  const auto& add = objects[0].functions[0];
  EXPECT_FALSE(add.subroutine);
  EXPECT_EQ(u"long", add.returnType);
  EXPECT_EQ(u"of_add", add.name);
  ASSERT_EQ(2u, add.arguments.size());
  EXPECT_FALSE(add.arguments[0].byRef);
  EXPECT_TRUE(add.arguments[1].byRef);
  EXPECT_EQ(u"al_b", add.arguments[1].name);
  EXPECT_TRUE(objects[0].functions[1].subroutine);
  EXPECT_TRUE(objects[0].functions[1].arguments.empty());
  // The second object has no "from" part, so its ancestor is the default one.
  EXPECT_EQ(u"serviceobject", objects[1].ancestor);
  EXPECT_TRUE(objects[1].functions.empty());
}

// Each text differs from a valid description in one point. The pairs of u_a and U_A show that
// names are compared without regard to case, both between objects and between an object and its
// ancestor.
TEST(ExtensionDescription, RefusesWhatBreaksTheSyntax) {
  struct Case {
    const char* name;
    std::u16string_view text;
  } cases[] = {
      {"nothing described", u"\r\n\r\n"},
      {"object not closed", u"object u_a\nfunction long of_a()\n"},
      {"function outside an object", u"function long of_a()\n"},
      {"end without object", u"object u_a\nend\n"},
      {"nested object", u"object u_a\nobject u_b\nend object\nend object\n"},
      {"missing comma", u"object u_a\nfunction long of_a(long a long b)\nend object\n"},
      {"trailing comma", u"object u_a\nfunction long of_a(long a,)\nend object\n"},
      {"text after the arguments", u"object u_a\nsubroutine of_a() throws\nend object\n"},
      {"no return type", u"object u_a\nfunction of_a()\nend object\n"},
      {"reserved word as a name", u"object type\nend object\n"},
      {"name beginning with a digit", u"object 1u_a\nend object\n"},
      {"character of no word", u"object u_a;\nend object\n"},
      {"ancestor missing", u"object u_a from\nend object\n"},
      {"the same object twice", u"object u_a\nend object\nobject U_A\nend object\n"},
      {"an object its own ancestor", u"object u_a from U_A\nend object\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<qxcmp::ExtensionObject> objects;
    EXPECT_FALSE(qxcmp::ParseExtensionDescription(c.text, &objects));
  }
}

TEST(ExtensionDescription, AnObjectBecomesAUserObjectWithExternalFunctions) {
  // The values go by position: a function is its subroutine flag, return type, name and arguments,
  // an argument its ref flag, type and name. A subroutine leaves the return type empty.
  qxcmp::ExtensionObject object{u"u_math", u"serviceobject",
                                {{false, u"long", u"of_add", {{false, u"long", u"al_a"}, {true, u"long", u"al_b"}}},
                                 {true, u"", u"of_reset", {}}}};
  // The ref flag becomes the word "ref" before the type, and a subroutine without arguments still
  // gets its parentheses.
  EXPECT_EQ(u"global type u_math from serviceobject\r\nend type\r\n"
            u"forward prototypes\r\n"
            u"public function long of_add (long al_a, ref long al_b) library \"math.qxx\"\r\n"
            u"public subroutine of_reset () library \"math.qxx\"\r\n"
            u"end prototypes\r\n",
            qxcmp::ExtensionObjectSource(object, u"math.qxx"));
  // Without functions the whole prototypes block is left out, and with it the library name, so
  // clock.dll appears nowhere.
  EXPECT_EQ(u"global type u_clock from u_base\r\nend type\r\n",
            qxcmp::ExtensionObjectSource({u"u_clock", u"u_base", {}}, u"clock.dll"));
}

}  // namespace
