// The forms of Gridlets, queries, pipelines and projects: what each reads from a well-formed text, the line and
// message of each error, and bad input refused without harm.
#include "source/form_model.h"

#include <random>

#include "source_test_support.h"

namespace {

using qxvm::GridletForm;
using qxvm::PipelineForm;
using qxvm::ProjectForm;
using qxvm::QueryForm;
using qxvm::SourceError;
using namespace std::string_view_literals;

using vmtest::RefusedSource;

// Runs a table of bad texts through one parser. Form and N are deduced from the arguments, so the
// cases must be passed as a real array, not a pointer or a vector. A row matches when the parser
// returns false, the line is equal and the message contains the row's fragment, so the wording
// around a fragment may change without touching the tables.
template <typename Form, size_t N>
void ExpectRefused(bool (*parse)(std::u16string_view, Form*, SourceError*), const RefusedSource (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Form and error are made anew for each row, so a line or message left by one row cannot
    // satisfy the checks of the next.
    Form form;
    SourceError error;
    EXPECT_FALSE(parse(c.text, &form, &error));
    EXPECT_EQ(c.line, error.line);
    EXPECT_NE(std::u16string::npos, error.message.find(c.message)) << text::ToUtf8(error.message);
  }
}

// Parses a text that must be accepted and hands back its form. A failure is recorded with the
// parser's line and message but does not stop the test, since gtest's fatal ASSERT macros cannot
// be used in a function that returns a value. Callers therefore assert the sizes of lists before
// indexing into them.
template <typename Form>
Form Read(bool (*parse)(std::u16string_view, Form*, SourceError*), std::u16string_view text) {
  Form form;
  SourceError error;
  EXPECT_TRUE(parse(text, &form, &error)) << "line " << error.line << ": " << text::ToUtf8(error.message);
  return form;
}

// Shared by the two tests below, which depend on its exact layout: nine lines, with the comment
// first, the gridlet line second and a blank line fifth. Adding or moving a line changes the
// expected line count, line numbers and object indexes.
const char16_t kGridlet[] =
    u"// Orders of one customer\r\n"
    u"gridlet(units=0 color=16777215 processing=0)\r\n"
    u"column(name=id type=long dbname=\"orders.id\" key=yes)\r\n"
    u"column(name=customer type=char(40) dbname=\"orders.customer\")\r\n"
    u"\r\n"
    u"Column(name=total type=Decimal(2) dbname=\"orders.total\")\r\n"
    u"compute(name=c_sum expression=\"sum(total for all)\" format=\"#,##0.00\")\r\n"
    u"text(name=t_title text=\"Orders ~\"open~\"\" x=-1) // the heading\r\n"
    u"button(name=b_print text=\"Print\" action=15)\r\n";

TEST(GridletForm, ObjectsAndAttributesReadAsWritten) {
  GridletForm form = Read(qxvm::ParseGridletForm, kGridlet);
  // Comment and blank lines count too, while the CR LF after the button line does not begin a
  // tenth line.
  EXPECT_EQ(9, form.lineCount);
  // These are the attributes of the gridlet line itself; those of a column or text stay with their
  // object.
  ASSERT_EQ(3u, form.attributes.size());
  EXPECT_EQ(u"color", form.attributes[1].name);
  EXPECT_EQ(u"16777215", form.attributes[1].value);
  ASSERT_EQ(6u, form.objects.size());
  const auto& customer = form.objects[1];
  EXPECT_EQ(u"column", customer.type);
  EXPECT_EQ(u"customer", customer.name);
  // Lines are counted from 1 over the whole text: comment 1, gridlet 2, id 3, customer 4.
  EXPECT_EQ(4, customer.line);
  // The name is kept as attribute 0, so type is 1 and dbname is 2. The parentheses of char(40)
  // belong to the value and do not close the column.
  EXPECT_EQ(u"char(40)", customer.attributes[1].value);
  // A quoted value keeps its quotes in a Gridlet form, unlike the table names and the statement of
  // a pipeline.
  EXPECT_EQ(u"\"orders.customer\"", customer.attributes[2].value);
  EXPECT_EQ(u"column", form.objects[2].type) << "types compare without regard to case";
  EXPECT_EQ(u"\"sum(total for all)\"", form.objects[3].attributes[1].value);
  const auto& title = form.objects[4];
  // The ~\" pairs neither end the string nor get decoded: the value holds the tildes and inner
  // quotes as the source has them.
  EXPECT_EQ(u"\"Orders ~\"open~\"\"", title.attributes[1].value);
  // The unquoted value ends at the closing parenthesis, and the // comment behind it is not taken
  // into the object.
  EXPECT_EQ(u"-1", title.attributes[2].value);
  EXPECT_EQ(u"button", form.objects[5].type);
}

TEST(GridletForm, AControlAnswersItsObjectsTypesAndAttributes) {
  GridletForm form = Read(qxvm::ParseGridletForm, kGridlet);
  // A query is a name, a dot and a property, and neither half is sensitive to case. Lists come
  // back separated by tabs in source order, and an object's attribute list includes its name. The
  // word gridlet stands for the form itself, which is why the parser refuses an object of that
  // name in the error table below.
  const std::pair<std::u16string_view, std::u16string_view> answered[] = {
      {u"gridlet.objects", u"id\tcustomer\ttotal\tc_sum\tt_title\tb_print"},
      {u"GRIDLET.Objects", u"id\tcustomer\ttotal\tc_sum\tt_title\tb_print"},
      {u"gridlet.attributes", u"units\tcolor\tprocessing"},
      {u"id.attributes", u"name\ttype\tdbname\tkey"},
      {u"CUSTOMER.type", u"column"},
      {u"c_sum.type", u"compute"},
      {u"b_print.type", u"button"},
  };
  for (const auto& [query, expected] : answered) {
    SCOPED_TRACE(text::ToUtf8(query));
    std::u16string answer;
    EXPECT_TRUE(qxvm::DescribeGridlet(form, query, &answer));
    EXPECT_EQ(expected, answer);
  }
  // Covers an unknown object, a property the Gridlet itself does not have, a name without a
  // property, and an attribute that exists but is not among the answered properties. The answer
  // starts as \"old\" to prove that a failed query clears it.
  for (std::u16string_view unanswered : {u"nobody.type", u"gridlet.type", u"id", u"id.dbname", u"nobody.attributes"}) {
    std::u16string answer = u"old";
    EXPECT_FALSE(qxvm::DescribeGridlet(form, unanswered, &answer)) << text::ToUtf8(unanswered);
    EXPECT_EQ(u"", answer);
  }
  // A Gridlet without objects answers an empty list.
  std::u16string answer = u"old";
  // An empty list and an unanswered query both leave an empty string, so the return value is what
  // tells them apart.
  EXPECT_TRUE(qxvm::DescribeGridlet(Read(qxvm::ParseGridletForm, u"gridlet()"), u"gridlet.objects", &answer));
  EXPECT_EQ(u"", answer);
}

TEST(GridletForm, EachErrorIsReportedOnItsLine) {
  const RefusedSource cases[] = {
      {"empty", u"", 1, u"empty Gridlet"},
      {"only comments", u"// nothing\r\n\r\n", 1, u"empty Gridlet"},
      {"no gridlet line", u"column(name=a type=long)\n", 1, u"begins with \"gridlet(\""},
      {"second gridlet line", u"gridlet()\ngridlet()\n", 2, u"first line only"},
      {"unknown object", u"gridlet()\nwidget(name=w)\n", 2, u"unknown Gridlet object \"widget\""},
      {"no parenthesis", u"gridlet()\ntext name=t\n", 2, u"\"(\" expected"},
      {"not closed", u"gridlet(units=0\n", 1, u"not closed by \")\""},
      {"text after the object", u"gridlet() x\n", 1, u"after \")\""},
      {"attribute without a value", u"gridlet(units)\n", 1, u"\"key=value\""},
      {"blank before =", u"gridlet(units =0)\n", 1, u"\"key=value\""},
      {"nothing after =", u"gridlet(units=)\n", 1, u"without a value"},
      {"blank after =", u"gridlet(units= 0)\n", 1, u"without a value"},
      {"unbalanced value", u"gridlet()\ncolumn(name=a type=char(40 dbname=x)\n", 2, u"unbalanced parentheses"},
      {"duplicate attribute", u"gridlet(units=0 UNITS=1)\n", 1, u"duplicate attribute \"UNITS\""},
      {"object without name", u"gridlet()\ntext(text=\"a\")\n", 2, u"needs \"name=\""},
      {"name of two words", u"gridlet()\ntext(name=\"a b\")\n", 2, u"one word"},
      {"name a number", u"gridlet()\ntext(name=12)\n", 2, u"one word"},
      {"name of the Gridlet", u"gridlet()\ntext(name=Gridlet)\n", 2, u"the Gridlet's own name"},
      {"duplicate object", u"gridlet()\ntext(name=a)\nline(name=A)\n", 3, u"duplicate object \"A\""},
      {"column without type", u"gridlet()\ncolumn(name=a)\n", 2, u"needs \"type=\""},
      {"unknown column type", u"gridlet()\ncolumn(name=a type=char(x))\n", 2, u"unknown column type \"char(x)\""},
      {"string not closed", u"gridlet(title=\"x)\n", 1, u"string not closed"},
      {"control character", u"gridlet()\n\u0001\n", 2, u"control character"},
  };
  ExpectRefused(qxvm::ParseGridletForm, cases);
}

TEST(QueryForm, OneSelectStatementIsItsText) {
  // The line is where the statement begins in the text, not where the text begins.
  struct Case {
    const char* name;
    std::u16string_view text;
    std::u16string_view statement;
    int line;
  };
  const Case cases[] = {
      {"lines", u"SELECT orders.id, orders.customer\r\nFROM orders\r\nWHERE orders.open = 1\r\n",
       u"SELECT orders.id, orders.customer\r\nFROM orders\r\nWHERE orders.open = 1", 1},
      {"comment, quotes and a final semicolon",
       u"-- open ones\n  select * from \"order lines\" where note = 'it''s (not) closed; -- really' ;\n",
       u"select * from \"order lines\" where note = 'it''s (not) closed; -- really'", 2},
      {"nested selects", u"SELECT count(*) FROM (SELECT id FROM a WHERE (b > 1)) t -- all\n",
       u"SELECT count(*) FROM (SELECT id FROM a WHERE (b > 1)) t", 1},
      {"no blank after SELECT", u"SELECT*FROM a", u"SELECT*FROM a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueryForm form = Read(qxvm::ParseQueryForm, c.text);
    EXPECT_EQ(c.statement, form.statement);
    EXPECT_EQ(c.line, form.line);
  }
}

TEST(QueryForm, EachErrorIsReportedOnItsLine) {
  const RefusedSource cases[] = {
      {"empty", u"", 1, u"empty query"},
      {"only a comment", u"-- nothing\n\n", 1, u"empty query"},
      {"another statement", u"UPDATE orders SET x = 1", 1, u"SELECT statement"},
      {"a longer word", u"\n\nSELECTION FROM x", 3, u"SELECT statement"},
      {"nothing selected", u"SELECT", 1, u"select list"},
      {"nothing before the semicolon", u"SELECT\n;", 1, u"select list"},
      {"string not closed", u"SELECT a\nFROM x WHERE b = 'abc\nAND c = 1", 2, u"string not closed"},
      {"quoted name not closed", u"SELECT \"a\nFROM b", 1, u"quoted name not closed"},
      {"parenthesis not closed", u"SELECT (a\nFROM x\n", 1, u"\"(\" is not closed"},
      {"semicolon inside parentheses", u"SELECT a FROM x WHERE (b;\n", 1, u"\"(\" is not closed"},
      {"closing parenthesis alone", u"SELECT a\nFROM x)", 2, u"\")\" without \"(\""},
      {"two statements", u"SELECT a FROM x;\nSELECT b FROM y", 2, u"one statement"},
      {"control character", u"SELECT a\n\u0007FROM x", 2, u"control character"},
      {"a lone CR", u"SELECT a\rFROM x", 1, u"control character"},
  };
  ExpectRefused(qxvm::ParseQueryForm, cases);
}

constexpr std::u16string_view kPipelineHead = u"PIPELINE(source_connect=a,destination_connect=b,type=append)\n";
constexpr std::u16string_view kPipelineBody =
    u"SOURCE(name=x)\nRETRIEVE(statement=\"SELECT a FROM x\")\nDESTINATION(name=y)\n";

TEST(PipelineForm, ProfilesTablesAndItsQueryReadAsWritten) {
  // Attributes of the PIPELINE line are separated by commas, which lets a profile name such as
  // Demo Database hold a blank without quotes. The lower-case destination and upper-case NAME show
  // that the statements after it are read without regard to case.
  PipelineForm form = Read(qxvm::ParsePipelineForm,
                           u"PIPELINE(source_connect=Demo Database,destination_connect=archive,type=Append,commit=100,"
                           u"errors=10)\r\n"
                           u"\r\n"
                           u"  SOURCE(name=\"orders\")\r\n"
                           u"RETRIEVE(statement=\"SELECT id, customer FROM orders WHERE note = ~\"x~\"\")\r\n"
                           u"destination(NAME=orders_archive)\r\n");
  EXPECT_EQ(u"Demo Database", form.sourceConnect);
  EXPECT_EQ(u"archive", form.destinationConnect);
  // The type is recognised in any case but kept in the spelling of the source.
  EXPECT_EQ(u"Append", form.type);
  // The two profiles and the type are also kept in the list, in front of commit and errors, so
  // errors has index 4.
  ASSERT_EQ(5u, form.attributes.size());
  EXPECT_EQ(u"errors", form.attributes[4].name);
  EXPECT_EQ(u"10", form.attributes[4].value);
  EXPECT_EQ(u"orders", form.sourceTable);
  EXPECT_EQ(u"orders_archive", form.destinationTable);
  // Here the quotes around the value are removed and ~\" becomes a plain quote before the text is
  // read as a query.
  EXPECT_EQ(u"SELECT id, customer FROM orders WHERE note = \"x\"", form.retrieve.statement);
}

TEST(PipelineForm, EachErrorIsReportedOnItsLine) {
  // One character more than the 255 a profile name may have.
  std::u16string longProfile = u"PIPELINE(source_connect=" + std::u16string(256, u'p') +
                               u",destination_connect=b,type=append)\n" + std::u16string(kPipelineBody);
  std::u16string head(kPipelineHead);
  std::u16string second = head + u"SOURCE(name=x)\nSOURCE(name=z)\n";
  std::u16string twice = head + std::u16string(kPipelineBody) + head;
  std::u16string unknown = head + u"TARGET(name=x)\n";
  std::u16string missing = head + u"SOURCE(name=x)\nRETRIEVE(statement=\"SELECT a FROM x\")\n";
  // The query parser's message comes back prefixed with RETRIEVE, and its line is turned into that
  // of the pipeline text, here 3.
  std::u16string badQuery = head + u"SOURCE(name=x)\nRETRIEVE(statement=\"DELETE FROM x\")\nDESTINATION(name=y)\n";
  std::u16string noName = head + u"SOURCE(table=x)\n";
  std::u16string unknownKey = head + u"SOURCE(name=x,owner=dbo)\n";
  std::u16string openString = head + u"SOURCE(name=\"x)\n";
  std::u16string shape = head + u"\nSOURCE name=x\n";
  // Completes a PIPELINE line with a valid body, so the fault in that line is the sole reason for
  // the refusal.
  auto body = [](std::u16string_view pipeline) { return std::u16string(pipeline) + std::u16string(kPipelineBody); };
  // The rows below pick these by position, so a new text belongs at the end; one put in the middle
  // would shift the rows after it.
  std::u16string pipelines[] = {
      body(u"PIPELINE(source_connect=a,destination_connect=b)\n"),
      body(u"PIPELINE(source_connect=a,type=append,destination_connect=b)\n"),
      body(u"PIPELINE(source_connect=\"a\",destination_connect=b,type=append)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,commit=1)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=merge)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=append,commit=x)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=append,color=1)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=append,TYPE=create)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=,commit=1)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type= append)\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=append\n"),
      body(u"PIPELINE(source_connect=a,destination_connect=b,type=append)x\n"),
  };
  // PIPELINE must open the text in upper case with no blank before it, and its two profiles come
  // first and in order. The row without a type carries commit=1 because the destination must be
  // followed by a comma; without it the parser would stop at that earlier rule.
  const RefusedSource cases[] = {
      {"empty", u"", 1, u"begins with \"PIPELINE(source_connect=\""},
      {"lower case", u"pipeline(source_connect=a,destination_connect=b,type=append)\n", 1, u"begins with"},
      {"a blank first", u" PIPELINE(source_connect=a,destination_connect=b,type=append)\n", 1, u"begins with"},
      {"binary", u"PIPELINE(source_connect=\u0002", 1, u"control character"},
      {"no comma after the destination", pipelines[0], 1, u"then destination_connect, then more"},
      {"destination second", pipelines[1], 1, u"then destination_connect"},
      {"quoted profile", pipelines[2], 1, u"without quotes"},
      {"long profile", longProfile, 1, u"255 characters"},
      {"no type", pipelines[3], 1, u"needs \"type=\""},
      {"unknown type", pipelines[4], 1, u"unknown pipeline type \"merge\""},
      {"commit not a number", pipelines[5], 1, u"\"commit\" is a number"},
      {"unknown key", pipelines[6], 1, u"unknown key \"color\""},
      {"duplicate key", pipelines[7], 1, u"duplicate key \"TYPE\""},
      {"empty value", pipelines[8], 1, u"without a value"},
      {"blank before a value", pipelines[9], 1, u"blanks around"},
      {"not closed", pipelines[10], 1, u"\",\" or \")\" expected"},
      {"text after", pipelines[11], 1, u"after \")\""},
      {"second PIPELINE", twice, 5, u"comes once"},
      {"unknown statement", unknown, 2, u"unknown pipeline statement \"TARGET\""},
      {"second SOURCE", second, 3, u"a second SOURCE"},
      {"missing DESTINATION", missing, 1, u"needs its DESTINATION"},
      {"RETRIEVE not a query", badQuery, 3, u"RETRIEVE: a query is a SELECT statement"},
      {"SOURCE without name", noName, 2, u"SOURCE needs \"name=\""},
      {"unknown key of SOURCE", unknownKey, 2, u"unknown key \"owner\""},
      {"string not closed", openString, 2, u"string not closed"},
      {"statement shape", shape, 3, u"NAME(key=value,...)"},
  };
  ExpectRefused(qxvm::ParsePipelineForm, cases);
  // The unchanged head and body must be accepted, which shows that the refusals above come from
  // what each row changed.
  Read(qxvm::ParsePipelineForm, std::u16string(kPipelineHead) + std::u16string(kPipelineBody));
}

TEST(ProjectForm, TheWizardsLinesAndOurOwnReadAsWritten) {
  ProjectForm form = Read(qxvm::ParseProjectForm,
                          u"\r\n"
                          u"EXE:C:\\apps\\orvdemo.exe,C:\\apps\\orvdemo.ico,Orders ~ demo,0\r\n"
                          u"PVS:1.0 beta, first\r\nPVN:1,0,0,1\r\nFVS:1.0\r\nFVN:1,0,0,12\r\n"
                          u"OBJ:w_orders,f,Orders,Open the orders,Custom039!,0\r\n"
                          u"OBJ:d_orders,r,,,,1\r\n"
                          u"OBJ:x_other,?,,,,0\r\n"
                          u"TYPE:{bc707035-5C76-4FF9-A7CF-A30D600FED21}\r\n"
                          u"PUBLISH:1\r\n");
  EXPECT_TRUE(form.hasExecutable);
  EXPECT_EQ(u"C:\\apps\\orvdemo.exe", form.executable);
  EXPECT_EQ(u"C:\\apps\\orvdemo.ico", form.icon);
  EXPECT_EQ(u"Orders ~ demo", form.title);
  // Written as 0 in the text because a missing field gives 1, so this proves the value was read.
  EXPECT_EQ(0, form.visualStyle);
  // The version text runs to the end of its line, comma included, unlike the EXE and OBJ lines,
  // which are split at commas.
  EXPECT_EQ(u"1.0 beta, first", form.productVersionText);
  EXPECT_EQ(u"1,0,0,1", form.productVersion);
  EXPECT_EQ(u"1,0,0,12", form.fileVersion);
  ASSERT_EQ(3u, form.objects.size());
  EXPECT_EQ(u"Custom039!", form.objects[0].picture);
  EXPECT_EQ(u"Open the orders", form.objects[0].microHelp);
  EXPECT_EQ(u'r', form.objects[1].kind);
  EXPECT_TRUE(form.objects[1].hidden);
  EXPECT_EQ(8, form.objects[1].line);
  EXPECT_EQ(u'?', form.objects[2].kind);
  EXPECT_EQ(u"{bc707035-5C76-4FF9-A7CF-A30D600FED21}", form.targetType);
  EXPECT_EQ(1, form.publish);

  // Fields left out keep their defaults; a project may hold no executable.
  form = Read(qxvm::ParseProjectForm, u"EXE:a.exe,a.ico\r\n");
  EXPECT_EQ(u"", form.title);
  EXPECT_EQ(1, form.visualStyle);
  // Without a PUBLISH line the value is -1, which keeps \"not stated\" apart from a written 0.
  EXPECT_EQ(-1, form.publish);
  form = Read(qxvm::ParseProjectForm, u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\r\n");
  EXPECT_FALSE(form.hasExecutable);
}

TEST(ProjectForm, EachErrorIsReportedOnItsLine) {
  // One character over the limit of 259 for a path; the version text below is likewise one over
  // its limit of 383.
  std::u16string longPath = u"EXE:" + std::u16string(260, u'a') + u"\r\n";
  std::u16string longVersion = u"PVS:" + std::u16string(384, u'1') + u"\r\n";
  // Unlike the other forms, a project needs CR LF after each line, the last one included, and its
  // keys are sensitive to case and to a leading blank. Empty OBJ fields still count, so a bare
  // name needs all five commas. The version rows refuse 65536 and the leading zero of 01.
  const RefusedSource cases[] = {
      {"empty", u"", 1, u"empty project"},
      {"blank lines only", u"\r\n\r\n", 1, u"empty project"},
      {"LF alone", u"\r\nEXE:a.exe\n", 2, u"ends with CR LF"},
      {"no line end", u"EXE:a.exe", 1, u"ends with CR LF"},
      {"second EXE", u"\r\nEXE:a\r\nEXE:b\r\n", 3, u"a second EXE: line"},
      {"blank before the key", u" EXE:a\r\n", 1, u"unknown project line"},
      {"lower-case key", u"exe:a\r\n", 1, u"unknown project line \"exe:a\""},
      {"a key we do not hold", u"QXD:x\r\n", 1, u"unknown project line"},
      {"too many EXE fields", u"EXE:a,b,c,1,2\r\n", 1, u"at most four fields"},
      {"no executable", u"EXE:,b\r\n", 1, u"executable's path"},
      {"visual style", u"EXE:a,b,c,2\r\n", 1, u"visual style"},
      {"long path", longPath, 1, u"longer than 259"},
      {"three version numbers", u"PVN:1,0,0\r\n", 1, u"four numbers"},
      {"version number too large", u"PVN:1,0,0,65536\r\n", 1, u"four numbers"},
      {"version number not plain", u"\r\nFVN:1,0,0,01\r\n", 2, u"four numbers"},
      {"long version", longVersion, 1, u"longer than 383"},
      {"five OBJ fields", u"OBJ:a,f,b,c,d\r\n", 1, u"six fields"},
      {"OBJ without name", u"OBJ:,f,,,,0\r\n", 1, u"object's name"},
      {"OBJ kind", u"OBJ:a,x,,,,0\r\n", 1, u"f, r, p or ?"},
      {"OBJ hide flag", u"OBJ:a,f,,,,2\r\n", 1, u"hide flag"},
      {"TYPE without braces", u"TYPE:BC707035-5C76-4FF9-A7CF-A30D600FED21\r\n", 1, u"identifier"},
      {"TYPE not hexadecimal", u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED2G}\r\n", 1, u"identifier"},
      {"second TYPE",
       u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}\r\nTYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}\r\n", 2,
       u"a second TYPE:"},
      {"PUBLISH", u"PUBLISH:yes\r\n", 1, u"0 or 1"},
      {"control character", u"EXE:a\r\nPVS:\u0003\r\n", 2, u"control character"},
  };
  ExpectRefused(qxvm::ParseProjectForm, cases);
}

// Every form answers bad input with an error on a line of the text, quickly and without touching anything else.
TEST(FormInput, BadInputIsRefusedWithALineNeverACrash) {
  using Check = std::function<bool(std::u16string_view, SourceError*)>;
  // Wrapping each parser with a form of its own hides the form's type, so all four run through the
  // same loops.
  const std::pair<const char*, Check> forms[] = {
      {"Gridlet", [](auto text, auto* error) { GridletForm f; return qxvm::ParseGridletForm(text, &f, error); }},
      {"query", [](auto text, auto* error) { QueryForm f; return qxvm::ParseQueryForm(text, &f, error); }},
      {"pipeline", [](auto text, auto* error) { PipelineForm f; return qxvm::ParsePipelineForm(text, &f, error); }},
      {"project", [](auto text, auto* error) { ProjectForm f; return qxvm::ParseProjectForm(text, &f, error); }},
  };
  // The fixed seed makes a failure repeatable. The generator is shared by the forms in turn, so
  // adding a form before another changes the random texts that the later ones get.
  std::mt19937 random(20261213);
  // A parser that called itself once per parenthesis could run out of stack at this depth.
  std::u16string deepGridlet = u"gridlet(x=" + std::u16string(100000, u'(') + u")\n";
  std::u16string deepQuery = u"SELECT " + std::u16string(100000, u'(');
  std::u16string huge;
  // Twenty thousand lines of 55 characters make 1.1 million characters. The column line added
  // after them is no project line and ends with a bare LF, so the project parser has to refuse the
  // text too, whatever it makes of the repeated OBJ lines.
  for (int i = 0; i < 20000; ++i) huge += u"OBJ:w_" + std::u16string(40, u'x') + u",f,,,,0\r\n";
  huge += u"column(name=" + std::u16string(1 << 20, u'n') + u")\n";
  for (const auto& [name, check] : forms) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 100; ++round) {
      std::u16string bytes(1 + random() % 2000, u'\0');
      // Keeps the low 16 bits of each number, so NULs, control characters and unpaired surrogates
      // can all turn up.
      for (auto& c : bytes) c = static_cast<char16_t>(random());
      SourceError error;
      // Random text is not required to be refused; if it is, the error must carry a line of at
      // least 1 and a message.
      if (!check(bytes, &error)) {
        EXPECT_GE(error.line, 1);
        EXPECT_FALSE(error.message.empty());
      }
    }
    // Refusal is required here from all four parsers, including those the text was not built for.
    for (const std::u16string& text : {deepGridlet, deepQuery, huge}) {
      SourceError error;
      EXPECT_FALSE(check(text, &error));
      EXPECT_GE(error.line, 1);
    }
  }
}

TEST(FormInput, StoredBytesBecomeTheText) {
  std::u16string text;
  SourceError error;
  // Three UTF-16 units with the low byte first: S, Q and a NUL.
  const char stored[] = {'S', 0, 'Q', 0, 0, 0};
  ASSERT_TRUE(qxvm::FormTextFromBytes(stored, sizeof(stored), &text, &error));
  EXPECT_EQ(u"SQ", text) << "the final NUL is no part of it";
  // A null pointer with length 0 is an empty text, not an error, and it replaces the \"SQ\" left
  // from the call before.
  ASSERT_TRUE(qxvm::FormTextFromBytes(nullptr, 0, &text, &error));
  EXPECT_EQ(u"", text);
  const char odd[] = {'a', 0, '\n', 0, 'b', 0, 'c'};
  EXPECT_FALSE(qxvm::FormTextFromBytes(odd, sizeof(odd), &text, &error));
  EXPECT_EQ(2, error.line);
  EXPECT_NE(std::u16string::npos, error.message.find(u"odd number of bytes"));
}

}  // namespace
