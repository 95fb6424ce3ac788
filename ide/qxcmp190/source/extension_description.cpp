// extension_description.cpp - the objects an extension module describes, and the sources made of them.
#include "source/extension_description.h"

#include <windows.h>

#include <algorithm>

#include "source/reserved_words.h"

namespace qxcmp {

namespace {

// Plain ASCII ranges, independent of locale: an accented letter is neither a letter nor a word
// part, so CutLine refuses the whole line that holds one.
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsWordPart(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// A line cut into words and the symbols "(", ")" and ","; false for any other character.
bool CutLine(std::u16string_view line, std::vector<std::u16string_view>* tokens) {
  // The tokens are views into the line, so they stay usable just as long as the described text
  // itself; whatever outlives the parse is copied into strings.
  tokens->clear();
  for (size_t i = 0; i < line.size();) {
    char16_t c = line[i];
    if (c == u' ' || c == u'\t' || c == u'\r') {
      ++i;
    } else if (IsWordPart(c)) {
      // Takes the longest run of word parts, so symbols need no blanks around them: "f(ref long
      // a)" is cut into f, (, ref, long, a and ).
      size_t start = i;
      while (i < line.size() && IsWordPart(line[i])) ++i;
      tokens->push_back(line.substr(start, i - start));
    } else if (c == u'(' || c == u')' || c == u',') {
      tokens->push_back(line.substr(i++, 1));
    } else {
      return false;
    }
  }
  return true;
}

// CutLine lets a word begin with a digit or underscore; here the first character must be a letter,
// so "a_1" passes and "1a" does not. Reserved words are refused because the names are pasted into
// generated source, where they would read as keywords.
bool IsName(std::u16string_view word) {
  return !word.empty() && IsLetter(word[0]) && std::all_of(word.begin(), word.end(), IsWordPart) &&
         !IsReservedWord(word);
}

bool Is(std::u16string_view token, std::u16string_view keyword) { return text::EqualNoCase(token, keyword); }

// "([ref] <type> <name>{, ...})" from token at to the end of the line.
bool ReadArguments(const std::vector<std::u16string_view>& tokens, size_t at, std::vector<ExtensionArgument>* out) {
  if (at >= tokens.size() || tokens[at] != u"(") return false;
  ++at;
  // "()" is a complete list with no arguments, provided nothing follows it on the line.
  if (at < tokens.size() && tokens[at] == u")") return at + 1 == tokens.size();
  while (true) {
    ExtensionArgument argument;
    // "ref" is a reserved word, so it can't be meant as a type name here.
    if (at < tokens.size() && Is(tokens[at], u"ref")) {
      argument.byRef = true;
      ++at;
    }
    // The bound on at + 1 comes first because both tokens are read after it. A comma must be
    // followed by another argument: in "(long a,)" the ")" stands where a type is due and IsName
    // refuses it.
    if (at + 1 >= tokens.size() || !IsName(tokens[at]) || !IsName(tokens[at + 1])) return false;
    argument.type = tokens[at];
    argument.name = tokens[at + 1];
    out->push_back(std::move(argument));
    at += 2;
    if (at < tokens.size() && tokens[at] == u")") return at + 1 == tokens.size();
    if (at >= tokens.size() || tokens[at] != u",") return false;
    ++at;
  }
}

std::u16string ArgumentList(const std::vector<ExtensionArgument>& arguments) {
  std::u16string list;
  for (const auto& argument : arguments) {
    if (!list.empty()) list += u", ";
    if (argument.byRef) list += u"ref ";
    list += argument.type + u" " + argument.name;
  }
  return list;
}

}  // namespace

// Works line by line with one state, inObject: outside an object a line must open one, inside it
// must be a function, a subroutine or "end object". On false the list may already hold the objects
// read so far, so callers must not use it.
bool ParseExtensionDescription(std::u16string_view text, std::vector<ExtensionObject>* objects) {
  objects->clear();
  std::vector<std::u16string_view> tokens;
  bool inObject = false;
  // A last line without a newline ends at text.size(), and start then moves one past it and stops
  // the loop. For "a\nb" start goes 0, 2, 4. A final newline just adds an empty line, which is
  // skipped.
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(u'\n', start), text.size());
    std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!CutLine(line, &tokens)) return false;
    if (tokens.empty()) continue;
    if (!inObject) {
      // "object <name> [from <ancestor>]"
      bool withAncestor = tokens.size() == 4 && Is(tokens[2], u"from") && IsName(tokens[3]);
      // An object inheriting from itself gives a source no compile takes.
      if (withAncestor && Is(tokens[1], tokens[3])) return false;
      // Two or four tokens are the accepted counts; the size test stands before the read of
      // tokens[1].
      if (!Is(tokens[0], u"object") || tokens.size() < 2 || !IsName(tokens[1]) || (tokens.size() != 2 && !withAncestor))
        return false;
      // The importer writes one entry per object name, so a repeated name, even in other case,
      // fails the whole description.
      bool duplicate = std::any_of(objects->begin(), objects->end(),
                                   [&](const ExtensionObject& other) { return Is(other.name, tokens[1]); });
      if (duplicate) return false;
      objects->push_back({std::u16string(tokens[1]), withAncestor ? std::u16string(tokens[3]) : u"serviceobject", {}});
      inObject = true;
      continue;
    }
    if (tokens.size() == 2 && Is(tokens[0], u"end") && Is(tokens[1], u"object")) {
      inObject = false;
      continue;
    }
    ExtensionFunction function;
    // Index of the function's name: 1 after "subroutine", 2 after "function" and its return type.
    // The argument list starts one token later.
    size_t at = 1;
    if (Is(tokens[0], u"function")) {
      if (tokens.size() < 2 || !IsName(tokens[1])) return false;
      function.returnType = tokens[1];
      at = 2;
    } else if (Is(tokens[0], u"subroutine")) {
      function.subroutine = true;
    } else {
      return false;
    }
    if (at >= tokens.size() || !IsName(tokens[at])) return false;
    function.name = tokens[at];
    if (!ReadArguments(tokens, at + 1, &function.arguments)) return false;
    // back() is valid here because inObject becomes true only after an object was added.
    objects->back().functions.push_back(std::move(function));
  }
  // An object still open at the end of the text is a failure, as is a text with blank lines alone.
  return !inObject && !objects->empty();
}

std::u16string ExtensionObjectSource(const ExtensionObject& object, std::u16string_view moduleFile) {
  std::u16string source = u"global type " + object.name + u" from " + object.ancestor + u"\r\nend type\r\n";
  if (object.functions.empty()) return source;
  source += u"forward prototypes\r\n";
  for (const auto& function : object.functions) {
    // The + binds tighter than ?:, so the return type goes with the function branch alone. A
    // finished line reads: public function long f (ref long a) library "x.dll".
    source += function.subroutine ? u"public subroutine " : u"public function " + function.returnType + u" ";
    source += function.name + u" (" + ArgumentList(function.arguments) + u") library \"" +
              std::u16string(moduleFile) + u"\"\r\n";
  }
  return source + u"end prototypes\r\n";
}

}  // namespace qxcmp
