// svn_notify_text.cpp - the output line for a report of the Subversion client library.
#include "clients/svn_notify_text.h"

#include <array>

#include "output/resource_strings.h"

namespace SourceControlNS {
namespace {

// Fills the unused slots of a row. Zero could not serve, because 0 is a real action, found in the
// first row.
constexpr DWORD kNoAction = ~DWORD{0};
// Handled ahead of the table because its text is about the whole commit and takes no path.
constexpr DWORD kFinalizingCommit = 79;
// Upper end of the regular action numbers. It equals the finalizing action today but plays another
// part: it bounds the range check in BuildSvnNotifyText, so a row for a higher action stays
// unreachable until this grows.
constexpr DWORD kLastAction = 79;

// One wording shared by up to four actions, once for a file and once for a folder. Each id goes to
// LoadResourceString together with its default text. Both texts are used as wsprintfW formats with
// a single argument, the path, so each must hold exactly one %s and no other placeholder. Where
// the wording does not depend on the kind, as for action 21, both halves repeat the same id and
// text.
struct NotifyRow {
  std::array<DWORD, 4> actions;
  UINT fileId;
  const char16_t* fileDefault;
  UINT folderId;
  const char16_t* folderDefault;
};

// Actions the table does not name give no line.
const NotifyRow kRows[] = {
    {{0, 46, kNoAction, kNoAction}, 200, u"Adding file : %s", 215, u"Adding directory : %s"},
    {{1, kNoAction, kNoAction, kNoAction}, 1000, u"Copying a visioned file : %s.", 1001,
     u"Copying a visioned path : %s."},
    {{2, 45, 48, 61}, 201, u"Deleting file : %s", 216, u"Deleting directory : %s"},
    {{3, kNoAction, kNoAction, kNoAction}, 1002, u"Restoring the missing file [%s] from the pristine text-base.", 1003,
     u"Restoring the missing path [%s] from the pristine text-base."},
    {{4, kNoAction, kNoAction, kNoAction}, 202, u"Reverting file : %s", 217, u"Reverting directory : %s"},
    {{5, kNoAction, kNoAction, kNoAction}, 203, u"Failed to revert the file : %s", 218,
     u"Failed to revert the directory : %s"},
    {{6, kNoAction, kNoAction, kNoAction}, 204, u"Resolving file : %s", 219, u"Resolving directory : %s"},
    {{7, kNoAction, kNoAction, kNoAction}, 1011, u"Skipping the file : %s", 1012, u"Skipping the directory : %s"},
    {{8, kNoAction, kNoAction, kNoAction}, 205, u"Updating the deleted file : %s", 220,
     u"Updating the deleted directory : %s"},
    {{9, kNoAction, kNoAction, kNoAction}, 206, u"Updating the added file : %s", 221,
     u"Updating the added directory : %s"},
    {{10, 47, 49, kNoAction}, 214, u"Updating the updated file : %s", 229, u"Updating the updated directory : %s"},
    {{11, kNoAction, kNoAction, kNoAction}, 208, u"Updating the completed file : %s", 223,
     u"Updating the completed directory : %s"},
    {{15, kNoAction, kNoAction, kNoAction}, 209, u"Committing the modified file : %s", 224,
     u"Committing the modified directory : %s"},
    {{16, 57, kNoAction, kNoAction}, 210, u"Committing the added file : %s", 225,
     u"Committing the added directory : %s"},
    {{17, kNoAction, kNoAction, kNoAction}, 211, u"Committing the deleted file : %s", 226,
     u"Committing the deleted directory : %s"},
    {{18, kNoAction, kNoAction, kNoAction}, 1007, u"Committing a replacement of file : %s.", 1008,
     u"Committing a replacement of directory : %s."},
    {{19, kNoAction, kNoAction, kNoAction}, 230,
     u"Committing the transmitted post-fix text-delta data for a file: %s", 230,
     u"Committing the transmitted post-fix text-delta data for a file: %s"},
    {{21, kNoAction, kNoAction, kNoAction}, 1028, u"Lock file: %s ", 1028, u"Lock file: %s "},
    {{22, kNoAction, kNoAction, kNoAction}, 1029, u"Release lock file: %s ", 1029, u"Release lock file: %s "},
    {{23, kNoAction, kNoAction, kNoAction}, 1026, u"Failed lock file: %s ", 1026, u"Failed lock file: %s "},
    {{24, kNoAction, kNoAction, kNoAction}, 1027, u"Failed release lock file: %s", 1027,
     u"Failed release lock file: %s"},
    {{25, kNoAction, kNoAction, kNoAction}, 1009, u"Tried adding a file [%s] that already exists", 1010,
     u"Tried adding a path [%s] that already exists"},
    {{31, 58, kNoAction, kNoAction}, 1004, u"Replacing file : %s", 1005, u"Replacing directory : %s"},
    {{39, kNoAction, kNoAction, kNoAction}, 207, u"Keeping the conflicted file : %s.", 222,
     u"Keeping the conflicted directory : %s."},
    {{42, kNoAction, kNoAction, kNoAction}, 1015,
     u"An update tried to add the file [%s] at a path where a separate working copy was found.", 1016,
     u"An update tried to add the directory [%s] at a path where a separate working copy was found."},
    {{43, kNoAction, kNoAction, kNoAction}, 1013,
     u"An explicit update tried to update the file %s that doesn't live in the repository and can't be brought in.",
     1014,
     u"An explicit update tried to update the path %s that doesn't live in the repository and can't be brought in."},
    {{44, kNoAction, kNoAction, kNoAction}, 1019,
     u"An update tried to update the file [%s] to which access could not be obtained.", 1020,
     u"An update tried to update the path [%s] to which access could not be obtained."},
    {{60, kNoAction, kNoAction, kNoAction}, 1017, u"The operation was attempted on the file [%s] which doesn't exist.",
     1018, u"The operation was attempted on the path [%s] which doesn't exist."},
    {{62, kNoAction, kNoAction, kNoAction}, 212, u"Action failed due to file [%s] conflict.", 227,
     u"Action failed due to directory [%s] conflict."},
    {{68, kNoAction, kNoAction, kNoAction}, 213, u"Skipping the conflicted file : %s", 228,
     u"Skipping the conflicted directory : %s"},
    {{77, kNoAction, kNoAction, kNoAction}, 1021,
     u"The operation failed because the operation is only valid if the operation includes this file :%s.", 1022,
     u"The operation failed because the operation is only valid if the operation includes this path :%s."},
    {{kSvnNotifyConflict, kNoAction, kNoAction, kNoAction}, 1024, u"File conflicted: %s.", 1025,
     u"Path conflicted: %s."},
};

// Linear search over rows and their slots; the first match wins, so an action listed in two rows
// would only ever use the earlier one. The filler value would match the first row that has an
// empty slot, so callers must keep it out, as the range check in BuildSvnNotifyText does.
const NotifyRow* FindRow(DWORD action) {
  for (const NotifyRow& row : kRows)
    for (DWORD candidate : row.actions)
      if (candidate == action) return &row;
  return nullptr;
}

}  // namespace

// Picks the row by action, the wording by kind, then puts the path in. Action 47 with kind 1 and
// path C:\ws\a.srw finds the row of 10, 47 and 49, loads text 214 and, with the default wording,
// gives "Updating the updated file : C:\ws\a.srw"; any other kind loads text 229, the directory
// wording. Action 12 is in range but has no row, so it gives an empty string.
std::u16string BuildSvnNotifyText(LPCWSTR path, DWORD action, LONG kind) {
  // The conflict report, 0xFFFF, lies far above the last action and needs its own exception here.
  // Everything else above 79 ends at this line, including the filler value of the table.
  if (action > kLastAction && action != kSvnNotifyConflict) return {};
  if (action == kFinalizingCommit) return LoadResourceString(u"Finalizing commit.", 1023);
  const NotifyRow* row = FindRow(action);
  if (!row) return {};
  const bool file = kind == kSvnNodeFile;
  std::u16string format = LoadResourceString(file ? row->fileDefault : row->folderDefault,
                                             file ? row->fileId : row->folderId);
  // With no format there is nothing to put the path into, and the caller gets the same empty
  // result as for an action without a line.
  if (format.empty()) return {};
  // wsprintfW writes at most 1024 characters; the buffer leaves room for the largest text.
  WCHAR line[2048] = {};
  // A null path is replaced by an empty string, since %s needs a real string to read.
  const int length = wsprintfW(line, format.c_str(), path ? path : u"");
  // The returned length leaves out the terminator, so it is the size of the line; zero or a
  // negative value gives an empty string.
  return std::u16string(line, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace SourceControlNS
