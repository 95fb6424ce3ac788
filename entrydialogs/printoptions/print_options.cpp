// print_options.cpp - the print options dialog: ten choices read from and written to the profile, and the
// copies.
#include "entrydialogs/printoptions/print_options.h"

#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "entrydialogs/options/library_options.h"
#include "entrydialogs/painter/painter_record.h"

namespace {

// The check boxes in the order of the block's words.
constexpr int kPrintOptionBoxes[kPrintOptionFlags] = {10102, 10103, 10093, 10094, 10095,
                                                      10096, 10097, 10098, 10099, 10100};
constexpr int kCopiesEdit = 10056;
constexpr int kPrinterText = 10101;
constexpr int kPrintHelpButton = 10116;
constexpr UINT kPrintHelpTopic = 92;
constexpr UINT kTextBadCopies = 30270;
constexpr UINT kPrinterSeparator = 151;
constexpr int kPrinterNameChars = 349;
constexpr int kSeparatorChars = 23;
// Ten choices and the copies make 11 words, so the block takes 44 bytes.
constexpr size_t kBlockWords = kPrintOptionFlags + 1;

// Joins printer and port with the separator from the status module's strings. With no context, or
// when that string does not load, " on " is used, so "Laser" and "LPT1:" give "Laser on LPT1:".
std::u16string PrinterText(IdeContext* context) {
  WCHAR name[MAX_PATH] = {};
  WCHAR port[MAX_PATH] = {};
  LONG count = 0;
  ShrGetPrinterInfo(&count, name, port, nullptr);
  WCHAR separator[kSeparatorChars + 1] = {};
  if (context) LoadStringW(context->statusModule, kPrinterSeparator, separator, kSeparatorChars + 1);
  std::u16string printer(text::View(name).substr(0, kPrinterNameChars));
  return printer + (separator[0] ? separator : u" on ") + port;
}

// Fills the dialog and puts a fresh block on the context. The context is attached first because
// the later messages get it back from the dialog. Without a context the boxes stay as the template
// has them and no block is made.
void InitPrintOptions(HWND dialog, IdeContext* context) {
  ShrDialogAttach(dialog, context);
  SysInitDialog(nullptr, dialog);
  SetDlgItemTextW(dialog, kPrinterText, PrinterText(context).c_str());
  HWND copies = GetDlgItem(dialog, kCopiesEdit);
  SetWindowTextW(copies, u"1");
  // Selects the "1", so the first digit typed replaces it.
  SendMessageW(copies, EM_SETSEL, 0, 1);
  SetFocus(copies);
  if (!context) return;
  // OK leaves its block on the context, so one from an earlier run may still be here and is
  // released before the pointer is overwritten.
  ShrHeapFree(context->pool, context->printOptions);
  context->printOptions = static_cast<LONG*>(ShrHeapAlloc(context->pool, kBlockWords * sizeof(LONG), 0));
  if (!context->printOptions) return;
  for (int i = 0; i < kPrintOptionFlags; ++i) {
    // The box number is also the profile key. The block then holds the stored values, which OK
    // compares with the boxes.
    context->printOptions[i] = PL_GetProfileFlag(context, static_cast<UINT>(kPrintOptionBoxes[i]));
    CheckDlgButton(dialog, kPrintOptionBoxes[i], context->printOptions[i] ? BST_CHECKED : BST_UNCHECKED);
  }
  // Stays 0 until OK puts the number in.
  context->printOptions[kPrintCopiesWord] = 0;
}

// The copies as an unsigned number, 0 for a text that does not start with one.
LONG CopiesOf(HWND dialog) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, kCopiesEdit, text, 16);
  LONG copies = 0;
  // Stops at the first character that is not a digit: "12a" gives 12, "a12" gives 0. The bound is
  // tested before a digit is added, so 99999 may still grow to 999999, which ends the loop and
  // keeps the LONG from overflowing.
  for (const WCHAR* at = text; *at >= u'0' && *at <= u'9' && copies < 100000; ++at) copies = copies * 10 + (*at - u'0');
  return copies;
}

// True when the dialog ended.
bool OnPrintOk(HWND dialog, IdeContext* context) {
  LONG copies = CopiesOf(dialog);
  // Stored before the check, so a refused entry leaves 0 in the word.
  if (context && context->printOptions) context->printOptions[kPrintCopiesWord] = copies;
  // Zero covers both an entered 0 and text without a leading digit; the dialog stays open with the
  // focus back in the edit.
  if (copies == 0) {
    PL_UtilMessageBoxId(dialog, kTextBadCopies, MB_OK | MB_ICONEXCLAMATION);
    HWND edit = GetDlgItem(dialog, kCopiesEdit);
    SendMessageW(edit, EM_SETSEL, 0, 1);
    SetFocus(edit);
    return false;
  }
  if (context && context->printOptions) {
    // The options page's saver writes the profile only for a box that changed.
    PainterRecord settings{};
    // A temporary record is enough: with fromDialog 1 the toggle uses only the context, for the
    // profile, and no menu. Each call also updates its word, so the block ends up with the final
    // choices.
    settings.context = context;
    settings.pool = context->pool;
    for (int i = 0; i < kPrintOptionFlags; ++i)
      PL_OptToggleSetting(&settings, dialog, &context->printOptions[i], kPrintOptionBoxes[i], 0, 1, 0);
  }
  EndDialog(dialog, 1);
  // EndDialog only marks the dialog for closing, so its handle can still be asked for the parent.
  HWND parent = GetParent(dialog);
  if (parent) {
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
  }
  return true;
}

// Takes the block off the context and ends with 0, where OK ends with 1 and keeps it. The pointer
// must be cleared, because the next opening passes it to ShrHeapFree again.
void OnPrintCancel(HWND dialog, IdeContext* context) {
  if (context) {
    ShrHeapFree(context->pool, context->printOptions);
    context->printOptions = nullptr;
  }
  EndDialog(dialog, 0);
  if (HWND parent = GetParent(dialog)) {
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
  }
}

}  // namespace

// The context arrives as the creation parameter and is read back from the dialog for later
// messages. ShrDialogDefault sees each message after the handling here, except an OK that was
// refused.
QX_ENTRY_EXPORT INT_PTR PL_UtilPrtBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitPrintOptions(dialog, reinterpret_cast<IdeContext*>(lParam));
    ShrDialogDefault(dialog, message);
    // The copies edit has the focus already.
    return FALSE;
  }
  auto* context = static_cast<IdeContext*>(ShrDialogGetContext(dialog));
  INT_PTR handled = FALSE;
  if (message == WM_COMMAND) {
    handled = TRUE;
    switch (LOWORD(wParam)) {
      case kCopiesEdit:
        // An empty edit disables OK; a text such as "0" leaves it enabled and is turned down by
        // OnPrintOk.
        if (HIWORD(wParam) == EN_CHANGE)
          EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kCopiesEdit)) > 0);
        break;
      case IDOK:
        if (!OnPrintOk(dialog, context)) return TRUE;
        break;
      case IDCANCEL: OnPrintCancel(dialog, context); break;
      case kPrintHelpButton: SysShowDialogHelp(context, kPrintHelpTopic); break;
      default: handled = FALSE;
    }
  }
  ShrDialogDefault(dialog, message);
  return handled;
}
