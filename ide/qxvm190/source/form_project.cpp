// form_project.cpp - the project form: the executable wizard's keyed lines, and the target kind and publish
// flag of our own.
#include "source/form_model.h"

#include <vector>

#include "source/form_lines.h"

namespace qxvm {

namespace {

// What the wizard copies of a field.
constexpr size_t kProjectPathMax = 259;
// ReadVersion holds the whole value after the key to this, for texts and numbers alike: 383
// characters pass, 384 fail.
constexpr size_t kProjectVersionMax = 383;

// The fields of a line between its commas.
std::vector<std::u16string_view> ProjectFields(std::u16string_view value) {
  // The fields are views into value, so they last only as long as the text behind it. The result
  // is never empty: "" gives one empty field and "a,,b" gives three, which is why callers may read
  // fields[0] unasked.
  std::vector<std::u16string_view> fields;
  while (true) {
    size_t comma = value.find(u',');
    // Without a further comma the count is npos, and substr then takes all that is left as the
    // last field.
    fields.push_back(value.substr(0, comma));
    if (comma == std::u16string_view::npos) return fields;
    value.remove_prefix(comma + 1);
  }
}

// "a,b,c,d", each a number up to 65535 written as "%d" writes it.
bool IsProjectVersionNumber(std::u16string_view value) {
  std::vector<std::u16string_view> parts = ProjectFields(value);
  if (parts.size() != 4) return false;
  for (auto part : parts) {
    // The size test lets a lone "0" through while "01" fails: "1,0,0,12" passes, "1,0,0,012" does
    // not.
    if (!FormNumber(part, 0xFFFF, nullptr) || (part.size() > 1 && part[0] == u'0')) return false;
  }
  return true;
}

bool IsProjectFlag(std::u16string_view value) { return value == u"0" || value == u"1"; }

// "{8-4-4-4-12}" in hexadecimal digits.
bool IsProjectGuid(std::u16string_view value) {
  // An x stands for one hexadecimal digit of either case; the braces and hyphens must stand
  // exactly where they do here.
  constexpr std::u16string_view kShape = u"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (value.size() != kShape.size()) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    char16_t c = value[i];
    bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (kShape[i] == u'x' ? !hex : c != kShape[i]) return false;
  }
  return true;
}

// One reader serves one form, since m_seen carries over from line to line. Values go straight into
// the form, so a failure on a later line leaves the earlier ones in it; ParseProjectForm clears
// the form then.
class ProjectReader {
 public:
  ProjectReader(ProjectForm* form, SourceError* error) : m_form(*form), m_error(error) {}

  bool ReadLine(const FormLine& line) {
    // Tested before the blank check, so that a blank line must end with CR LF too.
    if (!line.crLf) return Fail(line.number, u"a project line ends with CR LF");
    std::u16string_view text = line.text;
    if (FormTrimmed(text).empty()) return true;
    // The keys of the wizard first, as it compares them.
    static constexpr std::u16string_view kKeys[] = {u"EXE:", u"PVS:", u"PVN:", u"FVS:", u"FVN:",
                                                    u"OBJ:", u"TYPE:", u"PUBLISH:"};
    // Keys match by exact case at the very start of the untrimmed line: "exe:" or a blank before
    // "EXE:" ends as an unknown line. No key begins another, so their order does not affect the
    // match.
    for (size_t key = 0; key < std::size(kKeys); ++key) {
      if (!text.starts_with(kKeys[key])) continue;
      std::u16string_view value = text.substr(kKeys[key].size());
      // Each key owns the bit of its position: PVS: is position 1, so a second one finds bit value
      // 2 set. OBJ: may repeat, one line for each object.
      if (kKeys[key] != u"OBJ:" && (m_seen & (1u << key)))
        return Fail(line.number, u"a second " + std::u16string(kKeys[key]) + u" line");
      m_seen |= 1u << key;
      // The cases are positions in kKeys, so the two must change together. A key added at the end
      // without its own case would be handled as PUBLISH:.
      switch (key) {
        case 0: return ReadExecutable(line.number, value);
        case 1: return ReadVersion(line.number, value, false, &m_form.productVersionText);
        case 2: return ReadVersion(line.number, value, true, &m_form.productVersion);
        case 3: return ReadVersion(line.number, value, false, &m_form.fileVersionText);
        case 4: return ReadVersion(line.number, value, true, &m_form.fileVersion);
        case 5: return ReadObject(line.number, value);
        case 6:
          if (!IsProjectGuid(value))
            return Fail(line.number, u"TYPE: is an identifier {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}");
          m_form.targetType = std::u16string(value);
          return true;
        default:
          if (!IsProjectFlag(value)) return Fail(line.number, u"PUBLISH: is 0 or 1");
          // The flag check has left exactly one character, '0' or '1', so the difference is 0 or
          // 1.
          m_form.publish = value[0] - u'0';
          return true;
      }
    }
    return Fail(line.number, u"unknown project line " + FormQuoted(text));
  }

 private:
  bool Fail(int line, std::u16string message) { return FormFailure(m_error, line, std::move(message)); }

  // Path, icon, title and visual style; the later ones may be left out.
  bool ReadExecutable(int line, std::u16string_view value) {
    std::vector<std::u16string_view> fields = ProjectFields(value);
    if (fields.size() > 4) return Fail(line, u"EXE: holds at most four fields, none with a comma");
    if (fields[0].empty()) return Fail(line, u"EXE: needs the executable's path");
    // Only path, icon and title have the length limit; a fourth field is held to a single digit
    // below.
    for (size_t i = 0; i < fields.size() && i < 3; ++i) {
      if (fields[i].size() > kProjectPathMax) return Fail(line, u"an EXE: field is longer than 259 characters");
    }
    // A field left out differs from an empty one: "a.exe,,T" passes with an empty icon, but
    // "a.exe,,T," has an empty fourth field and fails here.
    if (fields.size() == 4 && !IsProjectFlag(fields[3])) return Fail(line, u"the visual style of EXE: is 0 or 1");
    // Nothing is stored until every check has passed. Fields left out keep the values the form was
    // reset to.
    m_form.hasExecutable = true;
    m_form.executable = std::u16string(fields[0]);
    if (fields.size() > 1) m_form.icon = std::u16string(fields[1]);
    if (fields.size() > 2) m_form.title = std::u16string(fields[2]);
    if (fields.size() > 3) m_form.visualStyle = fields[3][0] - u'0';
    return true;
  }

  bool ReadVersion(int line, std::u16string_view value, bool number, std::u16string* out) {
    if (value.size() > kProjectVersionMax) return Fail(line, u"a version is longer than 383 characters");
    if (number && !IsProjectVersionNumber(value))
      return Fail(line, u"a version number is four numbers up to 65535: " + FormQuoted(value));
    *out = std::u16string(value);
    return true;
  }

  // Name, kind letter, toolbar text, microhelp, picture, hide flag.
  bool ReadObject(int line, std::u16string_view value) {
    std::vector<std::u16string_view> fields = ProjectFields(value);
    // Empty fields still need their commas: "w_main,f,,,,0" has six fields and passes,
    // "w_main,f,0" has three and fails.
    if (fields.size() != 6) return Fail(line, u"OBJ: holds six fields, none with a comma");
    if (fields[0].empty()) return Fail(line, u"OBJ: needs the object's name");
    // The length is tested first, because an empty field has no character to look up.
    if (fields[1].size() != 1 || std::u16string_view(u"frp?").find(fields[1][0]) == std::u16string_view::npos)
      return Fail(line, u"the kind of OBJ: is f, r, p or ?");
    if (!IsProjectFlag(fields[5])) return Fail(line, u"the hide flag of OBJ: is 0 or 1");
    // The strings are copied, as the fields only point into the parsed text. The line number stays
    // with the object.
    m_form.objects.push_back({std::u16string(fields[0]), fields[1][0], std::u16string(fields[2]),
                              std::u16string(fields[3]), std::u16string(fields[4]), fields[5] == u"1", line});
    return true;
  }

  ProjectForm& m_form;
  SourceError* m_error;
  // Bit n is set once the key at position n of kKeys has been met.
  unsigned m_seen = 0;
};

}  // namespace

// The form is reset, the text split, and each line handed to one reader in order. The first bad
// line ends the work and resets the form again, so a caller never gets half a project.
bool ParseProjectForm(std::u16string_view text, ProjectForm* form, SourceError* error) {
  *form = {};
  std::vector<FormLine> lines;
  if (!SplitFormLines(text, &lines, error)) return false;
  ProjectReader reader(form, error);
  bool keyed = false;
  for (const auto& line : lines) {
    if (!reader.ReadLine(line)) {
      *form = {};
      return false;
    }
    // A line that is not blank and got past ReadLine held a known key. Text of blank lines alone
    // therefore fails below as an empty project.
    keyed = keyed || !FormTrimmed(line.text).empty();
  }
  return keyed || FormFailure(error, 1, u"empty project");
}

}  // namespace qxvm
