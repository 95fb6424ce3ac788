// print_exports.cpp - printing library objects and library directories.
#include "qxudo190.h"

#include <new>
#include <string>
#include <vector>

#include "directory_listing.h"
#include "object_description.h"

namespace {

// Prints the lines as one job. False when no job opened or it could not be printed.
bool PrintLines(HWND owner, LONG copies, void* session, const std::vector<std::u16string>& lines) {
  HSHRPRINT job = ShrPrintOpen(owner, copies, session);
  if (!job) return false;
  // Only the result of ShrPrintClose decides success; what the single line calls answer is not
  // looked at.
  for (const auto& line : lines) ShrPrintLine(job, (line + u"\r\n").c_str());
  return ShrPrintClose(job) == 1;
}

// A null window passes as "no owner". A handle that is not a window leaves
// ERROR_INVALID_WINDOW_HANDLE behind, so callers can return 0 at once.
bool IsOwner(HWND window) {
  if (!window || IsWindow(window)) return true;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

// Gathers the text of the whole list before a job is opened, so a list with nothing to describe
// never starts one. The answer counts the objects described, not the nodes: three items of which
// one cannot be described give 2.
LONG PrintObjects(IdeContext* context, HWND window, ShrList* printList, LONG copies) {
  if (!context || !context->vm || !printList || copies < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsOwner(window)) return 0;
  std::vector<std::u16string> lines;
  LONG described = 0;
  const qxudo::PrintChoices choices = qxudo::PrintChoicesOf(context);
  for (ShrListNode* node = printList->first; node; node = node->next) {
    auto* item = static_cast<const UdoPrintItem*>(node->data);
    if (!item || !item->library || !item->name) continue;
    std::vector<std::u16string> description;
    if (!qxudo::DescribeObject(context->vm, item->library, item->name, choices, &description)) continue;
    // The count before the increment is tested, so the blank separator line goes between objects
    // and never ahead of the first.
    if (described++) lines.emplace_back();
    lines.insert(lines.end(), description.begin(), description.end());
  }
  if (!described) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return PrintLines(window, copies, context->vm, lines) ? described : 0;
}

// Unlike PrintObjects, this works without a context: the job then opens with a null session.
LONG PrintDirectory(IdeContext* context, HWND owner, LPCWSTR library) {
  if (!library || !*library) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsOwner(owner)) return 0;
  std::vector<std::u16string> lines;
  if (!qxudo::DirectoryLines(library, &lines)) return 0;
  return PrintLines(owner, 1, context ? context->vm : nullptr, lines) ? 1 : 0;
}

}  // namespace

// Turns a failed allocation into a 0 answer with the last error set, instead of letting the
// exception reach the caller.
UDOAPI LONG UdoPrintObject(IdeContext* context, HWND window, ShrList* printList, LONG copies) {
  try {
    return PrintObjects(context, window, printList, copies);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UDOAPI LONG UdoPrintDirectory(IdeContext* context, HWND owner, LPCWSTR library) {
  try {
    return PrintDirectory(context, owner, library);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
