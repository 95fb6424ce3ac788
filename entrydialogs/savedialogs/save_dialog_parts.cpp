// save_dialog_parts.cpp - the object types of the save dialog and the steps its variants share.
#include "entrydialogs/savedialogs/save_dialog_parts.h"

#include <qxsys190.h>

#include <iterator>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "framework/module_instance.h"

namespace {

// Keeps the table that gives each object type its texts, suffixes and notice kind, and the small
// steps with which the save dialogs read, preset and select the name, show messages and ask before
// an entry is replaced. The dialogs look their type up with SaveKindOf when they start, then pass
// one of its suffixes to MayReplace on OK. Nothing here keeps state between calls.
constexpr qxlib::SaveObjectKind kSaveKinds[] = {
    {0, 30122, 30123, u"sra", u"apl", 1000},  {1, 30124, 30125, u"srd", u"srd", 1006},
    {2, 30126, 30127, u"srf", u"fun", 1018},  {7, 30128, 30129, u"srm", u"men", 1004},
    {9, 30130, 30131, u"srs", u"str", 1008},  {15, 30132, 30133, u"sru", u"udo", 1022},
    {16, 30134, 30135, u"srw", u"win", 1002}, {23, 30178, 30179, u"srw", u"win", 1030},
    {25, 30180, 30181, u"srd", u"srd", 1034}, {26, 30182, 30183, u"srq", u"srq", 1032},
    {34, 30198, 30199, u"srp", u"srp", 1064}, {35, 30211, 30212, u"srj", u"srj", 1076},
    {36, 30233, 30236, u"srx", u"srx", 0},
};
// An index into the table, not an object type: row 6 is the one for type 16. A row inserted before
// it moves the fallback unless this number changes too.
constexpr size_t kWindowKind = 6;
constexpr int kCaptionChars = 121;

}  // namespace

namespace qxlib {

SaveObjectKind SaveKindOf(LONG objectType) {
  for (const SaveObjectKind& kind : kSaveKinds)
    if (kind.objectType == objectType) return kind;
  // Type 99, for example, comes back with objectType 99, names 30134 and 30135, suffixes srw and
  // win, and noticeKind 0.
  SaveObjectKind unlisted = kSaveKinds[kWindowKind];
  unlisted.objectType = objectType;
  unlisted.noticeKind = 0;
  return unlisted;
}

std::u16string SaveCaptionOf(const SaveObjectKind& kind) {
  return LoadModuleText(kTextSavePrefix, kCaptionChars) + LoadModuleText(kind.name, kCaptionChars);
}

std::u16string DialogText(HWND dialog, int id, int capacity) {
  std::u16string text(static_cast<size_t>(capacity), u'\0');
  int length = GetDlgItemTextW(dialog, id, text.data(), capacity);
  // The returned length leaves out the terminator, so this cuts the unused tail; 0 gives an empty
  // string.
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

int SaveMessage(IdeContext* context, HWND dialog, UINT id, LPCWSTR insert, UINT style) {
  int length = GetWindowTextLengthW(dialog);
  std::u16string caption(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(dialog, caption.data(), length + 1);
  caption.resize(static_cast<size_t>(length));
  return SysMessageBoxRes(context, dialog, caption.c_str(), style, ModuleInstance(), id, insert);
}

void SelectSaveName(HWND dialog, int characters) {
  HWND edit = GetDlgItem(dialog, kEntryNameEdit);
  SendMessageW(edit, EM_SETSEL, 0, characters);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SetFocus(edit);
}

void PresetSaveName(HWND dialog, LPCWSTR name) {
  if (!name) return;
  HWND edit = GetDlgItem(dialog, kEntryNameEdit);
  SetWindowTextW(edit, name);
  // Covers the whole name up to 256 characters, so typing replaces it.
  SendMessageW(edit, EM_SETSEL, 0, 256);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

bool MayReplace(IdeContext* context, HWND dialog, HLIBRARY library, LPCWSTR libraryPath, const std::u16string& name,
                LPCWSTR suffix, LONG objectType, bool checkSourceControl) {
  std::u16string entry = name + u'.' + suffix;
  if (ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_READ, nullptr) != 0) return true;
  // The entry was opened just to learn whether it exists, so it is closed before any message waits
  // for the user.
  ShrEntryClose(library);
  if (checkSourceControl) {
    LONG status = 0;
    PL_IsEntryCheckedOut(context, dialog, libraryPath, name.c_str(), objectType, &status, nullptr);
    // These two states refuse with a message of their own; any other state goes on to the
    // question, where No is the default button.
    if (status == kEntryNotCheckedOut || status == kEntryCheckedOutByOther) {
      SaveMessage(context, dialog, status == kEntryNotCheckedOut ? kTextNotCheckedOut : kTextCheckedOutByOther,
                  name.c_str());
      return false;
    }
  }
  return SaveMessage(context, dialog, kTextReplace, name.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace qxlib
