// entry_source_edit.h - an object's source text with some of its declarations taken out, line by line, so that
// everything else (spacing, comments, line ends) stays as the author wrote it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "source/source_lexer.h"
#include "source/source_model.h"

namespace qxvm {

// A stored source entry's text: UTF-16 little-endian, sometimes with a final NUL that a rewrite keeps.
struct StoredSource {
  std::u16string text;
  bool finalNul = false;
};
// False for an odd number of bytes.
bool StoredSourceFromBytes(const std::string& bytes, StoredSource* source);
std::string StoredSourceBytes(const StoredSource& source);

class SourceCutter {
 public:
  // The text is parsed without regard to other entries; false when it does not parse.
  bool Load(std::u16string text);
  SourceCutter() = default;
  SourceCutter(const SourceCutter&) = delete;  // the lexed lines point into m_text
  SourceCutter& operator=(const SourceCutter&) = delete;

  const SourceModel& Model() const { return m_model; }

  // A type, the types declared within it (at any depth), their forward declarations, the lines that declare
  // them as sub-objects of their parents ("m_file m_file") and their event scripts. False when the text does
  // not declare the type.
  bool CutType(std::u16string_view name);
  // Every prototype and body of the function or subroutine with that name and those argument types. False
  // when there is none.
  bool CutFunction(std::u16string_view name, const std::vector<SourceArgument>& arguments);
  // The statements of create and destroy scripts that name a type cut before ("this.m_file = create m_file").
  void CutStatementsNamingCutTypes();

  bool Changed() const { return !m_cut.empty(); }
  // The text without the lines cut.
  std::u16string Result() const;

 private:
  // Lines first..last, with the comment lines right above them when they are a declaration's.
  void CutLines(int first, int last, bool withComments);
  bool IsCutType(std::u16string_view name) const;

  std::u16string m_text;
  std::vector<size_t> m_lineStarts;  // where each physical line begins; one more for the end
  SourceLexResult m_lexed;
  SourceModel m_model;
  std::set<std::u16string> m_cutTypes;  // lower case
  std::set<int> m_cut;
};

}  // namespace qxvm
