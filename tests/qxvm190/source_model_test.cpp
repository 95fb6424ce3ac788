// The Orvalang source model: each construct read into its declarations, each error found on its line, the
// texts the executable wizard generates, and bad input refused without harm.
#include "source/compiled_entry.h"
#include "source/source_lexer.h"
#include "source_test_support.h"

namespace {

using qxvm::ParseSource;
using qxvm::ScriptKind;
using qxvm::SourceError;
using qxvm::SourceModel;
using qxvm::SourceParseOptions;
using qxvm::VariableScope;
using vmtest::KnownClasses;
using vmtest::RefusedSource;

// This also serves as a check that a text is accepted, with the result dropped. EXPECT lets it
// return the model after a failure too, so a caller must check sizes before it indexes.
SourceModel Parsed(std::u16string_view text, const SourceParseOptions& options = {}) {
  SourceModel model;
  SourceError error;
  EXPECT_TRUE(ParseSource(text, options, &model, &error))
      << "line " << error.line << ": " << text::ToUtf8(error.message);
  return model;
}

// The line numbers in the test below count from the first string, with the two $ lines and the
// blank lines included, so a line added here moves all that follow. In of_find the inner "if" is
// complete on one line and takes no "end if"; the single "end if" closes the outer block.
const char16_t kWindowSource[] =
    u"$QXExportHeader$w_main.srw\r\n"
    u"$QXExportComments$The \"main\" window\r\n"
    u"forward\r\n"
    u"global type w_main from window\r\n"
    u"end type\r\n"
    u"type cb_ok from pushbutton within w_main\r\n"
    u"end type\r\n"
    u"type s_point from structure within w_main\r\n"
    u"end type\r\n"
    u"end forward\r\n"
    u"\r\n"
    u"type s_point from structure within w_main\r\n"
    u"  long x\r\n"
    u"  long y\r\n"
    u"end type\r\n"
    u"\r\n"
    u"shared variables\r\n"
    u"long il_count = 0\r\n"
    u"end variables\r\n"
    u"\r\n"
    u"global type w_main from window\r\n"
    u"  integer Width = 2000 // wide enough\r\n"
    u"  string Title = \"Main ~\"one~\"\"\r\n"
    u"  cb_ok cb_ok\r\n"
    u"  event ue_refresh (long al_row, ref string as_text)\r\n"
    u"  event ue_close\r\n"
    u"end type\r\n"
    u"global w_main w_main\r\n"
    u"\r\n"
    u"type cb_ok from pushbutton within w_main\r\n"
    u"  string Text = \"OK\"\r\n"
    u"end type\r\n"
    u"type variables\r\n"
    u"protected string is_name, is_list[]\r\n"
    u"private long il_rows[10] = {1, 2}\r\n"
    u"end variables\r\n"
    u"\r\n"
    u"type prototypes\r\n"
    u"public function long of_find (readonly string as_name, ...) throws e_notfound, e_io\r\n"
    u"protected subroutine of_reset ()\r\n"
    u"end prototypes\r\n"
    u"\r\n"
    u"public function long of_find (readonly string as_name, ...) throws e_notfound, e_io\r\n"
    u"if as_name = \"\" then\r\n"
    u"  return -1\r\n"
    u"elseif len(as_name) > 9 then\r\n"
    u"  return -2\r\n"
    u"else\r\n"
    u"  if il_count > 0 then return il_count\r\n"
    u"end if\r\n"
    u"return 0\r\n"
    u"end function\r\n"
    u"\r\n"
    u"protected subroutine of_reset ()\r\n"
    u"il_count = 0\r\n"
    u"end subroutine\r\n"
    u"\r\n"
    u"on w_main.create\r\n"
    u"call window::create\r\n"
    u"this.cb_ok = create cb_ok\r\n"
    u"end on\r\n"
    u"\r\n"
    u"on cb_ok.clicked\r\n"
    u"Close(Parent)\r\n"
    u"end on\r\n";

TEST(SourceModel, EveryConstructOfAWindowIsDeclaredAsWritten) {
  // The known classes cover the ancestors and the two exceptions in the throws lists. The text
  // declares w_main, cb_ok and s_point itself.
  SourceModel model = Parsed(kWindowSource, KnownClasses({u"window", u"pushbutton", u"structure", u"e_notfound",
                                                          u"e_io"}));
  // Types keep the order of their forward declarations.
  ASSERT_EQ(3u, model.types.size());
  // The forward block names w_main, cb_ok and s_point in that order, so s_point is third although
  // its definition comes first.
  const auto& point = model.types[2];
  EXPECT_EQ(u"s_point", point.name);
  EXPECT_EQ(u"structure", point.ancestor);
  EXPECT_EQ(u"w_main", point.parent);
  EXPECT_FALSE(point.global);
  // A definition follows the forward declaration, so the type is complete and appears once, not
  // twice.
  EXPECT_FALSE(point.forwardOnly);
  ASSERT_EQ(2u, point.properties.size());
  EXPECT_EQ(u"y", point.properties[1].name);
  EXPECT_EQ(14, point.properties[1].line);

  const auto& window = model.types[0];
  EXPECT_EQ(u"w_main", window.name);
  EXPECT_TRUE(window.global);
  // The line is that of the definition, 21, and not that of the forward declaration, 4.
  EXPECT_EQ(21, window.line);
  // Events are kept apart from properties: the five lines of the body give three properties and
  // two events.
  ASSERT_EQ(3u, window.properties.size());
  // The comment after the number is not part of the value.
  EXPECT_EQ(u"2000", window.properties[0].value);
  // A value is kept as written, with its quotes and its tilde escapes unresolved.
  EXPECT_EQ(u"\"Main ~\"one~\"\"", window.properties[1].value);
  // A control appears twice: as a property of the window whose type is the control's own, and as a
  // type within the window.
  EXPECT_EQ(u"cb_ok", window.properties[2].type);
  ASSERT_EQ(2u, window.events.size());
  EXPECT_EQ(u"ue_refresh", window.events[0].name);
  ASSERT_EQ(2u, window.events[0].arguments.size());
  EXPECT_TRUE(window.events[0].arguments[1].byRef);
  EXPECT_EQ(u"as_text", window.events[0].arguments[1].name);
  // An event declared without parentheses simply has no arguments.
  EXPECT_TRUE(window.events[1].arguments.empty());
  EXPECT_EQ(u"pushbutton", model.types[1].ancestor);
  EXPECT_EQ(30, model.types[1].line);
  EXPECT_EQ(u"\"OK\"", model.types[1].properties[0].value);

  // The order is that of the text: il_count, w_main, is_name, is_list, il_rows. Variables of every
  // scope share this list and are told apart by their scope.
  ASSERT_EQ(5u, model.variables.size());
  EXPECT_EQ(VariableScope::Shared, model.variables[0].scope);
  EXPECT_EQ(u"0", model.variables[0].value);
  // The line "global w_main w_main" declares a variable with the name of its type.
  EXPECT_EQ(VariableScope::Global, model.variables[1].scope);
  EXPECT_EQ(u"w_main", model.variables[1].type);
  EXPECT_EQ(VariableScope::Instance, model.variables[2].scope);
  EXPECT_EQ(u"protected", model.variables[2].access);
  // One line declares is_name and is_list. Each becomes a variable of its own, and the access word
  // at the start of the line holds for both.
  EXPECT_EQ(u"is_list", model.variables[3].name);
  EXPECT_TRUE(model.variables[3].array);
  EXPECT_EQ(u"protected", model.variables[3].access);
  EXPECT_TRUE(model.variables[4].array);
  // The list of first values is kept as text, braces and inner space included.
  EXPECT_EQ(u"{1, 2}", model.variables[4].value);

  // Prototypes and bodies are stored apart, so of_find and of_reset are found here and again among
  // the scripts.
  ASSERT_EQ(2u, model.prototypes.size());
  const auto& find = model.prototypes[0];
  EXPECT_TRUE(find.prototype);
  EXPECT_EQ(u"public", find.access);
  EXPECT_EQ(u"long", find.returnType);
  EXPECT_EQ(u"of_find", find.name);
  ASSERT_EQ(2u, find.arguments.size());
  EXPECT_TRUE(find.arguments[0].readOnly);
  // The three dots count as an argument of their own, which makes two in all.
  EXPECT_TRUE(find.arguments[1].variadic);
  EXPECT_EQ((std::vector<std::u16string>{u"e_notfound", u"e_io"}), find.throws);
  EXPECT_EQ(ScriptKind::Subroutine, model.prototypes[1].kind);

  // The functions and the event scripts share one list in the order of the text: of_find,
  // of_reset, create, clicked.
  ASSERT_EQ(4u, model.scripts.size());
  EXPECT_EQ(ScriptKind::Function, model.scripts[0].kind);
  EXPECT_EQ(43, model.scripts[0].line);
  // The end line is that of "end function", so the body lies strictly between 43 and 52.
  EXPECT_EQ(52, model.scripts[0].endLine);
  EXPECT_EQ(ScriptKind::Subroutine, model.scripts[1].kind);
  EXPECT_EQ(ScriptKind::Event, model.scripts[2].kind);
  // The heading "on w_main.create" is split at the dot into owner and name.
  EXPECT_EQ(u"w_main", model.scripts[2].owner);
  EXPECT_EQ(u"create", model.scripts[2].name);
  EXPECT_EQ(u"cb_ok", model.scripts[3].owner);
  EXPECT_EQ(u"clicked", model.scripts[3].name);
  // The line feed after the last "end on" does not begin another line.
  EXPECT_EQ(65, model.lineCount);
}

// A line ends at its line feed wherever that falls among the characters the lexer looks at together: lines of
// every length up to twice that group, with LF and CR LF.
TEST(SourceModel, EveryLineEndsAtItsOwnLineFeed) {
  for (const std::u16string ending : {u"\n", u"\r\n"}) {
    // Growing the first line by one character moves the first line feed by one place, so ten
    // lengths take it through ten positions, and the second feed moves along with it.
    for (size_t length = 0; length <= 9; ++length) {
      const std::u16string first(length, u'a'), last(length, u'd');
      // The two spaces in the middle line show that its text comes back unchanged.
      const std::u16string text = first + ending + u"b  c" + ending + last;
      qxvm::SourceLexResult lexed = qxvm::LexSource(text);
      SCOPED_TRACE(testing::Message() << "length " << length << ", ending of " << ending.size());
      ASSERT_EQ(0, lexed.errorLine) << text::ToUtf8(lexed.errorMessage);
      // With length 0 the text is a line feed, "b  c" and a line feed. The empty first line
      // counts, but nothing follows the last feed, so there are 2 lines and not 3.
      EXPECT_EQ(length ? 3 : 2, lexed.lineCount);
      std::vector<std::pair<int, std::u16string>> lines;
      for (const auto& line : lexed.lines) lines.emplace_back(line.number, std::u16string(line.text));
      std::vector<std::pair<int, std::u16string>> expected;
      // An empty line is left out of the list but keeps its number: with length 0 the only line
      // listed is number 2.
      if (length) expected.emplace_back(1, first);
      expected.emplace_back(2, u"b  c");
      if (length) expected.emplace_back(3, last);
      EXPECT_EQ(expected, lines);
    }
  }
}

// A reader that keeps only a line's first tokens reads the rest for its errors all the same: every line, cut at
// every limit, gives the lines, first tokens and errors of a reader that keeps them all, and CutWhole the rest.
TEST(SourceModel, ALineCutShortReadsAsTheWholeLine) {
  // The texts put strings, comments, odd characters and line ends beyond the first three tokens or
  // close to that limit, where a reader that stops early could miss them. None carries an expected
  // result, as the read without a limit supplies it.
  const std::u16string_view texts[] = {
      u"a = b + c * d // the rest \"unclosed\r\nnext line",
      u"ls_text = as_name + \" // not a comment \" + string(ll_index)",
      u"s = 'it~'s' + \"~~\" + \"x\"",
      u"x = y + \"never closed",
      u"x = y + 'closed' + 'not~'",
      u"x = y z w v u t s r q p o n m\x01 rest",
      u"x = y // \x01 is free text in a comment",
      u"x = y\rz",
      u"x = y a//b",
      u"\t\tll_total = 1.5.x + \u00e9t\u00e9 + \u4e2d\u6587 / 2",
      u"x = y\tz\r",
      u"end if",
      u"if a then",
      u"x",
  };
  // This reads a text to its end and returns all that can be compared: the tokens kept and the cut
  // mark of each line, the completed lines, and the error with its line.
  auto read = [](std::u16string_view text, size_t limit) {
    qxvm::SourceLineReader reader(text);
    std::vector<std::pair<std::vector<std::u16string>, bool>> lines;
    std::vector<std::u16string> wholes;
    qxvm::SourceLine line;
    while (reader.Next(&line, limit)) {
      std::vector<std::u16string> tokens;
      // The tokens are copied before CutWhole runs, since that call fills the same line with all
      // its tokens.
      for (const auto& token : line.tokens) tokens.emplace_back(token.text);
      lines.emplace_back(tokens, line.cut);
      reader.CutWhole(&line);
      std::u16string whole;
      // The bar after each token makes a shifted token boundary visible, where the joined
      // characters alone would look the same. The line's text is added last, so the single token
      // "x" gives "x|x".
      for (const auto& token : line.tokens) whole += std::u16string(token.text) + u"|";
      wholes.push_back(whole + std::u16string(line.text));
    }
    // The error is asked for only after the loop, when the reader has gone as far as it can. The
    // message is copied because the reader ends here.
    return std::make_tuple(lines, wholes, reader.ErrorLine(), std::u16string(reader.ErrorMessage()));
  };
  for (std::u16string_view text : texts) {
    const auto [lines, wholes, errorLine, error] = read(text, SIZE_MAX);
    // Limit 1 cuts "end if" and limit 2 does not; "if a then" is cut at 1 and 2 but not at 3. So
    // the small limits cover lines that are longer than, equal to and shorter than the limit.
    for (size_t limit = 1; limit <= 3; ++limit) {
      SCOPED_TRACE(testing::Message() << text::ToUtf8(text) << " / limit " << limit);
      const auto [cutLines, cutWholes, cutErrorLine, cutError] = read(text, limit);
      EXPECT_EQ(errorLine, cutErrorLine);
      EXPECT_EQ(text::ToUtf8(error), text::ToUtf8(cutError));
      EXPECT_EQ(wholes, cutWholes);
      // The loop below indexes both lists with one counter, so a difference in length has to stop
      // the test.
      ASSERT_EQ(lines.size(), cutLines.size());
      for (size_t n = 0; n < lines.size(); ++n) {
        const auto& all = lines[n].first;
        const auto& first = cutLines[n].first;
        // A line with fewer tokens than the limit keeps them all; the smaller of the two numbers
        // keeps the range within the list.
        EXPECT_EQ(std::vector<std::u16string>(all.begin(), all.begin() + std::min(limit, all.size())), first);
        // The mark is set only if something was left out: a line with exactly as many tokens as
        // the limit is not cut.
        EXPECT_EQ(all.size() > limit, cutLines[n].second);
      }
    }
  }
}

TEST(SourceModel, SmallFormsReadAsDeclared) {
  struct Case {
    const char* name;
    std::u16string_view text;
    // Each form has different things to look at, so a case brings its own check. An ASSERT inside
    // one leaves only that check, and the loop goes on with the next case.
    std::function<void(const SourceModel&)> check;
  };
  const Case cases[] = {
      {"LF line ends and upper-case words", u"GLOBAL TYPE f_x FROM globalfunction\nEND TYPE\n",
       [](const SourceModel& m) {
         ASSERT_EQ(1u, m.types.size());
         EXPECT_EQ(u"globalfunction", m.types[0].ancestor);
       }},
      {"event without owner belongs to the type declared last; \";\" is allowed",
       u"global type a from application\nend type\non open;\nend on\n",
       [](const SourceModel& m) {
         ASSERT_EQ(1u, m.scripts.size());
         // The script is headed "on open;" with no owner, and takes the type declared last before
         // it. The semicolon does not become part of the name.
         EXPECT_EQ(u"a", m.scripts[0].owner);
         EXPECT_EQ(u"open", m.scripts[0].name);
       }},
      {"ancestor naming a control of another class",
       u"global type m from m_base\nend type\ntype m_objects from m_base`m_objects within m\nend type\n",
       [](const SourceModel& m) { EXPECT_EQ(u"m_base`m_objects", m.types[1].ancestor); }},
      {"external function in global prototypes",
       u"global prototypes\nglobal function long GetTicks () library \"kern.dll\" alias for \"GetTicks\"\n"
       u"end prototypes\n",
       [](const SourceModel& m) {
         // The "library" clause marks the function as external, so it needs no body and the name
         // is stored without its quotes.
         ASSERT_EQ(1u, m.prototypes.size());
         EXPECT_EQ(u"kern.dll", m.prototypes[0].externalLibrary);
       }},
      {"overloads differ by argument types",
       u"public function long f (long a)\nend function\npublic function long f (string a)\nend function\n",
       [](const SourceModel& m) { EXPECT_EQ(2u, m.scripts.size()); }},
      {"array argument and one-line globals", u"global string gs_names[]\nglobal subroutine g (ref long al[])\nend subroutine\n",
       [](const SourceModel& m) {
         // A single global variable needs no "variables" block around it.
         EXPECT_TRUE(m.variables[0].array);
         EXPECT_TRUE(m.scripts[0].arguments[0].array);
         EXPECT_TRUE(m.scripts[0].arguments[0].byRef);
       }},
      {"comments, blank lines and a byte-order mark", u"\uFEFF// nothing here\r\n\r\nglobal long gl_x // trailing\r\n",
       [](const SourceModel& m) {
         ASSERT_EQ(1u, m.variables.size());
         EXPECT_EQ(3, m.variables[0].line);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Parsed(c.text));
  }
}

TEST(SourceModel, EachErrorIsReportedOnItsLine) {
  const RefusedSource cases[] = {
      {"unknown statement", u"global long x\nhello world\n", 2, u"unexpected line"},
      {"type not closed", u"global type w from window\nlong x\n", 1, u"is not closed by \"end type\""},
      {"forward not closed", u"forward\nglobal type w from window\nend type\n", 1, u"\"end forward\""},
      {"function not closed", u"public function long f ()\nreturn 1\n", 1, u"\"end function\""},
      {"wrong closing line", u"public subroutine s ()\nend function\n", 2, u"cannot close"},
      {"if block not closed", u"on w.open\nif a then\nx = 1\nend on\nglobal type w from window\nend type\n", 2,
       u"\"end if\""},
      {"end if without if", u"public subroutine s ()\nend if\nend subroutine\n", 2, u"without \"if\""},
      {"else without if", u"public subroutine s ()\nelse\nend subroutine\n", 2, u"\"else\" without"},
      {"if without then", u"public subroutine s ()\nif a = 1\nend subroutine\n", 2, u"without \"then\""},
      {"call without ancestor", u"public subroutine s ()\ncall create\nend subroutine\n", 2, u"::"},
      {"string not closed", u"global string s = \"abc\n", 1, u"string not closed"},
      {"duplicate type", u"global type w from window\nend type\nglobal type w from window\nend type\n", 3,
       u"duplicate type"},
      {"duplicate property", u"global type w from window\nlong x\nstring X\nend type\n", 3, u"duplicate property"},
      {"duplicate event declaration", u"global type w from window\nevent e\nevent E (long a)\nend type\n", 3,
       u"duplicate event"},
      {"duplicate variable", u"type variables\nlong a\nend variables\ntype variables\nstring a\nend variables\n", 5,
       u"duplicate variable"},
      {"duplicate function", u"public subroutine s (long a)\nend subroutine\nprivate subroutine S (long b)\nend subroutine\n",
       3, u"duplicate function"},
      {"duplicate event script",
       u"global type w from window\nend type\non w.open\nend on\non open\nend on\n", 5, u"duplicate event script"},
      {"cyclic ancestry", u"global type a from b\nend type\nglobal type b from a\nend type\n", 1, u"cyclic ancestry"},
      {"a type its own ancestor", u"global type a from a\nend type\n", 1, u"cyclic ancestry"},
      {"cyclic parents", u"type a from x within b\nend type\ntype b from x within a\nend type\n", 1,
       u"cyclic parents"},
      {"unknown parent", u"global type w from window\nend type\ntype cb from pushbutton within v\nend type\n", 3,
       u"unknown parent"},
      {"type without within", u"type cb from pushbutton\nend type\n", 1, u"within"},
      {"forward never defined", u"forward\nglobal type w from window\nend type\nend forward\n", 2,
       u"never defined"},
      {"forward differs", u"forward\nglobal type w from window\nend type\nend forward\nglobal type w from menu\nend type\n",
       5, u"differs"},
      {"event script of unknown object", u"on nobody.open\nend on\n", 1, u"unknown object"},
      {"variadic not last", u"public subroutine s (..., long a)\nend subroutine\n", 1, u"last argument"},
      {"argument without name", u"public subroutine s (long)\nend subroutine\n", 1, u"type and a name"},
      {"argument list not closed", u"public subroutine s (long a\nend subroutine\n", 1, u"\")\""},
      {"throws without names", u"public subroutine s () throws\nend subroutine\n", 1, u"throws"},
      {"external function with a body", u"public function long f () library \"k.dll\"\nend function\n", 1,
       u"\"library\""},
      {"property without name", u"global type w from window\nlong\nend type\n", 2, u"type and a name"},
      {"empty source", u"", 1, u"empty source"},
      {"only comments", u"// nothing\r\n\r\n", 1, u"empty source"},
  };
  vmtest::ExpectRefused(cases);
}

// Names are checked against all names before them however many there are, in any case, and a declaration that
// repeats none of them is kept.
TEST(SourceModel, DuplicatesAreFoundAmongManyDeclarations) {
  // Calls the given function with "1" up to the count, as text, and joins the results.
  auto numbered = [](int count, const auto& line) {
    std::u16string text;
    for (int i = 1; i <= count; ++i) text += line(text::FromUtf8(std::to_string(i)));
    return text;
  };
  const std::u16string properties =
      u"global type w from window\n" + numbered(40, [](const std::u16string& n) { return u"long p" + n + u"\n"; });
  const std::u16string events =
      u"global type v from window\n" + numbered(30, [](const std::u16string& n) { return u"event e" + n + u"\n"; });
  const std::u16string subroutines = numbered(
      100, [](const std::u16string& n) { return u"public subroutine s" + n + u" (long a)\nend subroutine\n"; });
  // Each type's ancestor is the next; the last one's is the first.
  const std::u16string chain = numbered(30, [](const std::u16string& n) {
    // Type a1 derives from a2, a2 from a3 and so on; a30 goes back to a1 and closes the ring, so
    // no type in it has an end to its ancestry.
    std::u16string next = n == u"30" ? u"1" : text::FromUtf8(std::to_string(std::stoi(text::ToUtf8(n)) + 1));
    return u"global type a" + n + u" from a" + next + u"\nend type\n";
  });
  const std::u16string repeatedProperty = properties + u"string P25\nend type\n";
  const std::u16string repeatedEvent = events + u"event E7 (long a)\nend type\n";
  // The name differs in case, and so does the type word LONG, yet it is the same function as s37
  // (long a).
  const std::u16string repeatedSubroutine = subroutines + u"private subroutine S37 (LONG b)\nend subroutine\n";
  // The messages quote the name as the second declaration spells it, "P25" and not "p25". The
  // cycle is named after its first type.
  const vmtest::RefusedSource cases[] = {
      {"the 41st property repeats the 25th", repeatedProperty, 42, u"duplicate property \"P25\""},
      {"the 31st event repeats the 7th", repeatedEvent, 32, u"duplicate event \"E7\""},
      {"the 101st subroutine repeats the 37th", repeatedSubroutine, 201, u"duplicate function \"S37\""},
      {"an ancestry cycle through 30 types", chain, 1, u"cyclic ancestry of type \"a1\""},
  };
  vmtest::ExpectRefused(cases);

  // The additions are new here: p41 and e31 are unused names, and s37 with a string argument is an
  // overload of s37 with a long one. All three must be kept.
  SourceModel model = Parsed(properties + u"string p41\nend type\n" + events + u"event e31\nend type\n" +
                             subroutines + u"public subroutine s37 (string a)\nend subroutine\n");
  ASSERT_EQ(2u, model.types.size());
  EXPECT_EQ(41u, model.types[0].properties.size());
  EXPECT_EQ(31u, model.types[1].events.size());
  // The 100 subroutines and the overload make 101.
  EXPECT_EQ(101u, model.scripts.size());
}

// A model that holds an earlier parse is read into as a new one would be: its scripts are reused in place, and
// nothing of them may stay (kinds, texts, arguments, throws lists, external libraries, lines).
TEST(SourceModel, AModelParsedAgainHoldsOnlyTheNewText) {
  // This text fills the fields that the later one leaves empty: external library, throws lists,
  // array, reference and variable arguments. It also has more of everything, with two prototypes
  // and four scripts against one and two.
  const std::u16string_view earlier =
      u"global type w from window\nend type\n"
      u"global prototypes\n"
      u"public function long f (ref string a[], ...) library \"k.dll\"\n"
      u"public subroutine g () throws e_io, e_bad\n"
      u"end prototypes\n"
      u"on w.open\nend on\n"
      u"private function string of_a (readonly long a, blob b[]) throws e_io\nreturn \"\"\nend function\n"
      u"public subroutine of_b (...)\nend subroutine\n"
      u"public subroutine of_c ()\nend subroutine\n";
  // Here the scripts also change kind at the same place: the first was an event and is now a
  // subroutine, so a kind left over would show.
  const std::u16string_view later =
      u"global type v from window\nend type\n"
      u"global prototypes\npublic subroutine h ()\nend prototypes\n"
      u"public subroutine of_x (long x)\nend subroutine\n"
      u"on v.close\nend on\n";
  // The first round reads the shorter text over the longer one. The second reads the earlier text
  // over itself, where anything added to instead of replaced would appear twice.
  for (const std::u16string_view text : {later, earlier}) {
    SCOPED_TRACE(text::ToUtf8(text.substr(0, 28)));
    SourceModel fresh = Parsed(text);
    SourceModel reused = Parsed(earlier);
    SourceError error;
    ASSERT_TRUE(ParseSource(text, {}, &reused, &error)) << text::ToUtf8(error.message);
    // The encoded entries stand for the whole models, so there is no need to compare field by
    // field. Both calls get the same letter and numbers, so a difference can only come from the
    // models.
    EXPECT_EQ(qxvm::EncodeCompiledEntry(u'u', 1, 2, fresh), qxvm::EncodeCompiledEntry(u'u', 1, 2, reused));
  }
}

TEST(SourceModel, UnknownAncestorsAndTypesFailWhenClassesAreKnown) {
  const RefusedSource cases[] = {
      {"ancestor", u"global type w from w_nowhere\nend type\n", 1, u"unknown ancestor \"w_nowhere\""},
      {"ancestor's class of a control", u"global type m from menu\nend type\ntype i from m_none`i within m\nend type\n",
       3, u"unknown ancestor"},
      {"property type", u"global type w from window\nthing t\nend type\n", 2, u"unknown type \"thing\""},
      {"variable type", u"global gadget g\n", 1, u"unknown type \"gadget\""},
      {"return type", u"public function gadget f ()\nend function\n", 1, u"unknown type"},
      {"argument type", u"global type w from window\nevent e (gadget g)\nend type\n", 2, u"unknown type"},
  };
  // Only these two classes are known from outside. A type that the text declares itself needs no
  // entry here, even if it is used before its declaration, as w_child is in the last text.
  auto options = KnownClasses({u"window", u"menu"});
  vmtest::ExpectRefused(cases, options);
  // Without a way to know other classes the same texts are read.
  for (const auto& c : cases) {
    // Parsed fails the test if a text is refused, so its result is not needed.
    SCOPED_TRACE(c.name);
    Parsed(c.text);
  }
  // Types the text declares itself and the basic types need nobody else.
  Parsed(u"global type w from window\nw_child c\nlong l\nend type\ntype w_child from window within w\nend type\n",
         options);
}

}  // namespace
