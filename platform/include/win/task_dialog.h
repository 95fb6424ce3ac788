// task_dialog.h - task dialogs: a modal dialog of an instruction, content, custom and common buttons, radio
// buttons and a verification check box, with a callback told what happens. Exported as comctl32 exports it.
#pragma once

#include "win/dialogs.h"
#include "win/input.h"

typedef HRESULT(CALLBACK* PFTASKDIALOGCALLBACK)(HWND window, UINT notification, WPARAM wParam, LPARAM lParam,
                                                 LONG_PTR data);
typedef int TASKDIALOG_FLAGS;
typedef int TASKDIALOG_COMMON_BUTTON_FLAGS;

typedef struct _TASKDIALOG_BUTTON {
  int nButtonID;
  PCWSTR pszButtonText;
} TASKDIALOG_BUTTON;

typedef struct _TASKDIALOGCONFIG {
  UINT cbSize;
  HWND hwndParent;
  HINSTANCE hInstance;  // where resource ids given for texts are looked up
  TASKDIALOG_FLAGS dwFlags;
  TASKDIALOG_COMMON_BUTTON_FLAGS dwCommonButtons;
  PCWSTR pszWindowTitle;
  union {
    HICON hMainIcon;
    PCWSTR pszMainIcon;
  };
  PCWSTR pszMainInstruction;
  PCWSTR pszContent;
  UINT cButtons;
  const TASKDIALOG_BUTTON* pButtons;
  int nDefaultButton;
  UINT cRadioButtons;
  const TASKDIALOG_BUTTON* pRadioButtons;
  int nDefaultRadioButton;
  PCWSTR pszVerificationText;
  PCWSTR pszExpandedInformation;
  PCWSTR pszExpandedControlText;
  PCWSTR pszCollapsedControlText;
  union {
    HICON hFooterIcon;
    PCWSTR pszFooterIcon;
  };
  PCWSTR pszFooter;
  PFTASKDIALOGCALLBACK pfCallback;
  LONG_PTR lpCallbackData;
  UINT cxWidth;
} TASKDIALOGCONFIG;

#define TDF_ENABLE_HYPERLINKS 0x0001
#define TDF_USE_HICON_MAIN 0x0002
#define TDF_USE_HICON_FOOTER 0x0004
#define TDF_ALLOW_DIALOG_CANCELLATION 0x0008
#define TDF_USE_COMMAND_LINKS 0x0010
#define TDF_USE_COMMAND_LINKS_NO_ICON 0x0020
#define TDF_EXPAND_FOOTER_AREA 0x0040
#define TDF_EXPANDED_BY_DEFAULT 0x0080
#define TDF_VERIFICATION_FLAG_CHECKED 0x0100
#define TDF_SHOW_PROGRESS_BAR 0x0200
#define TDF_SHOW_MARQUEE_PROGRESS_BAR 0x0400
#define TDF_CALLBACK_TIMER 0x0800
#define TDF_POSITION_RELATIVE_TO_WINDOW 0x1000
#define TDF_RTL_LAYOUT 0x2000
#define TDF_NO_DEFAULT_RADIO_BUTTON 0x4000
#define TDF_CAN_BE_MINIMIZED 0x8000

#define TDCBF_OK_BUTTON 0x0001
#define TDCBF_YES_BUTTON 0x0002
#define TDCBF_NO_BUTTON 0x0004
#define TDCBF_CANCEL_BUTTON 0x0008
#define TDCBF_RETRY_BUTTON 0x0010
#define TDCBF_CLOSE_BUTTON 0x0020

#define TD_WARNING_ICON MAKEINTRESOURCEW(-1)
#define TD_ERROR_ICON MAKEINTRESOURCEW(-2)
#define TD_INFORMATION_ICON MAKEINTRESOURCEW(-3)
#define TD_SHIELD_ICON MAKEINTRESOURCEW(-4)

// Notifications of the callback.
#define TDN_CREATED 0
#define TDN_NAVIGATED 1
#define TDN_BUTTON_CLICKED 2  // wParam: the button id; S_FALSE keeps the dialog open
#define TDN_HYPERLINK_CLICKED 3
#define TDN_TIMER 4  // wParam: milliseconds since the dialog was made or the callback last returned S_FALSE
#define TDN_DESTROYED 5
#define TDN_RADIO_BUTTON_CLICKED 6  // wParam: the radio button id
#define TDN_DIALOG_CONSTRUCTED 7
#define TDN_VERIFICATION_CLICKED 8  // wParam: 1 when checked
#define TDN_HELP 9
#define TDN_EXPANDO_BUTTON_CLICKED 10

// Messages to the dialog.
#define TDM_NAVIGATE_PAGE (WM_USER + 101)
#define TDM_CLICK_BUTTON (WM_USER + 102)
#define TDM_CLICK_RADIO_BUTTON (WM_USER + 110)
#define TDM_ENABLE_BUTTON (WM_USER + 111)
#define TDM_ENABLE_RADIO_BUTTON (WM_USER + 112)
#define TDM_CLICK_VERIFICATION (WM_USER + 113)

// S_OK with the pressed button (and the chosen radio button and the check box's state when asked);
// E_INVALIDARG for a configuration it cannot show.
WINBASEAPI HRESULT WINAPI TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                             BOOL* verificationChecked);
