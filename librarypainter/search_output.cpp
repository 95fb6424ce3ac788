// search_output.cpp - the search's matches as lines of the IDE's output window: entry, item and event
// prefixes, then the line number and the line where the text was found.
#include "librarypainter/search_output.h"

#include <qxshr190.h>
#include <win/text.h>

#include <algorithm>
#include <string>

#include "entrydialogs/search/library_search.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kPieceEntry = 30568;          // "%s(%s)"
constexpr UINT kPieceControl = 30569;        // ".%s."
constexpr UINT kPieceEvent = 30570;          // "%s."
constexpr UINT kPieceLine = 30572;           // "%s %s"
constexpr UINT kPieceMenuItem = 30576;       // ".%s."
constexpr UINT kPieceProperties = 30571;     // ".%s"
constexpr UINT kPieceVariables = 30573;
constexpr UINT kPieceFunctions = 30575;
constexpr UINT kPieceText = 30574;
constexpr LONG kSearchMenuKind = 9;

// The piece of a group kind that has its own prefix; 0 for the others.
UINT GroupPieceOf(LONG kind) {
  switch (kind) {
    case kScriptProperties: return kPieceProperties;
    case kScriptVariables: return kPieceVariables;
    case kScriptFunctions: return kPieceFunctions;
    case kScriptText: return kPieceText;
    default: return 0;
  }
}

std::u16string PieceText(LibrarySearchState* state, LPWSTR buffer, LPCWSTR text, LPCWSTR argument, UINT formatId) {
  StringObjectPtr piece;
  qxlib::FormatSearchPiece(state, buffer, text, argument, formatId, piece);
  return std::u16string(text::View(piece.GetText()));
}

// The library as the entry prefix shows it: its path from the folder above its own.
std::u16string LibraryDisplayText(LPCWSTR path) {
  LPWSTR root = ShrStrNext(path);
  LPWSTR joined = ShrStrJoin(path, root);
  std::u16string shown(text::View(joined));
  ShrFree(joined);
  ShrFree(root);
  return shown;
}

// The item prefix of a group: the entry prefix followed by the group's own piece, when it has one.
std::u16string ItemPrefix(LibrarySearchState* state, LPWSTR buffer, const std::u16string& entryPrefix,
                          const ResultListRecord& result, const ScriptMatchRecord& group) {
  if (UINT piece = GroupPieceOf(group.scriptKind)) return entryPrefix + PieceText(state, buffer, group.ownerName, nullptr, piece);
  if (!state->showControlNames || text::View(group.ownerName) == text::View(result.objectName)) return entryPrefix;
  UINT piece = result.kindCode == kSearchMenuKind ? kPieceMenuItem : kPieceControl;
  return entryPrefix + PieceText(state, buffer, group.ownerName, nullptr, piece);
}

// What follows the prefixes: the line number and the line where the text was found, as the boxes ask.
std::u16string LineText(LibrarySearchState* state, LPWSTR buffer, const MatchLineRecord& line) {
  if (!state->showLineNumbers && !state->showMatchingLines) return {};
  LPCWSTR found = state->showMatchingLines ? line.text : u"";
  if (state->showLineNumbers && line.lineNumber != 0) {
    // At least four digits: line 7 reads "0007: ".
    std::u16string number = text::Format(u"%04u: ", static_cast<unsigned>(line.lineNumber));
    return PieceText(state, buffer, number.c_str(), found ? found : u"", kPieceLine);
  }
  return PieceText(state, buffer, u": ", line.text ? line.text : u"", kPieceLine);
}

}  // namespace

namespace qxlib {

void FormatSearchPiece(LibrarySearchState*, LPWSTR buffer, LPCWSTR text, LPCWSTR argument, UINT formatId,
                       StringObjectPtr& out) {
  if (!text || !*text) {
    out.Assign(u"");
    return;
  }
  std::u16string format = formatId ? LoadModuleText(formatId, static_cast<int>(kSearchPieceChars)) : u"%s";
  std::u16string piece = text::Format(format.c_str(), text, argument ? argument : u"");
  piece.resize(std::min(piece.size(), kSearchPieceChars));
  if (buffer) buffer[piece.copy(buffer, piece.size())] = 0;
  out.Assign(piece.c_str());
}

void WriteSearchResultsToOutput(LibrarySearchState* state, IQX_OutputWindow* window) {
  if (!state || !window || !state->results) return;
  WCHAR buffer[kSearchPieceChars + 1] = {};
  for (ShrListNode* node = state->results->first; node; node = node->next) {
    const auto& result = *static_cast<ResultListRecord*>(node->data);
    std::u16string entryPrefix;
    if (state->showEntryNames) {
      std::u16string library = LibraryDisplayText(result.libraryPath);
      entryPrefix = PieceText(state, buffer, library.c_str(), result.objectName, kPieceEntry);
    }
    if (!result.matches) continue;
    for (ShrListNode* at = result.matches->first; at; at = at->next) {
      const auto& group = *static_cast<ScriptMatchRecord*>(at->data);
      std::u16string prefix = ItemPrefix(state, buffer, entryPrefix, result, group);
      if (state->showEventNames) prefix += PieceText(state, buffer, group.scriptName, nullptr, kPieceEvent);
      if (!group.lines) continue;
      StringObjectPtr locator;
      if (group.url && *group.url) locator.Assign(group.url);
      for (ShrListNode* line = group.lines->first; line; line = line->next) {
        std::u16string shown = prefix + LineText(state, buffer, *static_cast<MatchLineRecord*>(line->data));
        window->WriteLocatedLine(shown.c_str(), locator.Get(), state->context);
      }
    }
  }
}

}  // namespace qxlib
