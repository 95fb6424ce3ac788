// export.h - the pieces of an entry's export file that the library services write and read.
#pragma once

#include <string>
#include <string_view>

#include "qxshr190/library.h"

#define SHR_EXPORT_HEADER_KEYWORD u"$QXExportHeader$"
#define SHR_EXPORT_COMMENTS_KEYWORD u"$QXExportComments$"
#define SHR_BINARY_MARKER u"Start of Orvanta Binary Data Section : Do NOT Edit"
// Characters of a binary data line with its CR LF: a two-character tag, then 499 groups of eight digits.
#define SHR_BINARY_LINE_LENGTH 3996

// Writes into block (at least 2000 characters) the header line, "$QXExportHeader$" and the entry name, and,
// for an entry with a comment, the comments line, "$QXExportComments$" and the comment with CR, LF and
// "~" written as "~r", "~n" and "~~"; each line ends with CR LF. Returns the length in characters, also
// into *length; -1 for a missing block.
SHRAPI int ShrFormatExportHeader(ShrPool* pool, ShrEntryInfo info, LPWSTR block, int* length);
// The binary section of an export file for a binary entry of the library: the marker line, a line that
// gives the size in bytes, and data lines of SHR_BINARY_LINE_LENGTH characters (the last one shorter),
// each the tag "00" and the data as groups of eight hexadecimal digits, one group a 32-bit value of four
// bytes taken least significant first (the last group padded with zero bytes). The text goes into a new
// pool block with its length in characters; 0 when there is text, -1 (no text) when the entry is missing,
// empty or unreadable. Ends the library's current entry.
SHRAPI int ShrEntryReadBinaryText(HLIBRARY library, LPCWSTR name, ShrPool* pool, LPWSTR* text, int* length);
// The comment of a comments line as stored: "~r", "~n" and "~~" become CR, LF and "~"; any other "~"
// stays. A new pool block; null for a null comment.
SHRAPI LPWSTR ShrDecodeExportComment(ShrPool* pool, LPCWSTR comment);

// The name of an entry's export file on disk: its export name, but with each ":" of a namespaced name
// (sales::w_customers.srw) written as "~", since a file name cannot hold ":" and no entry name holds "~".
inline std::u16string ExportFileNameOnDisk(std::u16string_view exportName) {
  std::u16string file(exportName);
  for (char16_t& c : file)
    if (c == u':') c = u'~';
  return file;
}

// The path of an entry's export file in a folder: the folder, "\" unless it ends in one, and the file's name on
// disk. False, with the path left empty, unless that path lies directly inside the folder: an entry's name never
// decides where a file goes, and a name that is empty, "." or "..", or holds "\", "/" or a control character
// would name another place. Every writer, reader and deleter of an entry's file in a folder joins through here.
inline bool JoinEntryFile(std::u16string_view folder, std::u16string_view exportName, std::u16string& path) {
  path.clear();
  const std::u16string file = ExportFileNameOnDisk(exportName);
  if (file.empty() || file == u"." || file == u"..") return false;
  for (char16_t c : file)
    if (c < 0x20 || c == u'\\' || c == u'/') return false;
  path.reserve(folder.size() + 1 + file.size());
  path.assign(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += file;
  return true;
}

// What the user is told when an entry's file would not lie directly inside its folder, naming the entry.
inline std::u16string EntryFileRefusedText(std::u16string_view entry) {
  return u"The entry name \"" + std::u16string(entry) +
         u"\" cannot be a file name in its folder; nothing was written for it.";
}

// The export name that an export file's name on disk stands for.
inline std::u16string ExportNameOfFile(std::u16string_view fileName) {
  std::u16string name(fileName);
  for (char16_t& c : name)
    if (c == u'~') c = u':';
  return name;
}
