// form_pipeline.cpp - the pipeline form: its PIPELINE statement with the two database profiles, what it reads
// and where it writes.
#include "source/form_model.h"

#include <windows.h>

#include <algorithm>
#include <unordered_set>

#include "source/form_lines.h"
#include "source/source_lexer.h"

namespace qxvm {

namespace {

// The executable wizard finds the profiles by these exact beginnings.
constexpr std::u16string_view kPipelineStart = u"PIPELINE(source_connect=";
// CheckPipeline compares this key exactly, case included.
constexpr std::u16string_view kDestinationKey = u"destination_connect";
// The wizard copies at most this many characters of a profile's name.
constexpr size_t kProfileNameMax = 255;

constexpr std::u16string_view kPipelineTypes[] = {u"create", u"replace", u"refresh", u"append", u"update"};

// Whether the value was quoted is kept beside it because a profile's name must be written bare,
// which the unquoted text no longer shows.
struct PipelineValue {
  std::u16string name;
  std::u16string value;  // a string unquoted, "~" escapes resolved
  bool quoted = false;
};

// The values stay in written order: CheckPipeline takes the two profiles by position.
struct PipelineStatement {
  std::u16string name;
  std::vector<PipelineValue> values;
  int line = 0;
};

bool IsPipelineKeyPart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'0' && c <= u'9');
}

// "NAME(key=value,...)" of one line.
bool ReadPipelineStatement(const FormLine& line, PipelineStatement* statement, SourceError* error) {
  // Blanks around the statement are dropped here, but none are skipped inside it: "SOURCE( name="
  // fails because a key has to follow the "(" directly.
  std::u16string_view text = FormTrimmed(line.text);
  statement->line = line.number;
  size_t at = 0;
  while (at < text.size() && IsPipelineKeyPart(text[at])) ++at;
  statement->name = std::u16string(text.substr(0, at));
  if (at == 0 || at == text.size() || text[at] != u'(')
    return FormFailure(error, line.number, u"a pipeline statement is written \"NAME(key=value,...)\"");
  ++at;
  std::unordered_set<std::u16string> keys;
  // A key is read before any ")" is looked for, so "SOURCE()" is refused, and so is a comma right
  // before the ")".
  while (true) {
    PipelineValue value;
    size_t key = at;
    while (at < text.size() && IsPipelineKeyPart(text[at])) ++at;
    value.name = std::u16string(text.substr(key, at - key));
    if (value.name.empty() || at == text.size() || text[at] != u'=')
      return FormFailure(error, line.number, u"\"key=value\" expected in " + FormQuoted(statement->name));
    ++at;
    if (at < text.size() && text[at] == u'"') {
      value.quoted = true;
      for (++at; at < text.size() && text[at] != u'"'; ++at) {
        // The character after "~" is taken as it stands and cannot close the string: a~"b between
        // quotes gives a"b.
        if (text[at] == u'~' && at + 1 < text.size()) ++at;
        value.value += text[at];
      }
      // The loop stops either on the closing quote or at the end of the line, and only the latter
      // is an error.
      if (at == text.size()) return FormFailure(error, line.number, u"string not closed");
      ++at;
    } else {
      size_t start = at;
      while (at < text.size() && text[at] != u',' && text[at] != u')' && text[at] != u'(' && text[at] != u'"') ++at;
      value.value = std::u16string(text.substr(start, at - start));
      if (value.value.empty())
        return FormFailure(error, line.number, FormQuoted(value.name + u"=") + u" without a value");
      // Blanks within a bare value are kept, as in "my profile"; only those at its ends are
      // refused.
      if (FormTrimmed(value.value).size() != value.value.size())
        return FormFailure(error, line.number, u"blanks around the value of " + FormQuoted(value.name));
    }
    if (!keys.insert(text::ToLower(value.name)).second)
      return FormFailure(error, line.number, u"duplicate key " + FormQuoted(value.name));
    statement->values.push_back(std::move(value));
    if (at < text.size() && text[at] == u',') {
      ++at;
      continue;
    }
    if (at < text.size() && text[at] == u')') break;
    return FormFailure(error, line.number, u"\",\" or \")\" expected in " + FormQuoted(statement->name));
  }
  // The line was trimmed, so whatever follows the ")" is real text and not trailing blanks.
  if (at + 1 != text.size())
    return FormFailure(error, line.number, u"unexpected " + FormQuoted(text.substr(at + 1)) + u" after \")\"");
  return true;
}

// Checks the meaning of statements whose syntax ReadPipelineStatement has accepted, and fills the
// form on the way. m_seen holds the upper-case names of the statements met after PIPELINE, both to
// refuse a second one and to find a missing one at the end.
class PipelineChecker {
 public:
  PipelineChecker(PipelineForm* form, SourceError* error) : m_form(*form), m_error(error) {}

  // The list must not be empty. ParsePipelineForm sees to that: a text that begins with
  // kPipelineStart has a first line that is not blank.
  bool Check(const std::vector<PipelineStatement>& statements) {
    for (const auto& statement : statements) {
      if (!CheckStatement(statement, &statement == &statements.front())) return false;
    }
    // Done last, when all the statements are known. A missing statement has no line, so the error
    // names the one of PIPELINE.
    for (std::u16string_view needed : {u"SOURCE", u"RETRIEVE", u"DESTINATION"}) {
      if (!m_seen.count(std::u16string(needed)))
        return Fail(statements.front().line, u"a pipeline needs its " + std::u16string(needed) + u" statement");
    }
    return true;
  }

 private:
  bool Fail(int line, std::u16string message) { return FormFailure(m_error, line, std::move(message)); }

  // The value of a key the statement must have; null after reporting that it has not.
  const PipelineValue* Needed(const PipelineStatement& statement, std::u16string_view key) {
    // The pointer leads into the statement and is good only as long as that lives.
    for (const auto& value : statement.values) {
      if (SourceWordIs(value.name, key)) return &value;
    }
    Fail(statement.line, statement.name + u" needs " + FormQuoted(std::u16string(key) + u"="));
    return nullptr;
  }

  bool OnlyKeys(const PipelineStatement& statement, std::initializer_list<std::u16string_view> known) {
    for (const auto& value : statement.values) {
      if (std::none_of(known.begin(), known.end(), [&](auto key) { return SourceWordIs(value.name, key); }))
        return Fail(statement.line, u"unknown key " + FormQuoted(value.name) + u" in " + statement.name);
    }
    return true;
  }

  bool CheckStatement(const PipelineStatement& statement, bool first) {
    std::u16string name = text::ToUpper(statement.name);
    // One comparison refuses two cases: a first statement that is not PIPELINE, and a PIPELINE
    // further down.
    if (first != (name == u"PIPELINE"))
      return Fail(statement.line, u"a pipeline begins with its PIPELINE statement, which comes once");
    if (first) return CheckPipeline(statement);
    if (name != u"SOURCE" && name != u"RETRIEVE" && name != u"DESTINATION")
      return Fail(statement.line, u"unknown pipeline statement " + FormQuoted(statement.name));
    if (!m_seen.insert(name).second) return Fail(statement.line, u"a second " + name + u" statement");
    if (name == u"RETRIEVE") {
      const PipelineValue* query = Needed(statement, u"statement");
      // Both helpers report their own error, so nothing is added here; a missing key is reported
      // before an unknown one.
      if (!query || !OnlyKeys(statement, {u"statement"})) return false;
      // The query counts its lines from its own beginning, which would mislead in the pipeline's
      // text. Its error is therefore caught here and passed on with the statement's line, keeping
      // only the message.
      SourceError error;
      if (!ParseQueryForm(query->value, &m_form.retrieve, &error))
        return Fail(statement.line, u"RETRIEVE: " + error.message);
      return true;
    }
    const PipelineValue* table = Needed(statement, u"name");
    if (!table || !OnlyKeys(statement, {u"name"})) return false;
    (name == u"SOURCE" ? m_form.sourceTable : m_form.destinationTable) = table->value;
    return true;
  }

  bool CheckPipeline(const PipelineStatement& statement) {
    // The first key needs no test: ParsePipelineForm has already matched the text's beginning with
    // source_connect. Asking for a third value is what makes sure of the comma after the second
    // profile's name.
    const auto& values = statement.values;
    // A profile's name is read up to the comma that follows it: it is written bare, and a comma must follow.
    if (values.size() < 3 || values[1].name != kDestinationKey)
      return Fail(statement.line, u"PIPELINE names source_connect, then destination_connect, then more");
    for (size_t i = 0; i < 2; ++i) {
      if (values[i].quoted || values[i].value.size() > kProfileNameMax)
        return Fail(statement.line, u"a profile's name is written without quotes, in at most 255 characters");
    }
    // "type" is required below, while "commit" and "errors" may be missing.
    if (!OnlyKeys(statement, {u"source_connect", u"destination_connect", u"type", u"commit", u"errors"}))
      return false;
    const PipelineValue* type = Needed(statement, u"type");
    if (!type) return false;
    if (std::none_of(std::begin(kPipelineTypes), std::end(kPipelineTypes),
                     [&](auto known) { return SourceWordIs(type->value, known); }))
      return Fail(statement.line, u"unknown pipeline type " + FormQuoted(type->value));
    // All the values are kept in the form, the two profiles included. The digits are tested
    // without their quotes, so commit="100" passes like commit=100.
    for (const auto& value : values) {
      if ((SourceWordIs(value.name, u"commit") || SourceWordIs(value.name, u"errors")) &&
          !FormNumber(value.value, 0x7FFFFFFF, nullptr))
        return Fail(statement.line, FormQuoted(value.name) + u" is a number");
      m_form.attributes.push_back({value.name, value.value, statement.line});
    }
    m_form.sourceConnect = values[0].value;
    m_form.destinationConnect = values[1].value;
    m_form.type = type->value;
    return true;
  }

  PipelineForm& m_form;
  SourceError* m_error;
  std::unordered_set<std::u16string> m_seen;
};

}  // namespace

// The form is emptied first, so the early returns below leave it empty without doing more; only
// the checker can fill it and then fail.
bool ParsePipelineForm(std::u16string_view text, PipelineForm* form, SourceError* error) {
  *form = {};
  std::vector<FormLine> lines;
  if (!SplitFormLines(text, &lines, error)) return false;
  // Tested on the untrimmed text, so a blank or an empty line before PIPELINE is refused, although
  // blank lines between statements are skipped.
  if (!text.starts_with(kPipelineStart))
    return FormFailure(error, 1, u"a pipeline begins with " + FormQuoted(kPipelineStart));
  std::vector<PipelineStatement> statements;
  for (const auto& line : lines) {
    if (FormTrimmed(line.text).empty()) continue;
    statements.emplace_back();
    if (!ReadPipelineStatement(line, &statements.back(), error)) return false;
  }
  if (PipelineChecker(form, error).Check(statements)) return true;
  *form = {};
  return false;
}

}  // namespace qxvm
