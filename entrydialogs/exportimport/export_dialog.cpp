// export_dialog.cpp - exporting the painter's current entry through the save dialog, whose encoding box
// remembers the choice as a user setting.
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <win/commdlg.h>
#include <win/dlgs.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/module_instance.h"

namespace {

// Asks for a file through the save dialog and writes the painter's current entry to it, repeating
// both until a file is written or the dialog is cancelled. The dialog's hook places the encoding
// box among the chooser's controls, fills it from the user's profile and saves the choice when the
// file is accepted. Hook and export loop share the encoding word, which is zeroed before each
// dialog and set by the hook before the write begins.
constexpr UINT kTextExportTitle = 30231;
constexpr UINT kTextExportExtension = 30162;
constexpr UINT kTextExportFailed = 30256;
constexpr UINT kFirstFilterText = 30940;
constexpr std::u16string_view kFilterLetters = u"adfjmpqsux";  // then any other letter: windows
constexpr int kExportTextCapacity = 256;
constexpr size_t kExportFileCapacity = 260;
constexpr size_t kProposedNameChars = 40;
constexpr LONG kExportWritten = 1;
constexpr LONG kExportCancelled = 2;
constexpr int kDefaultAlignRow = 30;
constexpr char16_t kEncodingSection[] = u"library";
constexpr char16_t kEncodingKey[] = u"ExportEncodingDefault";

struct EncodingChoice {
  const char16_t* text;
  DWORD code;
};
// The position here is also the row in the box, so rows must be added in this order.
// kDefaultEncodingIndex has to follow the Unicode LE row, and the bound of 4 in the two lookups
// below has to follow the number of rows.
constexpr EncodingChoice kEncodings[] = {
    {u"ANSI/DBCS", SHR_ENCODING_ANSI},
    {u"HEXASCII", SHR_ENCODING_HEXASCII},
    {u"Unicode LE", SHR_ENCODING_UNICODE_LE},
    {u"UTF8", SHR_ENCODING_UTF8},
};
constexpr int kDefaultEncodingIndex = 2;

// A stored code that matches no row selects row 2, Unicode LE, which is also the result for that
// row's own code.
int IndexOfEncoding(int code) {
  for (int index = 0; index < 4; ++index)
    if (index != kDefaultEncodingIndex && kEncodings[index].code == static_cast<DWORD>(code)) return index;
  return kDefaultEncodingIndex;
}

// CB_GETCURSEL returns the negative CB_ERR when no row is selected, and that gives Unicode LE.
DWORD EncodingOfIndex(LRESULT index) {
  return index >= 0 && index < 4 ? kEncodings[index].code : SHR_ENCODING_UNICODE_LE;
}

// The letter's position is added to the first filter's number: 'a' gives 30940, 'd' 30941 and 'x'
// 30949, while a letter not in the list, such as 'w', gives 30950.
std::u16string FilterOfKind(WCHAR letter) {
  size_t at = kFilterLetters.find(letter);
  return LoadChooserFilter(kFirstFilterText +
                           static_cast<UINT>(at == std::u16string_view::npos ? kFilterLetters.size() : at));
}

RECT ControlRect(HWND dialog, int id, HWND into, bool* found) {
  RECT rect{};
  HWND control = GetDlgItem(dialog, id);
  *found = control != nullptr;
  if (!control) return rect;
  GetWindowRect(control, &rect);
  // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
  // rectangle is converted first. The RECT is passed as two points, its top-left and bottom-right
  // corners.
  MapWindowPoints(nullptr, into, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The encoding label and box go one row below the chooser's file-type label and box, at their left edges
// and widths; a row is the distance from the file-name label to the file-type label.
void AlignChildControls(HWND box) {
  HWND chooser = GetParent(box);
  if (!chooser) return;
  bool hasName = false, hasType = false, hasCombo = false;
  RECT nameLabel = ControlRect(chooser, stc3, box, &hasName);
  RECT typeLabel = ControlRect(chooser, stc2, box, &hasType);
  RECT typeCombo = ControlRect(chooser, cmb1, box, &hasCombo);
  // The file-type label and box are both needed as anchors; if either is missing, the encoding
  // controls stay where they are.
  if (!hasType || !hasCombo) return;
  // With the name label at 200 and the type label at 228, a row is 28 and the encoding label goes
  // to 256. Without a name label the row is 30.
  int row = hasName ? typeLabel.top - nameLabel.top : kDefaultAlignRow;
  HWND label = GetDlgItem(box, qxlib::kExportEncodingLabel);
  HWND combo = GetDlgItem(box, qxlib::kExportEncodingCombo);
  if (label)
    SetWindowPos(label, nullptr, typeLabel.left, typeLabel.top + row, typeLabel.right - typeLabel.left,
                 typeLabel.bottom - typeLabel.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (combo) {
    // Only the height is taken from this rectangle, so it can stay in screen coordinates.
    RECT own{};
    GetWindowRect(combo, &own);
    SetWindowPos(combo, nullptr, typeCombo.left, typeCombo.top + row, typeCombo.right - typeCombo.left,
                 own.bottom - own.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void FillEncodings(HWND box, IdeContext* context) {
  HWND combo = GetDlgItem(box, qxlib::kExportEncodingCombo);
  if (!combo) return;
  for (const EncodingChoice& choice : kEncodings)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text));
  int stored = SysReadProfileInt(context, kEncodingSection, kEncodingKey, SHR_ENCODING_UNICODE_LE);
  SendMessageW(combo, CB_SETCURSEL, IndexOfEncoding(stored), 0);
}

// Puts the code in the shared word for the write that follows, and in the profile as decimal text,
// which FillEncodings reads back as an integer for the next dialog.
void KeepChosenEncoding(HWND box, IdeContext* context) {
  DWORD code = EncodingOfIndex(SendDlgItemMessageW(box, qxlib::kExportEncodingCombo, CB_GETCURSEL, 0, 0));
  qxlib::ExportEncodingWord() = code;
  std::u16string value = text::FromUtf8(std::to_string(code));
  SysWriteProfileString(context, kEncodingSection, kEncodingKey, value.c_str());
}

}  // namespace

QX_ENTRY_EXPORT LONG ExportEntryWithDialog(PainterRecord* painter) {
  if (!painter || !painter->entryName) return kExportCancelled;
  std::u16string_view entry = text::View(painter->entryName);
  size_t dot = entry.rfind(u'.');
  // For a name without a dot, rfind gives npos and substr then keeps the whole name as the object.
  std::u16string_view object = entry.substr(0, dot);
  // The kind letter of the entry's suffix, so that a Gridlet ("gto") is offered as one.
  WCHAR letter = dot == std::u16string_view::npos ? 0 : qxlib::KindLetterOfSuffix(entry.substr(dot + 1));
  std::u16string title = qxlib::LoadModuleText(kTextExportTitle, kExportTextCapacity);
  std::u16string extension = qxlib::LoadModuleText(kTextExportExtension, kExportTextCapacity);
  for (char16_t& c : extension)
    if (c == u'*') c = letter;
  // Each round builds the name and the dialog record anew, so after a failed or declined write the
  // dialog opens with the proposed name again, not the one chosen last.
  for (;;) {
    std::u16string filter = FilterOfKind(letter);
    // At most 40 characters of the object are used: with the letter 'w', "w_main" goes in as
    // "w_main.srw".
    std::u16string proposed =
        ExportFileNameOnDisk(std::u16string(object.substr(0, kProposedNameChars)) + u".sr" + letter);
    WCHAR file[kExportFileCapacity] = {};
    // copy writes no terminator; the zeroed buffer and the limit of 259 characters leave one in
    // place.
    proposed.copy(file, std::min(proposed.size(), kExportFileCapacity - 1));
    WCHAR fileTitle[kExportTextCapacity] = {};
    std::u16string folder(text::View(painter->exportDialogDirectory).substr(0, MAX_PATH - 1));
    FileDialogHookRecord hook{painter->context, painter->pool, 0, nullptr};

    // The record only points at the texts, buffers and hook data of this round, so they all have
    // to live until ShrFileDialog returns.
    OPENFILENAMEW record{};
    record.lStructSize = sizeof(record);
    record.hwndOwner = painter->owner;
    record.hInstance = qxlib::ModuleInstance();
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = file;
    record.nMaxFile = kExportFileCapacity;
    record.lpstrFileTitle = fileTitle;
    record.nMaxFileTitle = kExportTextCapacity;
    record.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    record.lpstrTitle = title.c_str();
    record.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    record.lpstrDefExt = extension.c_str();
    record.lpTemplateName = MAKEINTRESOURCEW(qxlib::kExportEncodingBox);
    record.lpfnHook = PL_DlgExpBoxProc;
    record.lCustData = reinterpret_cast<LPARAM>(&hook);
    // Cleared so that a choice from an earlier dialog cannot carry over; the hook sets it when the
    // file is accepted.
    qxlib::ExportEncodingWord() = 0;
    if (!ShrFileDialog(&record)) return kExportCancelled;

    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    int result = qxlib::WriteExportFile(painter, file, FALSE);
    if (result == qxlib::kExportFailed) PL_UtilMessageBoxId(painter->owner, kTextExportFailed, MB_OK | MB_ICONEXCLAMATION);
    SetCursor(cursor);
    // A failure has shown its message by now, while a declined write shows none here; both lead
    // back to the dialog.
    if (result != qxlib::kExportFailed && result != qxlib::kExportDeclined) return kExportWritten;
  }
}

extern "C" __attribute__((visibility("default"), weak)) LONG PL_LibExportEntries(PainterRecord* painter) {
  return ExportEntryWithDialog(painter);
}

QX_ENTRY_EXPORT UINT_PTR PL_DlgExpBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has attached the record, so the messages below pass on a null context
  // in that case.
  auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(box));
  switch (message) {
    case WM_INITDIALOG: {
      bool child = false;
      record = AttachFileDialogHook(box, lParam, qxlib::kExportHelpTopic, &child);
      IdeContext* context = record ? record->context : nullptr;
      AlignChildControls(box);
      FillEncodings(box, context);
      if (!child) SysInitDialog(context, box);
      break;
    }
    case WM_SIZE:
      // GetParent gives the owner rather than a parent for a window that is not a child, so only a
      // child box is aligned on a resize.
      if (wParam == SIZE_RESTORED && (GetWindowLongW(box, GWL_STYLE) & WS_CHILD)) AlignChildControls(box);
      break;
    case WM_NOTIFY:
      // The chooser places this box below its own controls once it has made them: place ours again then.
      if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) AlignChildControls(box);
      // CDN_FILEOK comes while the dialog is still open, so the box can still be asked for its
      // selection. Cancelling sends no such notice and leaves the stored setting as it was.
      if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FILEOK)
        KeepChosenEncoding(box, record ? record->context : nullptr);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kChooserHelpButton) SysShowDialogHelp(record ? record->context : nullptr, qxlib::kExportHelpTopic);
      break;
    default: break;
  }
  return static_cast<UINT_PTR>(ShrDialogDefault(box, message));
}
