// paths.h - Windows paths as the engine works with them: folders, names, extensions and the kinds of file
// that make up a workspace's sources.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace SourceControlNS {

bool PathExists(const std::u16string& path);
bool IsExistingFolder(const std::u16string& path);
bool IsExistingFile(const std::u16string& path);

// An existing folder loses its trailing backslashes; an existing file, or a missing path whose parent is
// an existing folder, becomes that folder. 1 on success; 0 leaves the path unchanged.
int ResolveFolderPath(std::u16string& path);
// An existing path whose parent exists becomes the parent; 1, else 0 and unchanged.
int ReplaceByExistingParent(std::u16string& path);

// The text from the last "." of the last name to the end, or empty.
std::u16string GetExtension(const std::u16string& path);
// The name after the last backslash of an existing file; empty for a folder or a missing path.
std::u16string GetFileNamePart(const std::u16string& path);
// That name without its final extension.
std::u16string GetFileBaseName(const std::u16string& path);
// The text after the last backslash, or after the last "/" when there is none; empty when neither.
std::u16string GetNameAfterSeparator(const std::u16string& path);
// The text before the last backslash; empty when there is none.
std::u16string GetParentPath(const std::u16string& path);
// Index of the last occurrence, or -1.
int FindLastOf(const std::u16string& text, const std::u16string& pattern);
// Every backslash becomes "$"; 1 when one was replaced.
int MakeRegistrySafePath(std::u16string& path);

// True when the path is the folder or lies below it: compared without regard to case, as whole names.
// Compared without regard to case; an empty prefix starts nothing.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix);
bool IsPathInFolder(const std::u16string& path, const std::u16string& folder);

// The path of an existing file or folder as the file system spells it; 1, else 0 and unchanged.
int CanonicalizePath(std::u16string& path);
void CanonicalizePathList(std::vector<std::u16string>& paths);
// The folder of a module's file; 1 on success.
int GetModuleFolder(HMODULE module, std::u16string& folder);

// Creates every missing folder named before a backslash, from the fourth character on; so a path must end
// with a backslash for its last name to be made. Non-zero when all exist afterwards.
int CreateDirectoryTree(const std::u16string& path);
// The names (not paths) in folder\pattern that do not begin with ".".
void ListFilesMatching(const std::u16string& folder, const std::u16string& pattern, std::vector<std::u16string>& names);
// For an existing folder: adds a backslash and the first entry whose name, lower-cased, is longer than the
// suffix and ends with it; 1, else 0.
int FindEntryBySuffix(std::u16string& folder, const std::u16string& suffix);

bool IsLibraryFile(const std::u16string& path);
bool IsObjectListFile(const std::u16string& path);
bool IsObjectSourceFile(const std::u16string& path);
// An existing folder named "<library>.qxl.src".
bool IsLibrarySourceFolder(const std::u16string& path);

// The export suffix ("srw") of an IDE entry-type code, or nothing.
std::optional<std::u16string> GetExportSuffix(LONG entryType);
// The export file name of a library entry name: w_main.win gives w_main.srw; empty when it has none.
std::u16string GetExportFileName(const std::u16string& entryName);

}  // namespace SourceControlNS
