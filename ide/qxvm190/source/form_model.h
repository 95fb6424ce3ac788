// form_model.h - the texts of the entry kinds that hold no Orvalang declarations: Gridlets, queries, pipelines
// and projects, and the checkers that read them.
//
// Every form is UTF-16 text; lines end with CR LF or LF (a project's with CR LF only), and a control character
// other than TAB is refused. A checker reads the whole text or refuses it with the 1-based line of the first
// error and a message, as the Orvalang parser does.
//
// Gridlet ("<name>.srd"), read with the Orvalang source's words, strings ("~" escapes) and "//" comments:
//   gridlet(units=0 color=16777215)
//   column(name=id type=long dbname="orders.id")
//   column(name=customer type=char(40) dbname="orders.customer")
//   text(name=t_title text="Orders")
// The first line describes the Gridlet itself, each further line one object of it. An object's type is column,
// compute, text, bitmap, ellipse, graph, line, ole, rectangle, report, tableblob, roundrectangle, button,
// groupbox or inkpic; it needs "name=" with a name no other object has ("gridlet" is the Gridlet's own), and a
// column needs "type=" with its data type: long, ulong, real, number, date, datetime, time, timestamp, or
// char(n) or decimal(n). Attributes are "key=value" separated by blanks, each key once; a value is a string
// or a text without blanks whose parentheses balance.
//
// Query ("<name>.srq"): the text of one SELECT statement. Strings in apostrophes and names in double quotes
// double their quote to hold it, "--" comments run to the end of the line, parentheses balance, and a ";" may
// end the statement with nothing after it.
//
// Pipeline ("<name>.srp"): statements "NAME(key=value,key=value)", one a line, keys once each; a value is a
// string in double quotes ("~" escapes) or a text without a comma, a parenthesis or a quote:
//   PIPELINE(source_connect=demo,destination_connect=archive,type=append,commit=100,errors=10)
//   SOURCE(name="orders")
//   RETRIEVE(statement="SELECT id, customer FROM orders")
//   DESTINATION(name="orders_archive")
// The text begins with exactly "PIPELINE(source_connect=", its second key is destination_connect and a comma
// follows that profile's name, as the executable wizard reads them. PIPELINE also takes "type=" (create,
// replace, refresh, append or update; required), "commit=" and "errors=" (numbers). SOURCE, RETRIEVE and
// DESTINATION each appear once; RETRIEVE's statement is a query as above.
//
// Project ("<name>.srj"): the lines of the executable wizard's project, each ending with CR LF, blank lines
// allowed:
//   EXE:<executable path>,<icon path>,<title>,<visual style 0 or 1>   (later fields may be left out)
//   PVS:<product version text>  PVN:<product version a,b,c,d>  FVS:<file version text>  FVN:<file version>
//   OBJ:<name>,<kind letter f, r, p or ?>,<toolbar text>,<microhelp>,<picture>,<hide flag 0 or 1>
// and two of our own: "TYPE:{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", the kind of target the project builds,
// and "PUBLISH:0" or "PUBLISH:1", whether it can be published. A project has at least one of these lines; every
// key but OBJ appears at most once; a version number is four numbers up to 65535 in their plain decimal form;
// no field of EXE: or OBJ: holds a comma.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/source_model.h"

namespace qxvm {

struct FormAttribute {
  std::u16string name;
  std::u16string value;  // as written: a string keeps its quotes
  int line = 0;
};

struct GridletObject {
  std::u16string type;  // "column", "text", ...
  std::u16string name;
  std::vector<FormAttribute> attributes;  // in written order, "name" included
  int line = 0;
};

struct GridletForm {
  std::vector<FormAttribute> attributes;  // of the Gridlet itself
  std::vector<GridletObject> objects;
  int lineCount = 0;
};

struct QueryForm {
  std::u16string statement;  // from SELECT to the end of the statement, without its ";"
  int line = 0;              // of SELECT
};

struct PipelineForm {
  std::u16string sourceConnect;
  std::u16string destinationConnect;
  std::u16string type;
  std::vector<FormAttribute> attributes;  // of the PIPELINE statement, in written order; values unquoted
  std::u16string sourceTable;             // the values of SOURCE's and DESTINATION's names, unquoted
  std::u16string destinationTable;
  QueryForm retrieve;
};

struct ProjectObject {
  std::u16string name;
  char16_t kind = u'?';
  std::u16string toolbarText;
  std::u16string microHelp;
  std::u16string picture;
  bool hidden = false;
  int line = 0;
};

struct ProjectForm {
  bool hasExecutable = false;
  std::u16string executable;
  std::u16string icon;
  std::u16string title;
  int visualStyle = 1;  // the wizard's default when the EXE line leaves it out
  std::u16string productVersionText;
  std::u16string productVersion;
  std::u16string fileVersionText;
  std::u16string fileVersion;
  std::vector<ProjectObject> objects;
  std::u16string targetType;  // the TYPE line's identifier as written; empty without one
  int publish = -1;           // the PUBLISH line's flag; -1 without one
};

// Each reads the whole text into its form; false with the first error's line and message, the form then empty.
bool ParseGridletForm(std::u16string_view text, GridletForm* form, SourceError* error);
bool ParseQueryForm(std::u16string_view text, QueryForm* form, SourceError* error);
bool ParsePipelineForm(std::u16string_view text, PipelineForm* form, SourceError* error);
bool ParseProjectForm(std::u16string_view text, ProjectForm* form, SourceError* error);

// The text of a stored entry: UTF-16 little-endian bytes, with or without a final NUL. False for an odd number
// of bytes, with the line it ends on.
bool FormTextFromBytes(const void* data, size_t bytes, std::u16string* text, SourceError* error);

// What a Gridlet control answers of its description: "gridlet.objects" the names of the objects, "<name>.type"
// an object's type, "<name>.attributes" the attribute names of an object or of "gridlet"; names are separated
// by tabs and compare without regard to case. False when the Gridlet has no such object.
bool DescribeGridlet(const GridletForm& form, std::u16string_view query, std::u16string* answer);

}  // namespace qxvm
