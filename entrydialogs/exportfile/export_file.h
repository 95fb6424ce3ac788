// export_file.h - the export file of one library entry: composing its text, writing the file, and reading it
// back (header, source, binary section) into a library.
#pragma once

#include <painter_exports.h>
#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"

// The whole export text of the source entry (header, comment, source, binary section) in one pool block.
// 2 on success; 1 when no library is open or the source entry cannot be read (text and length then 0).
// PL_UtilReadEntrySource (painter_exports.h).

namespace qxlib {

// Results of WriteExportFile.
inline constexpr int kExportFailed = 1;
inline constexpr int kExportWritten = 2;
inline constexpr int kExportDeclined = 3;

// Characters of one source piece while reading a file: at least the first, at most the second. A file is
// read in pieces as large as it is within these bounds.
inline constexpr int kSourcePieceChars = 4000;
inline constexpr int kLargestPieceChars = 1 << 20;

// The encoding the export dialog chose; 0 before a choice, which writes the default, Unicode LE.
DWORD& ExportEncodingWord();

// Writes the painter's current entry to the file: 2 written, 1 failed, 3 replacement declined. The text is
// composed first and written to a file beside the target that then replaces it, so a failure leaves an old
// file as it was.
int WriteExportFile(PainterRecord* painter, LPCWSTR path, BOOL noPrompt);

// 1 when the file begins with the header keyword followed by "<object>.sr<letter>" of one of the kinds, the
// name then in the buffer (260 characters) with its extension or without it; else 0.
int ReadExportHeader(PainterRecord* painter, HANDLE file, BOOL keepExtension, LPWSTR name);

// Decodes one data line: the number of hexadecimal digits taken (groups of eight, four bytes each into
// bytes, least significant first); 0 for an end line or a line that is not hexadecimal. bytes holds
// (count / 8 + 1) * 4 bytes.
int DecodeBinaryLine(LPCWSTR text, BYTE* bytes, int count);

// Reads an export file from its start into the object's source entry and, when it has a binary section, its
// binary entry, in one batch: TRUE when everything was stored; else the library keeps both entries as they
// were, also when the binary section holds fewer bytes than it declares. The first line is taken for the
// header; with headerOptional only when it begins with the header keyword.
// A handle that holds a batch already (many files imported in one) has the entries join it: a damaged file
// then changes nothing and the batch goes on; should the library fail to store an entry, FALSE tells the
// owner to end the batch without committing it.
BOOL ReadExportFileIntoLibrary(HLIBRARY library, HANDLE file, LPCWSTR sourceName, LPCWSTR binaryName,
                               bool headerOptional = false);

}  // namespace qxlib
