// file_operation.cpp - SHFileOperationW: copying, moving, deleting and renaming files and folder trees with the
// shell's confirmations. Work is done on host paths so that symbolic links are handled as links: a link is
// copied, moved or deleted itself, and nothing it points to is ever read or changed.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kernel/host_names.h"
#include "win/dialogs.h"
#include "win/error.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/text.h"

namespace fs = std::filesystem;

namespace {

// Carries out one SHFileOperationW request on host paths. Transfer and Delete expand pFrom with
// Sources, map each name with ToHost and work through them in order; a failure or cancel stops the
// run, and what is already done stays done. Transfer picks each destination with TargetOf, settles
// collisions, then calls CopyTree or MoveTree, which recurse. Rename handles a single pair. The
// Request passed along holds the caller's structure and the confirmations still wanted, so one
// answer can affect later steps. Functions returning int give 0 for success.
constexpr int kCancelled = ERROR_CANCELLED;

// Filled from fFlags once per call. confirmFolder and replaceAll change as questions are answered,
// so it is passed by reference and must not be reused for another operation.
struct Request {
  LPSHFILEOPSTRUCTW op;
  bool confirm;       // ask before replacing or deleting
  bool confirmFolder; // ask before making a folder
  bool reportErrors;
  bool replaceAll = false;  // a confirmed folder merge covers what is inside
};

enum class Answer { Yes, No, Cancel };

// Anything but Yes or No, such as a closed box, counts as Cancel.
Answer Ask(Request& request, const std::u16string& question, const char16_t* caption, UINT buttons) {
  int answer = MessageBoxW(request.op->hwnd, question.c_str(), caption, buttons | MB_ICONWARNING);
  if (answer == IDYES) return Answer::Yes;
  if (answer == IDNO) return Answer::No;
  return Answer::Cancel;
}

// Hands the code back so that a caller can report and leave in one return. With FOF_NOERRORUI the
// code is the only sign of failure.
int Fail(Request& request, const char16_t* verb, const std::u16string& name, int code) {
  if (request.reportErrors) {
    std::u16string message = text::Format(u"Cannot %s %s: the operation failed (error %d).", verb, name.c_str(), code);
    MessageBoxW(request.op->hwnd, message.c_str(), u"Error", MB_OK | MB_ICONERROR);
  }
  return code;
}

int ErrorOf(const std::error_code& error) {
  return error ? static_cast<int>(platform::ErrorFromErrno(error.value())) : 0;
}

// The list is a run of null-ended names closed by an empty one: "a", null, "b", null, null gives a
// and b. The caller must supply that last null, since nothing else ends the loop.
std::vector<std::u16string> Names(LPCWSTR list) {
  std::vector<std::u16string> names;
  if (!list) return names;
  for (const WCHAR* at = list; *at; at += text::Length(at) + 1) names.emplace_back(at);
  return names;
}

bool HasWildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// The folder of a path with its separator, ready for a name to be added.
std::u16string FolderWithSeparator(std::u16string_view path) {
  std::u16string folder = platform::PathFolder(path);
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  return folder;
}

// Looks at the name itself, so a link whose target is gone still exists. A status that cannot be
// read counts as missing.
bool Exists(const fs::path& host) {
  std::error_code error;
  return fs::symlink_status(host, error).type() != fs::file_type::not_found && !error;
}

// False for a link to a folder. The recursive functions rely on this to treat such a link as one
// item and not descend into it.
bool IsRealDirectory(const fs::path& host) {
  std::error_code error;
  return fs::symlink_status(host, error).type() == fs::file_type::directory;
}

// Every path here is already full: it is resolved as it stands, through the long form, so that neither its length
// nor a final dot or blank kept from a "\\?\" name changes what it names.
bool ToHost(const std::u16string& full, fs::path* host) {
  // "\\server\share" becomes "\\?\UNC\server\share", its two leading backslashes dropped, and
  // "C:\a" becomes "\\?\C:\a".
  const bool network = full.size() > 1 && full[0] == u'\\' && full[1] == u'\\';
  std::string mapped;
  if (!platform::ToHostPath(network ? u"\\\\?\\UNC\\" + full.substr(2) : u"\\\\?\\" + full, mapped)) return false;
  while (mapped.size() > 1 && mapped.back() == '/') mapped.pop_back();
  *host = mapped;
  return true;
}

// The sources a list names, wildcards expanded; FOF_FILESONLY keeps folders out of wildcard matches.
int Sources(Request& request, std::vector<std::u16string>* out) {
  for (auto& name : Names(request.op->pFrom)) {
    std::u16string full;
    if (!platform::FullPath(name, full)) return Fail(request, u"find", name, ERROR_FILE_NOT_FOUND);
    // Only the last name may hold wildcards. A plain name must exist, so a missing source fails
    // the request before anything is changed.
    if (!HasWildcard(platform::PathLastName(full))) {
      fs::path host;
      if (!ToHost(full, &host) || !Exists(host)) return Fail(request, u"find", full, ERROR_FILE_NOT_FOUND);
      out->push_back(full);
      continue;
    }
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(full.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return Fail(request, u"find", full, ERROR_FILE_NOT_FOUND);
    do {
      std::u16string match = found.cFileName;
      // In a do-while loop, continue still evaluates the condition, so FindNextFileW moves on to
      // the next match.
      if (match == u"." || match == u"..") continue;
      if ((request.op->fFlags & FOF_FILESONLY) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      // cFileName is a bare name, so the pattern's folder goes in front: "C:\a\*.txt" matching
      // b.txt gives "C:\a\b.txt".
      out->push_back(FolderWithSeparator(full) + match);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return out->empty() ? Fail(request, u"find", u"the files", ERROR_FILE_NOT_FOUND) : 0;
}

// "name - Copy", then "name - Copy (2)"..., beside the target.
fs::path UniqueName(const fs::path& target) {
  fs::path stem = target.stem(), extension = target.extension();
  // A folder's name is kept whole, since a dot in it starts no extension: "v1.2" becomes "v1.2 -
  // Copy", while the file "a.txt" becomes "a - Copy.txt".
  if (fs::is_directory(target)) {
    stem = target.filename();
    extension.clear();
  }
  for (int n = 1;; ++n) {
    std::string name = stem.string() + " - Copy" + (n > 1 ? " (" + std::to_string(n) + ")" : "") + extension.string();
    fs::path candidate = target.parent_path() / name;
    if (!Exists(candidate)) return candidate;
  }
}

int MakeFolders(Request& request, const fs::path& folder) {
  // A link to a folder is accepted as a destination, because is_directory follows it. Anything
  // else under that name is an error.
  if (Exists(folder)) return IsRealDirectory(folder) || fs::is_directory(folder) ? 0 : DE_FLDDESTISFILE;
  if (request.confirmFolder) {
    std::u16string question = text::Format(u"The folder \"%s\" does not exist. Do you want to create it?",
                                           platform::FromHostPath(folder.string()).c_str());
    if (Ask(request, question, u"Confirm Folder Create", MB_YESNO) != Answer::Yes) return kCancelled;
    // One Yes covers the folders still to be made in this request.
    request.confirmFolder = false;
  }
  std::error_code error;
  fs::create_directories(folder, error);
  return ErrorOf(error);
}

// Whether to put the source over an existing target: Yes, No (skip it) or Cancel (stop everything).
Answer ReplaceExisting(Request& request, const fs::path& source, const fs::path& target) {
  // Without confirmation, or inside a merge already agreed to, the answer is Yes and no box
  // appears.
  if (!request.confirm || request.replaceAll) return Answer::Yes;
  bool folder = IsRealDirectory(source);
  std::u16string name = platform::FromHostPath(target.string());
  std::u16string question =
      folder ? text::Format(u"This destination already contains a folder named \"%s\".\n\nIf the files in the "
                            u"existing folder have the same name as files in the folder you are moving or copying, "
                            u"they will be replaced. Do you still want to move or copy the folder?",
                            name.c_str())
             : text::Format(u"This folder already contains a file named \"%s\".\n\nWould you like to replace the "
                            u"existing file?",
                            name.c_str());
  Answer answer = Ask(request, question, folder ? u"Confirm Folder Replace" : u"Confirm File Replace", MB_YESNOCANCEL);
  // Only a Yes for a folder is remembered, as its question also covers the files inside. A Yes for
  // a file covers that file alone.
  if (answer == Answer::Yes && folder) request.replaceAll = true;
  return answer;
}

// Removing an entry needs write permission on the folder that holds it, so a read-only folder gets
// it back first. The lstat check leaves links out, since chmod would follow them.
void MakeWritable(const fs::path& folder) {
  struct stat info;
  if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR))
    ::chmod(folder.c_str(), info.st_mode | S_IWUSR);
}

int RemoveTree(const fs::path& target) {
  std::error_code error;
  // The contents go first, because fs::remove takes only an empty folder.
  if (IsRealDirectory(target)) {
    MakeWritable(target);
    for (auto& entry : fs::directory_iterator(target, error))
      if (int failed = RemoveTree(entry.path())) return failed;
    if (error) return ErrorOf(error);
  }
  fs::remove(target, error);  // a link goes, not what it points to
  return ErrorOf(error);
}

int CopyTree(Request& request, const fs::path& source, const fs::path& target, bool top);

int CopyEntry(Request& request, const fs::path& source, const fs::path& target) {
  std::error_code error;
  auto type = fs::symlink_status(source, error).type();
  if (error) return ErrorOf(error);
  if (type == fs::file_type::symlink) {
    // A link cannot be created under a name already taken.
    if (Exists(target)) RemoveTree(target);
    fs::copy_symlink(source, target, error);
    return ErrorOf(error);
  }
  if (type == fs::file_type::directory) {
    // A link to a folder also fails here, so a tree is not merged through a link.
    if (Exists(target) && !IsRealDirectory(target)) return DE_FLDDESTISFILE;
    if (!Exists(target)) {
      // Passing the source makes the new folder take over its attributes. An existing folder keeps
      // its own.
      fs::create_directory(target, source, error);
      if (error) return ErrorOf(error);
    }
    for (auto& entry : fs::directory_iterator(source, error)) {
      bool folder = IsRealDirectory(entry.path());
      // FOF_NORECURSION still copies the files directly inside the folder; only its subfolders are
      // left out.
      if (folder && (request.op->fFlags & FOF_NORECURSION)) continue;
      if (int failed = CopyTree(request, entry.path(), target / entry.path().filename(), false)) return failed;
    }
    return ErrorOf(error);
  }
  if (IsRealDirectory(target)) return DE_FILEDESTISFLD;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  return ErrorOf(error);
}

int CopyTree(Request& request, const fs::path& source, const fs::path& target, bool top) {
  // Transfer has already asked about the top item, so only entries further down are checked.
  // Folders merge without a question of their own, and the files in them are asked about one by
  // one unless replaceAll is set.
  if (!top && Exists(target) && !IsRealDirectory(source)) {
    Answer answer = ReplaceExisting(request, source, target);
    if (answer == Answer::Cancel) return kCancelled;
    if (answer == Answer::No) {
      // A No skips this entry and returns success, so the rest of the tree goes on; the caller
      // learns of it from the flag.
      request.op->fAnyOperationsAborted = TRUE;
      return 0;
    }
  }
  return CopyEntry(request, source, target);
}

int MoveTree(Request& request, const fs::path& source, const fs::path& target) {
  std::error_code error;
  if (Exists(target)) {
    if (IsRealDirectory(source) && IsRealDirectory(target)) {
      // Into an existing folder: what is inside moves one by one, then the empty source goes.
      for (auto& entry : fs::directory_iterator(source, error)) {
        fs::path inner = target / entry.path().filename();
        if (Exists(inner) && !IsRealDirectory(entry.path())) {
          Answer answer = ReplaceExisting(request, entry.path(), inner);
          if (answer == Answer::Cancel) return kCancelled;
          if (answer == Answer::No) {
            request.op->fAnyOperationsAborted = TRUE;
            continue;
          }
        }
        if (int failed = MoveTree(request, entry.path(), inner)) return failed;
      }
      if (error) return ErrorOf(error);
      fs::remove(source, error);
      // A skipped entry keeps the source folder from being empty, so its failed removal is not
      // reported as an error.
      return request.op->fAnyOperationsAborted ? 0 : ErrorOf(error);
    }
    if (int failed = RemoveTree(target)) return failed;
  }
  fs::rename(source, target, error);
  if (error.value() == EXDEV) {  // another file system: copy, then delete the source
    error.clear();
    if (int failed = CopyEntry(request, source, target)) return failed;
    return RemoveTree(source);
  }
  return ErrorOf(error);
}

// Where a source goes: into the destination folder, or the destination itself when it names a new file.
int TargetOf(Request& request, size_t index, const std::vector<std::u16string>& sources, fs::path* target) {
  auto destinations = Names(request.op->pTo);
  bool multiple = request.op->fFlags & FOF_MULTIDESTFILES;
  // With FOF_MULTIDESTFILES sources and destinations pair up by index, so their counts must agree.
  if (multiple && destinations.size() != sources.size()) return DE_MANYDEST;
  // An empty pTo means the current directory. Without FOF_MULTIDESTFILES every source uses the
  // first destination.
  std::u16string destination = destinations.empty() ? platform::CurrentDirectory()
                                                     : destinations[multiple ? index : 0];
  std::u16string full;
  if (!platform::FullPath(destination, full)) return ERROR_INVALID_NAME;
  fs::path host;
  if (!ToHost(full, &host)) return static_cast<int>(GetLastError());
  // Two sources sent to "C:\new" make it a folder even if it does not exist yet, and so does a
  // trailing backslash. A single source sent to a missing "C:\new" takes that as its new name.
  bool intoFolder = fs::is_directory(host) || (!multiple && sources.size() > 1) ||
                    (!destination.empty() && destination.back() == u'\\');
  if (intoFolder) {
    if (int failed = MakeFolders(request, host)) return failed;
    fs::path source;
    ToHost(sources[index], &source);
    *target = host / source.filename();
    return 0;
  }
  // The target is a new name, so only the folder above it has to exist.
  if (int failed = MakeFolders(request, host.parent_path())) return failed;
  *target = host;
  return 0;
}

// A path made absolute through its folder; the last name is not followed, so a link stays the link.
fs::path Normal(const fs::path& path) {
  std::error_code error;
  return fs::weakly_canonical(path.parent_path(), error) / path.filename();
}

bool Inside(const fs::path& folder, const fs::path& path) {
  fs::path a = Normal(folder), b = Normal(path);
  // Paths are compared name by name, not as text: "/a/b" holds "/a/b/c" but not "/a/bc". A path
  // also counts as inside itself, and Transfer uses this to detect equal paths by testing both
  // directions.
  auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return at.first == a.end();
}

int Transfer(Request& request, bool move) {
  std::vector<std::u16string> sources;
  if (int failed = Sources(request, &sources)) return failed;
  for (size_t i = 0; i < sources.size(); ++i) {
    fs::path source, target;
    ToHost(sources[i], &source);
    // Declining to create a folder is the user's choice, so it ends the run without an error box.
    if (int failed = TargetOf(request, i, sources, &target)) return failed == kCancelled ? failed : Fail(request, move ? u"move" : u"copy", sources[i], failed);
    bool same = Inside(source, target) && Inside(target, source);
    // Copying an item onto itself is allowed only with FOF_RENAMEONCOLLISION, which then makes a "
    // - Copy" beside it. A move onto itself is always refused.
    if (same && (move || !(request.op->fFlags & FOF_RENAMEONCOLLISION)))
      return Fail(request, move ? u"move" : u"copy", sources[i], DE_SAMEFILE);
    // A folder copied into its own subtree would meet its own copy while recursing.
    if (!same && IsRealDirectory(source) && Inside(source, target))
      return Fail(request, move ? u"move" : u"copy", sources[i], DE_DESTSUBTREE);
    if (Exists(target)) {
      if (request.op->fFlags & FOF_RENAMEONCOLLISION) {
        target = UniqueName(target);
      } else {
        Answer answer = ReplaceExisting(request, source, target);
        if (answer == Answer::Cancel) {
          request.op->fAnyOperationsAborted = TRUE;
          return kCancelled;
        }
        if (answer == Answer::No) {
          request.op->fAnyOperationsAborted = TRUE;
          // A No skips this source only; the remaining ones are still handled.
          continue;
        }
      }
    }
    // The last argument marks the top item, whose collision was settled above, so CopyTree does
    // not ask about it again.
    int failed = move ? MoveTree(request, source, target) : CopyTree(request, source, target, true);
    // A confirmed folder merge covers one source; the next one has to be asked about again.
    request.replaceAll = false;
    if (failed == kCancelled) {
      request.op->fAnyOperationsAborted = TRUE;
      return failed;
    }
    if (failed) return Fail(request, move ? u"move" : u"copy", sources[i], failed);
  }
  return 0;
}

int Delete(Request& request) {
  std::vector<std::u16string> sources;
  if (int failed = Sources(request, &sources)) return failed;
  if (request.confirm) {
    // The count is taken after wildcards are expanded, so "*.txt" matching three files asks once,
    // about 3 items.
    std::u16string question =
        sources.size() == 1
            ? text::Format(u"Are you sure you want to permanently delete \"%s\"?", platform::PathLastName(sources[0]).c_str())
            : text::Format(u"Are you sure you want to permanently delete these %d items?",
                           static_cast<int>(sources.size()));
    if (Ask(request, question, sources.size() == 1 ? u"Delete File" : u"Delete Multiple Items", MB_YESNO) !=
        Answer::Yes) {
      request.op->fAnyOperationsAborted = TRUE;
      return kCancelled;
    }
  }
  for (auto& name : sources) {
    fs::path host;
    ToHost(name, &host);
    // A drive root such as "C:\" has three characters, so anything that short is refused, as is
    // the host's own root.
    if (host == host.root_path() || platform::FromHostPath(host.string()).size() <= 3)
      return Fail(request, u"delete", name, DE_ROOTDIR);
    if (int failed = RemoveTree(host)) return Fail(request, u"delete", name, failed);
  }
  return 0;
}

int Rename(Request& request) {
  auto sources = Names(request.op->pFrom), targets = Names(request.op->pTo);
  // Names are taken literally here: wildcards are not expanded, and exactly one source and one
  // target are required.
  if (sources.size() != 1 || targets.size() != 1) return DE_MANYSRC1DEST;
  std::u16string from, to;
  if (!platform::FullPath(sources[0], from)) return ERROR_INVALID_NAME;
  // A bare name stays in the source's folder.
  std::u16string wanted = targets[0].find_first_of(u"\\:") == std::u16string::npos ? FolderWithSeparator(from) + targets[0]
                                                                                    : targets[0];
  if (!platform::FullPath(wanted, to)) return ERROR_INVALID_NAME;
  // Renaming never moves an item: both names must lie in the same folder, compared without regard
  // to case.
  if (!text::EqualNoCase(FolderWithSeparator(from), FolderWithSeparator(to))) return Fail(request, u"rename", from, DE_DIFFDIR);
  fs::path source, target;
  if (!ToHost(from, &source) || !Exists(source)) return Fail(request, u"rename", from, ERROR_FILE_NOT_FOUND);
  // If the new name cannot be mapped, it is added to the source's host folder as UTF-8.
  if (!ToHost(to, &target)) target = source.parent_path() / text::ToUtf8(platform::PathLastName(to));
  // A change of case only, such as "readme" to "README", is let through, because the target found
  // may be the source itself.
  if (Exists(target) && !text::EqualNoCase(platform::PathLastName(from), platform::PathLastName(to)))
    return Fail(request, u"rename", from, ERROR_ALREADY_EXISTS);
  std::error_code error;
  fs::rename(source, target, error);
  return error ? Fail(request, u"rename", from, ErrorOf(error)) : 0;
}

}  // namespace

WINBASEAPI int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
  if (!operation || !operation->pFrom) return ERROR_INVALID_PARAMETER;
  // Cleared first, since the functions below only ever set it.
  operation->fAnyOperationsAborted = FALSE;
  FILEOP_FLAGS flags = operation->fFlags;
  // FOF_NOCONFIRMATION turns off both kinds of question, while FOF_NOCONFIRMMKDIR turns off only
  // the one about creating folders.
  Request request{operation, !(flags & FOF_NOCONFIRMATION), !(flags & (FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR)),
                  !(flags & FOF_NOERRORUI)};
  switch (operation->wFunc) {
    case FO_COPY: return Transfer(request, false);
    case FO_MOVE: return Transfer(request, true);
    case FO_DELETE: return Delete(request);
    case FO_RENAME: return Rename(request);
    default: return ERROR_INVALID_PARAMETER;
  }
}
