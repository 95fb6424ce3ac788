// task_dialog.cpp - TaskDialogIndirect: the configuration laid out as a modal dialog of the layer (so automation
// sees it as any dialog), with the callback's notifications and the messages that act on it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "user/dialog_manager.h"
#include "win/commctrl.h"
#include "win/error.h"
#include "win/resources.h"
#include "win/threads.h"

namespace platform::commctrl {
namespace {

// Control ids of the parts that have no id of their own; radio buttons get ids of the layer's, since theirs
// may repeat the buttons'.
constexpr int kIconControl = 0x7F00, kInstructionControl = 0x7F01, kContentControl = 0x7F02;
// Radio button i gets the control id 0x7E00 + i, so this range reaches kIconControl after 256
// radio buttons. The callback and the caller see the configuration's own ids instead.
constexpr int kFooterControl = 0x7F03, kVerificationControl = 0x7F04, kFirstRadioControl = 0x7E00;
constexpr UINT kTimerId = 0x7D01, kTimerInterval = 200;

struct CommonButton {
  int flag;
  int id;
  const char16_t* text;
};
// The table order is the order on screen, whatever the values of the flags: Retry stands before
// Cancel.
constexpr CommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK, u"OK"},         {TDCBF_YES_BUTTON, IDYES, u"&Yes"},
    {TDCBF_NO_BUTTON, IDNO, u"&No"},        {TDCBF_RETRY_BUTTON, IDRETRY, u"&Retry"},
    {TDCBF_CANCEL_BUTTON, IDCANCEL, u"Cancel"}, {TDCBF_CLOSE_BUTTON, IDCLOSE, u"&Close"},
};

struct TaskButton {
  int id;
  std::u16string text;
};

// State of one dialog, shared by the window procedure and TaskDialogIndirect, on whose stack it
// lives while the modal loop runs. The configuration is pointed to, not copied, so the caller's
// structure must stay intact until the dialog has closed. The fields radio and verified are
// results, read after the loop.
struct TaskDialogRun {
  const TASKDIALOGCONFIG* config = nullptr;
  std::vector<TaskButton> buttons;  // custom buttons first, then the common ones
  std::vector<TaskButton> radios;
  int radio = 0;  // the id of the radio button chosen, 0 when none
  bool verified = false;
  // Tick count from which TDN_TIMER measures its elapsed time; set only when TDF_CALLBACK_TIMER is
  // given.
  DWORD timerStart = 0;
  HICON icon = nullptr;

  // Without a callback the answer is S_OK, so a pressed button closes the dialog.
  HRESULT Notify(HWND dialog, UINT notification, WPARAM wParam, LPARAM lParam = 0) const {
    if (!config->pfCallback) return S_OK;
    return config->pfCallback(dialog, notification, wParam, lParam, config->lpCallbackData);
  }
  bool HasButton(int id) const {
    return std::any_of(buttons.begin(), buttons.end(), [id](const TaskButton& b) { return b.id == id; });
  }
  // Escape and the close box work when the flag allows them or when a Cancel button exists,
  // whether custom or common.
  bool MayCancel() const { return (config->dwFlags & TDF_ALLOW_DIALOG_CANCELLATION) || HasButton(IDCANCEL); }
};

// Null until WM_INITDIALOG has stored the pointer.
TaskDialogRun* RunOf(HWND dialog) { return reinterpret_cast<TaskDialogRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Shared end of real clicks, Escape and TDM_CLICK_BUTTON. The id given to EndDialog comes back as
// the result of RunModalDialog and so reaches the caller's button.
void PressTaskButton(HWND dialog, TaskDialogRun* run, int id) {
  // The callback may keep the dialog open (S_FALSE), for instance to act and stay.
  if (run->Notify(dialog, TDN_BUTTON_CLICKED, static_cast<WPARAM>(id)) == S_FALSE) return;
  EndDialog(dialog, id);
}

// The index must be valid, since radios[index] is read unchecked. With radio ids 100 and 101,
// index 1 checks control 0x7E01, clears 0x7E00 and stores 101. The choice is stored before the
// callback hears of it; notify is false for the initial default.
void ChooseRadio(HWND dialog, TaskDialogRun* run, size_t index, bool notify) {
  for (size_t i = 0; i < run->radios.size(); ++i)
    CheckDlgButton(dialog, kFirstRadioControl + static_cast<int>(i), i == index ? BST_CHECKED : BST_UNCHECKED);
  run->radio = run->radios[index].id;
  if (notify) run->Notify(dialog, TDN_RADIO_BUTTON_CLICKED, static_cast<WPARAM>(run->radio));
}

void SetVerification(HWND dialog, TaskDialogRun* run, bool checked, bool notify) {
  CheckDlgButton(dialog, kVerificationControl, checked ? BST_CHECKED : BST_UNCHECKED);
  run->verified = checked;
  if (notify) run->Notify(dialog, TDN_VERIFICATION_CLICKED, checked ? 1 : 0);
}

// With repeated ids the first one wins; -1 means there is none.
int RadioIndexOf(const TaskDialogRun* run, int id) {
  for (size_t i = 0; i < run->radios.size(); ++i)
    if (run->radios[i].id == id) return static_cast<int>(i);
  return -1;
}

INT_PTR CALLBACK TaskDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* run = reinterpret_cast<TaskDialogRun*>(lParam);
    // This must come before the first notification: the callback may send TDM_ messages at once,
    // and they find their state through RunOf.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const TASKDIALOGCONFIG* config = run->config;
    if (run->icon) SendDlgItemMessageW(dialog, kIconControl, STM_SETICON, reinterpret_cast<WPARAM>(run->icon), 0);
    run->Notify(dialog, TDN_DIALOG_CONSTRUCTED, 0);
    if (!run->radios.empty() && !(config->dwFlags & TDF_NO_DEFAULT_RADIO_BUTTON)) {
      // An unknown default id gives -1, which max turns into 0, so the first radio button is
      // chosen. With TDF_NO_DEFAULT_RADIO_BUTTON nothing is chosen and radio stays 0.
      int index = RadioIndexOf(run, config->nDefaultRadioButton);
      ChooseRadio(dialog, run, static_cast<size_t>(std::max(index, 0)), false);
    }
    if (config->pszVerificationText) SetVerification(dialog, run, config->dwFlags & TDF_VERIFICATION_FLAG_CHECKED, false);
    // Calling front() needs at least one button, which TaskDialogIndirect ensures by adding OK to
    // an empty list.
    int defaultId = run->HasButton(config->nDefaultButton) ? config->nDefaultButton : run->buttons.front().id;
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
    SetFocus(GetDlgItem(dialog, defaultId));
    if (config->dwFlags & TDF_CALLBACK_TIMER) {
      run->timerStart = GetTickCount();
      SetTimer(dialog, kTimerId, kTimerInterval, nullptr);
    }
    run->Notify(dialog, TDN_CREATED, 0);
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to its own choice.
    return FALSE;
  }
  TaskDialogRun* run = RunOf(dialog);
  if (!run) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == kVerificationControl) {
        // The control is an automatic check box and has flipped itself by now, so its new state is
        // read back and recorded.
        SetVerification(dialog, run, IsDlgButtonChecked(dialog, kVerificationControl) == BST_CHECKED, true);
      } else if (id >= kFirstRadioControl && id < kFirstRadioControl + static_cast<int>(run->radios.size())) {
        ChooseRadio(dialog, run, static_cast<size_t>(id - kFirstRadioControl), true);
      } else if (id == IDCANCEL && !run->HasButton(IDCANCEL)) {
        if (run->MayCancel()) PressTaskButton(dialog, run, IDCANCEL);  // Escape or the close box
      } else if (run->HasButton(id)) {
        PressTaskButton(dialog, run, id);
      }
      return TRUE;
    }
    case TDM_CLICK_BUTTON:
      // A click sent by the program obeys the same limits as one by hand: an id that no button has
      // is ignored, except IDCANCEL when cancelling is allowed.
      if (run->HasButton(static_cast<int>(wParam)) || (wParam == IDCANCEL && run->MayCancel()))
        PressTaskButton(dialog, run, static_cast<int>(wParam));
      return TRUE;
    case TDM_CLICK_RADIO_BUTTON:
      if (int index = RadioIndexOf(run, static_cast<int>(wParam)); index >= 0)
        ChooseRadio(dialog, run, static_cast<size_t>(index), true);
      return TRUE;
    case TDM_CLICK_VERIFICATION:
      if (run->config->pszVerificationText) {
        SetVerification(dialog, run, wParam != 0, true);
        if (lParam) SetFocus(GetDlgItem(dialog, kVerificationControl));
      }
      return TRUE;
    case TDM_ENABLE_BUTTON:
      EnableWindow(GetDlgItem(dialog, static_cast<int>(wParam)), lParam != 0);
      return TRUE;
    case TDM_ENABLE_RADIO_BUTTON:
      if (int index = RadioIndexOf(run, static_cast<int>(wParam)); index >= 0)
        EnableWindow(GetDlgItem(dialog, kFirstRadioControl + index), lParam != 0);
      return TRUE;
    case WM_TIMER:
      // S_FALSE restarts the count: started at tick 1000, a timer at 1400 reports 400, and after
      // S_FALSE the next one reports about 200. The unsigned subtraction stays right when the tick
      // count wraps round to zero.
      if (wParam == kTimerId &&
          run->Notify(dialog, TDN_TIMER, static_cast<WPARAM>(GetTickCount() - run->timerStart)) == S_FALSE)
        run->timerStart = GetTickCount();
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kTimerId);
      // Last notification; the run still exists here because RunModalDialog has not yet returned.
      run->Notify(dialog, TDN_DESTROYED, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

HICON MainIconOf(const TASKDIALOGCONFIG& config) {
  // The flag must be tested first, since hMainIcon and pszMainIcon share one union and only the
  // flag tells which is meant.
  if (config.dwFlags & TDF_USE_HICON_MAIN) return config.hMainIcon;
  PCWSTR icon = config.pszMainIcon;
  if (!icon) return nullptr;
  // The TD_ icons are resource numbers cast to pointers, so they are compared as pointers and not
  // read as strings.
  if (icon == TD_WARNING_ICON) return LoadIconW(nullptr, IDI_WARNING);
  if (icon == TD_ERROR_ICON) return LoadIconW(nullptr, IDI_ERROR);
  if (icon == TD_INFORMATION_ICON) return LoadIconW(nullptr, IDI_INFORMATION);
  if (icon == TD_SHIELD_ICON) return LoadIconW(nullptr, IDI_SHIELD);
  return LoadIconW(config.hInstance, icon);
}

// Counts explicit line breaks only: "a\nb" gives 2 and an empty text gives 1.
int LineCount(const std::u16string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n')); }

// Lays the parts out top to bottom in dialog units: icon and instruction, content, radio buttons, the
// buttons (command links one under another), verification check box and footer.
DialogTemplate LayOut(const TASKDIALOGCONFIG& config, const TaskDialogRun& run, bool icon) {
  auto text = [&](PCWSTR value) { return user::TextOrResourceString(config.hInstance, value); };
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.caption = config.pszWindowTitle ? text(config.pszWindowTitle) : u"Task";
  // With an icon, texts start at 30: 7 of margin, 16 of icon and 7 of gap. They are then 220 - 30
  // - 7 = 183 units wide.
  short width = 220, left = icon ? 30 : 7, y = 7;
  // Places a control at the running y and moves y below it with a gap of 4; a one-line instruction
  // takes y from 7 to 7 + 10 + 4 = 21.
  auto add = [&](const char16_t* cls, int id, std::u16string label, DWORD style, short x, short cx, short cy) {
    t.controls.push_back({cls, id, std::move(label), static_cast<DWORD>(style | WS_VISIBLE), x, y, cx, cy});
    y = static_cast<short>(y + cy + 4);
  };
  if (icon) t.controls.push_back({u"Static", kIconControl, u"", SS_ICON | WS_VISIBLE, 7, 7, 16, 16});
  if (config.pszMainInstruction) {
    std::u16string instruction = text(config.pszMainInstruction);
    add(u"Static", kInstructionControl, instruction, SS_LEFT | SS_NOPREFIX, left, width - left - 7,
        static_cast<short>(10 * LineCount(instruction)));
  }
  if (config.pszContent) {
    std::u16string content = text(config.pszContent);
    add(u"Static", kContentControl, content, SS_LEFT | SS_NOPREFIX, left, width - left - 7,
        static_cast<short>(8 * LineCount(content)));
  }
  // The icon ends at 7 + 16, so what follows starts at 27 or lower even if the texts beside it
  // were shorter.
  if (icon) y = std::max<short>(y, 27);
  for (size_t i = 0; i < run.radios.size(); ++i)
    add(u"Button", kFirstRadioControl + static_cast<int>(i), run.radios[i].text,
        BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), left, width - left - 7, 10);
  bool links = config.dwFlags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
  size_t custom = config.cButtons;
  for (size_t i = 0; i < run.buttons.size(); ++i) {
    // WS_GROUP on the first button also ends the group of radio buttons, which keeps the arrow
    // keys within each set.
    DWORD style = BS_PUSHBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
    if (links && i < custom) {
      add(u"Button", run.buttons[i].id, run.buttons[i].text, style | BS_MULTILINE, left, width - left - 7,
          static_cast<short>(10 * LineCount(run.buttons[i].text) + 4));
    } else {
      // Common buttons, and custom ones without command links, stand in one row.
      short x = static_cast<short>(7 + 45 * static_cast<short>(i - (links ? custom : 0)));
      // These bypass add so that y stays the same along the row. With two command links, the third
      // button has i - custom = 0 and stands at x = 7, the next at 52.
      t.controls.push_back(
          {u"Button", run.buttons[i].id, run.buttons[i].text, static_cast<DWORD>(style | WS_VISIBLE), x, y, 41, 14});
    }
  }
  // Steps over the row of buttons: 14 of height and 4 of gap.
  y = static_cast<short>(y + 18);
  if (config.pszVerificationText)
    add(u"Button", kVerificationControl, text(config.pszVerificationText), BS_AUTOCHECKBOX | WS_TABSTOP, 7,
        width - 14, 10);
  if (config.pszFooter) add(u"Static", kFooterControl, text(config.pszFooter), SS_LEFT | SS_NOPREFIX, 7, width - 14, 8);
  t.cx = width;
  t.cy = static_cast<short>(y + 3);
  return t;
}

}  // namespace

}  // namespace platform::commctrl

using namespace platform::commctrl;

WINBASEAPI HRESULT WINAPI TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                             BOOL* verificationChecked) {
  // The results are cleared before any check, so a call that fails leaves defined values behind.
  if (button) *button = 0;
  if (radioButton) *radioButton = 0;
  if (verificationChecked) *verificationChecked = FALSE;
  if (!config || config->cbSize != sizeof(TASKDIALOGCONFIG) || (config->cButtons && !config->pButtons) ||
      (config->cRadioButtons && !config->pRadioButtons))
    return E_INVALIDARG;
  if (config->hwndParent && !IsWindow(config->hwndParent)) return E_INVALIDARG;
  TaskDialogRun run;
  run.config = config;
  auto text = [&](PCWSTR value) { return platform::user::TextOrResourceString(config->hInstance, value); };
  // Custom buttons must go in before the common ones, because LayOut takes the first cButtons
  // entries for the command links.
  for (UINT i = 0; i < config->cButtons; ++i)
    run.buttons.push_back({config->pButtons[i].nButtonID, text(config->pButtons[i].pszButtonText)});
  for (const auto& common : kCommonButtons)
    if (config->dwCommonButtons & common.flag) run.buttons.push_back({common.id, common.text});
  if (run.buttons.empty()) run.buttons.push_back({IDOK, u"OK"});  // a task dialog always has a way out
  for (UINT i = 0; i < config->cRadioButtons; ++i)
    run.radios.push_back({config->pRadioButtons[i].nButtonID, text(config->pRadioButtons[i].pszButtonText)});

  HICON icon = MainIconOf(*config);
  platform::user::ModalDescription description;
  description.cancel = [](HWND dialog) { EndDialog(dialog, IDCANCEL); };  // as the close box, whatever it allows
  run.icon = icon;
  // Blocks until EndDialog. The address of run travels as the lParam of WM_INITDIALOG, so run must
  // be complete by now, icon included.
  INT_PTR result = platform::user::RunModalDialog(nullptr, LayOut(*config, run, icon != nullptr), config->hwndParent,
                                                  TaskDialogProc,
                                                  reinterpret_cast<LPARAM>(&run), std::move(description));
  if (result < 0) return E_FAIL;
  if (button) *button = static_cast<int>(result);
  if (radioButton) *radioButton = run.radio;
  if (verificationChecked) *verificationChecked = run.verified ? TRUE : FALSE;
  return S_OK;
}
