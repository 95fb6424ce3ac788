// files.h - text files in the four export encodings, OpenFile-style opening, and path helpers.
#pragma once

#include "qxshr190/memory.h"

// Encoding codes: what ShrFileWriteText writes and ShrFileReadText reports.
#define SHR_ENCODING_ANSI 2        // "ANSI/DBCS": Windows-1252
#define SHR_ENCODING_UTF8 4        // UTF-8 behind a byte-order mark
#define SHR_ENCODING_UNICODE_LE 8  // UTF-16 little endian behind a byte-order mark
#define SHR_ENCODING_HEXASCII \
  32                             // ASCII behind the mark "`HEXASCII`"; any other character as "`" and
                                 // four hexadecimal digits of its UTF-16 code unit ("`" itself too)
#define SHR_ENCODING_DETECT 256  // given to the reader: find the encoding out

// Reads up to maxChars characters from the current position of an open file into *block (allocated from
// the pool with room for maxChars + 1 characters when *block is null), decoding with *encoding. With
// SHR_ENCODING_DETECT the encoding is found from a byte-order mark or the HEXASCII mark, else UTF-8 when
// the text is valid UTF-8 with characters beyond ASCII, else ANSI, and *encoding is set to it. A mark at
// the start of the file is skipped. Reads never split a character: what is not decoded is left for the
// next read. Returns the number of characters read, 0 at the end of the file or on failure (last error
// set). wide must be 1.
SHRAPI int ShrFileReadText(ShrPool* pool, DWORD reserved, HANDLE file, void** block, int maxChars, int wide,
                           DWORD* encoding, DWORD reserved2);
// Writes length characters at the current position in the encoding; the mark of the encoding goes first
// when the position is the start of the file. The setting passed by address and by value is the caller's
// and changes nothing here. Nonzero when the whole text is in the file; 0 for an unknown encoding, a text
// that ANSI cannot hold (ERROR_NO_UNICODE_TRANSLATION, nothing written) or a failed write.
SHRAPI int ShrFileWriteText(ShrPool* pool, HANDLE file, LPCWSTR text, int length, const int* settingAddress,
                            int setting, DWORD encoding);

// The OpenFile record: the size of the record, an error code and the full path of the file as 8-bit
// (Windows-1252) text.
struct ShrFileRecord {
  WORD size;
  WORD errorCode;
  WORD reserved1;
  WORD reserved2;
  CHAR path[MAX_PATH];
};
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000
// Opens a file in the manner of OpenFile: fills the record with the full path, then with OF_PARSE does
// nothing more (0); with OF_EXIST answers 1 when a file (not a folder) exists; with OF_DELETE deletes it (1);
// with OF_CREATE creates or truncates it; otherwise opens an existing file for OF_READ, OF_WRITE or
// OF_READWRITE. A file is returned as a handle value to close with CloseHandle. -1 on failure, with the
// Windows error in the record and in last error. Sharing flags are accepted and not enforced.
SHRAPI INT_PTR ShrOpenFile(LPCWSTR path, ShrFileRecord* record, UINT style);
// TRUE when a file or folder of that name exists.
SHRAPI BOOL ShrFileExists(LPCWSTR path);

// A path taken apart.
struct ShrPathRecord {
  WCHAR fullPath[MAX_PATH];
  WCHAR folder[MAX_PATH];     // up to and including the last backslash, or up to the colon of "C:name"
  WCHAR fileName[MAX_PATH];   // name and extension
  WCHAR extension[MAX_PATH];  // without its dot; empty when the name has none
  ShrPool* pool;
};
// Null for a null or too long path.
SHRAPI ShrPathRecord* ShrPathRecordCreate(ShrPool* pool, DWORD flags, LPCWSTR path);
SHRAPI void ShrPathRecordFree(ShrPathRecord* record);
// Replaces (or adds) the extension, given with or without its dot; updates every field. 0 on success.
SHRAPI int ShrPathSetExtension(ShrPathRecord* record, LPCWSTR extension);
// Copies the part after the last backslash or colon; returns its length, cut to capacity - 1.
SHRAPI int ShrPathFileName(LPCWSTR path, LPWSTR buffer, int capacity);
// The folder of a path up to and including its last backslash, as a new text freed with ShrFree.
SHRAPI LPWSTR ShrPathFolder(LPCWSTR path);
SHRAPI LPWSTR ShrGetPathFolder(LPCWSTR path);
// A path, or a ";"-separated list of paths, made absolute against a folder: each relative piece is joined
// to the folder and normalised ("..", "."), a rooted one ("\\x") goes onto the folder's drive; full paths
// and empty pieces stay exactly as they are, and so does everything when the folder is empty. A new text
// freed with ShrFree; null for a null argument.
SHRAPI LPWSTR ShrPathResolve(LPCWSTR folder, LPCWSTR paths);
SHRAPI LPWSTR ShrStrDupPool(LPCWSTR folder, LPCWSTR paths);
// The canonical form of a path: made full against the current directory, "." and ".." taken out, "/" read
// as "\\". A new text freed with ShrPathCanonicalFree; null for a null, empty or too long path.
SHRAPI LPWSTR ShrPathCanonical(LPCWSTR path);
SHRAPI void ShrPathCanonicalFree(LPWSTR canonical);

// Directory listings into a list box, as DlgDirList makes them.
#define DDL_DIRECTORY 0x0010
// Lists into the list box listId of window the files that match the pattern ("C:\apps\*.qxl"; a folder
// alone means "*.*") and, with DDL_DIRECTORY, the folder's subfolders as "[name]" ("[..]" too, except at the
// root of a drive). The list is emptied first; the pattern's folder becomes the current directory, and
// its path is written into the control pathId when that is not 0. 0 when the folder or the list box is
// missing, else nonzero.
SHRAPI int ShrListDirectory(HWND window, LPCWSTR pattern, int listId, int pathId, UINT attributes);
// The item data of a folder's line in those listings; a file's line has 0.
#define SHR_DIRLIST_FOLDER 1
SHRAPI int ShrDirListToListBox(HWND window, LPCWSTR pattern, int listId, int pathId, UINT attributes);
// 1 when the same listing would show at least one file or subfolder ("[..]" not counted); 0 otherwise.
// Makes the pattern's folder current, as the listing does.
SHRAPI int ShrDirListHasFiles(HWND window, LPCWSTR pattern, UINT attributes);

// The index of the list box's item whose text equals the text without regard to case; -1 when none does.
SHRAPI int ShrListBoxFindString(HWND list, LPCWSTR text, ShrPool* pool, DWORD reserved);
