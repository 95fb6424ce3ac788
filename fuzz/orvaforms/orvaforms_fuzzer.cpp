// The texts of Gridlet, query, pipeline and project entries, and the sections a library search cuts a source
// into, from libraries of any origin. The first byte picks the reader, the rest is the entry's UTF-16
// little-endian text. A refused text names a line of its own and leaves the form empty; an accepted one keeps
// what the reader promises: a Gridlet's compiled entry decodes to the same form, a statement is the text it
// was read from, and a section's lines are the source's lines as written.
#include <qxvm190.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "source/compiled_entry.h"
#include "source/form_model.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("orvaforms", what); }

int LineCount(std::u16string_view text) {
  int lines = 1;
  for (char16_t c : text) lines += c == u'\n';
  return lines;
}

void CheckRefusal(std::u16string_view text, const qxvm::SourceError& error) {
  if (error.line < 1 || error.line > LineCount(text)) Fail("an error on a line the text does not have");
  if (error.message.empty()) Fail("an error without a message");
}

bool SameAttributes(const std::vector<qxvm::FormAttribute>& a, const std::vector<qxvm::FormAttribute>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].value != b[i].value || a[i].line != b[i].line) return false;
  return true;
}

void Gridlet(std::u16string_view text) {
  qxvm::GridletForm form;
  qxvm::SourceError error;
  if (!qxvm::ParseGridletForm(text, &form, &error)) {
    CheckRefusal(text, error);
    if (!form.objects.empty() || !form.attributes.empty()) Fail("a refused Gridlet left a form");
    return;
  }
  std::string compiled = qxvm::EncodeCompiledGridlet(1, 2, form);
  qxvm::CompiledEntry entry;
  if (!qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry)) Fail("a compiled Gridlet does not decode");
  if (entry.kind != u'd' || !SameAttributes(entry.gridlet.attributes, form.attributes) ||
      entry.gridlet.objects.size() != form.objects.size())
    Fail("the compiled Gridlet lost its attributes or objects");
  std::u16string names;
  for (size_t i = 0; i < form.objects.size(); ++i) {
    const auto& a = form.objects[i];
    const auto& b = entry.gridlet.objects[i];
    if (a.type != b.type || a.name != b.name || a.line != b.line || !SameAttributes(a.attributes, b.attributes))
      Fail("the compiled Gridlet changed an object");
    if (a.name.empty()) Fail("an accepted object without a name");
    names += (i ? u"\t" : u"") + a.name;
  }
  std::u16string answer;
  if (!qxvm::DescribeGridlet(form, u"gridlet.objects", &answer) || answer != names)
    Fail("the Gridlet does not list its objects");
  for (const auto& object : form.objects) {
    if (!qxvm::DescribeGridlet(form, object.name + u".type", &answer) || answer != object.type)
      Fail("an object's type is not answered");
  }
}

void Query(std::u16string_view text) {
  qxvm::QueryForm form;
  qxvm::SourceError error;
  if (!qxvm::ParseQueryForm(text, &form, &error)) {
    CheckRefusal(text, error);
    return;
  }
  if (form.statement.empty() || text.find(form.statement) == std::u16string_view::npos)
    Fail("the statement is not the query's text");
  if (form.line < 1 || form.line > LineCount(text)) Fail("the statement begins on a line the text does not have");
}

void Pipeline(std::u16string_view text) {
  qxvm::PipelineForm form;
  qxvm::SourceError error;
  if (!qxvm::ParsePipelineForm(text, &form, &error)) {
    CheckRefusal(text, error);
    if (!form.sourceConnect.empty() || !form.attributes.empty()) Fail("a refused pipeline left a form");
    return;
  }
  if (form.sourceConnect.empty() && form.destinationConnect.empty() && form.type.empty())
    Fail("an accepted pipeline without its profiles or type");
  if (form.retrieve.statement.empty()) Fail("an accepted pipeline without its statement");
  // The retrieve statement stands on its own: read again, it is the same query.
  qxvm::QueryForm again;
  if (!qxvm::ParseQueryForm(form.retrieve.statement, &again, &error) || again.statement != form.retrieve.statement)
    Fail("the retrieve statement does not read again as itself");
}

void Project(std::u16string_view text) {
  qxvm::ProjectForm form;
  qxvm::SourceError error;
  if (!qxvm::ParseProjectForm(text, &form, &error)) {
    CheckRefusal(text, error);
    if (form.hasExecutable || !form.objects.empty()) Fail("a refused project left a form");
    return;
  }
  for (const auto& object : form.objects) {
    if (object.line < 1 || object.line > LineCount(text)) Fail("an object on a line the text does not have");
    if (object.name.find(u',') != std::u16string::npos) Fail("an accepted object name holds a comma");
  }
  if (form.executable.find(u',') != std::u16string::npos || form.title.find(u',') != std::u16string::npos)
    Fail("an accepted executable line holds a comma in a field");
}

// The source's lines as written, without their line ends.
std::vector<std::u16string_view> SourceLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t next = text.find(u'\n', at);
    if (next == std::u16string_view::npos) next = text.size();
    std::u16string_view one = text.substr(at, next - at);
    if (!one.empty() && one.back() == u'\r') one.remove_suffix(1);
    lines.push_back(one);
    at = next + 1;
  }
  return lines;
}

void Sections(std::u16string_view text) {
  VmSourceSection* table = nullptr;
  LONG count = 0;
  LPWSTR joined = VmParseSourceSections(nullptr, text.data(), static_cast<LONG>(text.size()), &table, &count, 0);
  if (!joined) {
    if (table || count) Fail("a source that does not parse answered sections");
    return;
  }
  std::vector<std::u16string_view> lines = SourceLines(text);
  LONG previous = 1;
  for (LONG i = 0; i < count; ++i) {
    const VmSourceSection& section = table[i];
    if (section.kind < 1 || section.kind > 9) Fail("a section of no known kind");
    if (section.line < previous || section.line > static_cast<LONG>(lines.size())) Fail("a section out of order");
    previous = section.line;
    // A NUL in a string literal is a character of its section like any other.
    std::u16string_view body(section.text, static_cast<size_t>(section.length));
    if (section.text[section.length] != 0) Fail("a section's text without its NUL");
    if (section.kind == 5 || section.kind == 6) {
      // A header written as a prototype: the line's text, with a ";" added when it had none.
      if (body.empty() || body.back() != u';') Fail("a header section without its \";\"");
      std::u16string_view header = body.substr(0, body.size() - 1);
      std::u16string_view from = text.substr(static_cast<size_t>(lines[section.line - 1].data() - text.data()));
      while (!from.empty() && (from.front() == u' ' || from.front() == u'\t')) from.remove_prefix(1);
      if (header.empty() || (!from.starts_with(header) && !from.starts_with(body)))
        Fail("a header section is not its line's text");
      continue;
    }
    // Every other section is whole lines as written, each ending in CR LF.
    size_t line = static_cast<size_t>(section.line) - 1;
    for (size_t at = 0; at < body.size(); ++line) {
      size_t end = body.find(u"\r\n", at);
      if (end == std::u16string_view::npos) Fail("a section's line without its CR LF");
      if (line >= lines.size() || body.substr(at, end - at) != lines[line]) Fail("a section's line is not the source's");
      at = end + 2;
    }
  }
  ShrFree(joined);
  ShrFree(table);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::u16string text;
  qxvm::SourceError error;
  const int reader = data[0] % 5;
  if (!qxvm::FormTextFromBytes(data + 1, size - 1, &text, &error)) {
    if (!text.empty()) Fail("an odd text kept characters");
    return 0;
  }
  switch (reader) {
    case 0: Gridlet(text); break;
    case 1: Query(text); break;
    case 2: Pipeline(text); break;
    case 3: Project(text); break;
    default: Sections(text); break;
  }
  return 0;
}
