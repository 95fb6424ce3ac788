// source_options_dialog.cpp - the SCC command dialog: its setup, buttons, Select All, the overwrite question,
// layout and what it hands back to the painter.
#include "scc/source_options_dialog.h"

#include <qxshr190/check_list.h>
#include <qxsys190/ide_font.h>
#include <qxsys190/ide_messages.h>

#include <algorithm>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "scc/painter_view.h"
#include "scc/sms_binding.h"
#include "scc/source_options_support.h"

namespace {

// Runs the dialog for one source control command, from SCC_RunCommandDialog to the values it hands
// back. The constructor fetches the client and its options, OnInitDialog turns each selected item
// into check-list lines, and OK makes Collect copy the comment and the checked items into members
// that can still be read once the window is gone. Each list line carries the address of its record
// in m_lines as item data, so a record must stay in place while the list can reach it. OnDestroy
// therefore cuts that link before it releases the items.
constexpr UINT kTextBuildingList = 30577;
constexpr UINT kTextListBuilt = 150;
constexpr UINT kTextSelectAll = 30611;
constexpr UINT kTextDeselectAll = 30612;
constexpr UINT kTextOverwriteQuestion = 30674;
constexpr UINT kTextRemoveWarning = 30678;
constexpr UINT kTextGetLatestCaption = 30556;
constexpr UINT kTextRemoveCaption = 30555;
constexpr UINT kTextCheckedOutByOther = 30301;
constexpr UINT kTextTimeFormat = 30120;
// No is the default button, so pressing Enter by reflex neither overwrites nor removes anything.
constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2;  // 0x114
constexpr int kFormatCharacters = 64;
constexpr char16_t kPerforceProvider[] = u"Perforce SCM";

// One row ties a command to its title, log label and the provider capability bit that allows a
// comment.
struct CommandInfo {
  LONG command;
  UINT title;                // 0: no title
  const char16_t* logLabel;
  LONG commentCapability;    // 0: never a comment
};

// A command without a row still runs, but with no title set, no comment field and an empty log
// label, so a new command usually needs a row here.
constexpr CommandInfo kCommands[] = {
    {kSccCommandGet, 30556, u" GLV ", 0},
    {kSccCommandCheckout, 30552, u" CHECKOUT ", 0x0800},
    {kSccCommandCheckin, 30551, u" CHECKIN ", 0x1000},
    {kSccCommandUncheckout, 30553, u" UNCHECKOUT ", 0},
    {kSccCommandAdd, 30554, u" ADD ", 0x2000},
    {kSccCommandRemove, 30555, u" REMOVE ", 0x4000},
    {7, 30586, u"", 0},
    {kSccCommandRefreshStatus, 30668, u" REFRESH STATUS ", 0},
};

// The result points into the constant table and is never freed. Callers must test it, since an
// unlisted command gives null.
const CommandInfo* FindCommand(LONG command) {
  for (const auto& info : kCommands)
    if (info.command == command) return &info;
  return nullptr;
}

// Any failed step gives null, which the dialog accepts as its owner: it then allocates without a
// pool.
IdeContext* IdeContextOfObject(IUnknown* object) {
  InterfacePtr<IQX_ServiceContainer> services;
  if (!object || FAILED(object->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) ||
      !services)
    return nullptr;
  void* record = nullptr;
  if (FAILED(services->QueryService(IID_IQX_IdeContext, &record))) return nullptr;
  return static_cast<IdeContext*>(record);
}

// The block holds 64 characters, 128 bytes. It comes from the pool when there is one and from
// ShrAlloc otherwise, so it must go back through FreePoolBlock with the same pool.
LPWSTR FormatPattern(ShrPool* pool, LPCWSTR templateText) {
  auto* text = static_cast<LPWSTR>(pool ? ShrHeapAlloc(pool, kFormatCharacters * sizeof(WCHAR), 0)
                                        : ShrAlloc(kFormatCharacters * sizeof(WCHAR)));
  if (!text) return nullptr;
  // Ends the text at once, so it reads as empty if the formatting call writes nothing.
  text[0] = 0;
  ShrFormatDateTime(templateText, text, kFormatCharacters);
  return text;
}

void FreePoolBlock(ShrPool* pool, void* block) {
  if (!block) return;
  if (pool)
    ShrHeapFree(pool, block);
  else
    ShrFree(block);
}

RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Measures the font selected in a fresh device context, not the one set with WM_SETFONT. If the
// metrics cannot be read the result is 0, which Layout raises to 1 before dividing by it.
LONG CharacterHeightOf(HWND window) {
  HDC dc = GetDC(window);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// The record a line carries; null for a line without one.
SourceOptionsLine* LineRecord(HWND list, int line) {
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, line, 0);
  // LB_ERR is -1, which would otherwise be cast to a non-null but meaningless pointer.
  return data == LB_ERR ? nullptr : reinterpret_cast<SourceOptionsLine*>(data);
}

// Moves a control to a screen position given in the dialog's client coordinates, without repainting.
void MoveControl(HWND dialog, HWND control, LONG screenX, LONG screenY, LONG width, LONG height) {
  POINT at{screenX, screenY};
  ScreenToClient(dialog, &at);
  // Controls are moved without a repaint because Layout invalidates the whole dialog once at its
  // end.
  MoveWindow(control, at.x, at.y, width, height, FALSE);
}

}  // namespace

// The selection and the workspace get references of their own, but the view does not: it must
// outlive the dialog.
CQX_SourceOptionsDlg::CQX_SourceOptionsDlg(IUnknown* workspace, IdeContext* owner, SCC_PainterView* view,
                                           IEnumObjects* selection, LONG command)
    : DispatchingDialog(owner, qxlib::ModuleInstance()),
      m_selection(selection),
      m_view(view),
      m_command(command),
      m_workspace(workspace) {
  m_templateId = kSourceOptionsTemplate;
  // Check out, check in and undo check out list with 0; get, add, remove and the others with 1.
  m_fullListing = command == kSccCommandCheckout || command == kSccCommandCheckin || command == kSccCommandUncheckout
                      ? 0
                      : 1;
  if (m_selection) m_selection->AddRef();
  if (m_workspace) m_workspace->AddRef();
  // Resetting to null on failure lets the later tests and the destructor rely on the pointer
  // alone.
  if (FAILED(QX_GetSourceControl(workspace, &m_sourceControl))) m_sourceControl = nullptr;
  if (FAILED(QX_GetSourceControlOperations(workspace, &m_operations))) m_operations = nullptr;
  if (m_operations) {
    LONG available = 0;
    m_operations->IsQueryInfoExSupported(&available);  // runs the provider's one-time probe
  }
  if (m_sourceControl) {
    InterfacePtr<IQX_SourceControlProperties> properties;
    if (SUCCEEDED(m_sourceControl->QueryInterface(IID_IQX_SourceControlProperties,
                                                  reinterpret_cast<void**>(properties.Out()))) &&
        properties) {
      properties->GetCheckinComments(&m_checkinCommentsRequired);
      properties->GetLogLevel(&m_logLevel);
      StringObjectPtr provider;
      // The comparison is exact, case included: a provider text of "perforce scm" would leave the
      // flag at 0.
      if (SUCCEEDED(properties->GetProvider(provider.Out())) && provider.GetText())
        m_isPerforce = std::u16string_view(provider.GetText()) == kPerforceProvider ? 1 : 0;
      // Read into a local first, so that a failed call leaves the rate at its initial 10.
      LONG refresh = 0;
      if (SUCCEEDED(properties->GetMapRefresh(&refresh))) m_mapRefreshRate = refresh;
    }
    m_sourceControl->IsCaseSensitive(&m_caseSensitive);
    m_sourceControl->IsMultiCheckout(&m_multiCheckout);
  }
  ShrPool* pool = owner ? owner->pool : nullptr;
  m_lineTable = ShrTableCreate(0x79, nullptr, 0, 0, pool, 0);
  if ((m_listingContext = static_cast<EntryListContext*>(ShrAlloc(sizeof(EntryListContext))))) {
    m_listingContext->dateFormat = FormatPattern(pool, u"[GENERAL]");
    m_listingContext->timeFormat =
        FormatPattern(pool, qxlib::LoadModuleText(kTextTimeFormat, kFormatCharacters).c_str());
    m_listingContext->listWindow = nullptr;
  }
  // Copies at most 29 characters and always ends the text; the longest label in the table, "
  // REFRESH STATUS ", takes 16.
  if (const CommandInfo* info = FindCommand(command))
    lstrcpynW(m_commandLabel, info->logLabel, static_cast<int>(std::size(m_commandLabel)));
}

// The two patterns go back to the pool they came from before the block that points to them is
// freed. The lines' items are not released here, since OnDestroy does that, and the view is left
// alone because no reference to it was taken.
CQX_SourceOptionsDlg::~CQX_SourceOptionsDlg() {
  ShrPool* pool = m_owner ? m_owner->pool : nullptr;
  if (m_listingContext) {
    FreePoolBlock(pool, m_listingContext->dateFormat);
    FreePoolBlock(pool, m_listingContext->timeFormat);
    ShrFree(m_listingContext);
  }
  ShrFree(m_comment);
  if (m_selection) m_selection->Release();
  if (m_sourceControl) m_sourceControl->Release();
  if (m_operations) m_operations->Release();
  m_libraryList.Reset();
  m_checkedItems.Reset();
  if (m_lineTable) ShrTableDestroy(m_lineTable);
  if (m_workspace) m_workspace->Release();
}

RECT& CQX_SourceOptionsDlg::SavedPosition() {
  static RECT position{};
  return position;
}

HRESULT CQX_SourceOptionsDlg::GetCheckedItems(IEnumObjects** out) { return m_checkedItems.Op13(out); }

HRESULT CQX_SourceOptionsDlg::GetComment(IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Having no comment is reported as a failure, not as an empty string, which is how
  // SCC_RunCommandDialog knows to leave its caller's pointer alone.
  if (!m_comment) return E_FAIL;
  return ShrStringCreate(m_comment, out);
}

INT_PTR CQX_SourceOptionsDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      // Moves made before the dialog is shown are ignored; otherwise the position it is created at
      // would replace the one the user chose last time.
      if (IsWindowVisible(m_dialog)) SavedPosition() = WindowRectOf(m_dialog);
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_DRAWITEM:
      if (wParam == static_cast<WPARAM>(kSourceOptionsList))
        return OnDrawItem(wParam, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return 0;
    default:
      return DispatchingDialog::OnMessage(message, wParam, lParam);
  }
}

// The lines take the parent window's character height, the same measure Layout uses to fit whole
// lines into the list. Change both together.
void CQX_SourceOptionsDlg::ApplyListFont() {
  SendMessageW(m_listWindow, WM_SETFONT, reinterpret_cast<WPARAM>(SysGetIdeFont(m_owner)), 0);
  SendMessageW(m_listWindow, LB_SETITEMHEIGHT, 0, MAKELPARAM(CharacterHeightOf(ParentWindow()), 0));
}

BOOL CQX_SourceOptionsDlg::OnInitDialog() {
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  SysShowStatus(m_owner, qxlib::ModuleInstance(), kTextBuildingList, 0, nullptr);
  m_checkedItems.Op16();

  m_listWindow = GetDlgItem(m_dialog, kSourceOptionsList);
  RECT list = WindowRectOf(m_listWindow);
  m_listWidth = list.right - list.left;
  m_listHeight = list.bottom - list.top;
  ApplyListFont();

  QX_SccConnection* connection = nullptr;
  if (!m_sourceControl || FAILED(m_sourceControl->GetConnection(&connection)) || !connection ||
      !connection->provider || !connection->provider->binding) {
    // Every early return below has to put the cursor back, or the wait cursor would stay.
    SetCursor(previous);
    return 0;
  }
  SMS_Connection* provider = connection->provider;

  const CommandInfo* info = FindCommand(m_command);
  if (info && info->title) SetWindowTextW(m_dialog, qxlib::LoadModuleText(info->title, 256).c_str());
  // The comment field depends on the provider: for check in, capabilities of 0x3000 contain 0x1000
  // and show it, while for remove they lack 0x4000 and hide it.
  if (info && info->commentCapability)
    m_showComment = (provider->binding->capabilities & info->commentCapability) ? 1 : 0;

  if (m_selection && m_view) {
    IUnknown* item = nullptr;
    while (m_selection->Next(1, &item, nullptr) == S_OK) {
      if (!item) continue;
      // The view's kind is asked first, because workspaces, targets and libraries expand into many
      // lines. Whatever is left becomes a single library entry or, failing that, a file.
      const SccViewItem kind = m_view->SccItemKind(item);
      if (kind == SccViewItem::kWorkspaces)
        BldObjListFromWorkspace(item);
      else if (kind == SccViewItem::kTargets)
        BldObjListFromTarget(item);
      else if (kind == SccViewItem::kLibrary)
        BldObjListFromLibraryItem(item);
      else if (qxlib::ItemUtilities::IsLibraryEntryType(item))
        AddEntryItem(item);
      else
        AddFileItem(item);
      // Next hands over a reference with each item, so it is dropped once the builders are done
      // with the item.
      item->Release();
      item = nullptr;
    }
  }
  // Must follow the loop above, which gathers both the lines and the held files. Closing with 0
  // makes SCC_RunCommandDialog report the run as cancelled.
  if (ReportHeldByOthers(provider)) {
    EndDialog(m_dialog, 0);
    SetCursor(previous);
    return 0;
  }
  SetSelectAllText();

  // The provider function is tested as a pointer before it is called; without it the button is
  // disabled.
  if (!SMS_HasAdvancedOptions || !SMS_HasAdvancedOptions(provider, m_command))
    EnableWindow(GetDlgItem(m_dialog, kSourceOptionsAdvanced), FALSE);

  if (!m_showComment) {
    HWND label = GetDlgItem(m_dialog, kSourceOptionsCommentLabel);
    ShowWindow(GetDlgItem(m_dialog, kSourceOptionsComment), SW_HIDE);
    ShowWindow(label, SW_HIDE);
    RECT dialog = WindowRectOf(m_dialog);
    // Cuts the dialog off 2 pixels above the comment label: with the dialog's top at 100 and the
    // label's at 400, the new height is 298.
    MoveWindow(m_dialog, dialog.left, dialog.top, dialog.right - dialog.left, WindowRectOf(label).top - 2 - dialog.top,
               TRUE);
  } else if (m_checkinCommentsRequired && m_command == kSccCommandCheckin) {
    // OK waits for the first text, and OnCommand enables it on EN_CHANGE. This applies only while
    // the field is shown, as a hidden one could never be filled and OK would stay disabled.
    EnableWindow(GetDlgItem(m_dialog, IDOK), FALSE);
  }

  // A bottom of 0 means that no dialog has been moved or sized yet in this process.
  if (const RECT saved = SavedPosition(); saved.bottom != 0)
    SetWindowPos(m_dialog, nullptr, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  else
    SysInitDialog(m_owner, m_dialog);

  SysShowStatus(m_owner, qxlib::ModuleInstance(), kTextListBuilt, 0, nullptr);
  SetCursor(previous);
  return 1;
}

// Notes a file only for a check out where one user at a time may hold it. The invalid status is
// ruled out before the bit tests because it is a marker, not a set of bits. Both texts are copied,
// so the caller's buffers need not last.
void CQX_SourceOptionsDlg::NoteHeldByOther(LPCWSTR text, LPCWSTR path, LONG status) {
  if (m_command != kSccCommandCheckout || m_multiCheckout || status == kSccStatusInvalid || !(status & kSccOutOther) ||
      (status & kSccOutByUser) || !text || !path)
    return;
  m_heldByOthers.emplace_back(text, path);
}

bool CQX_SourceOptionsDlg::ReportHeldByOthers(SMS_Connection* provider) {
  // Files another user holds are never left out without a word, whether or not others remain to check out.
  if (m_heldByOthers.empty()) return false;
  const std::u16string pattern = qxlib::LoadModuleText(kTextCheckedOutByOther, 256);
  std::u16string message;
  for (const auto& [shown, path] : m_heldByOthers) {
    // A blank line parts one file's block from the next; each block is also logged by itself.
    if (!message.empty()) message += u"\n\n";
    std::u16string held = text::Format(pattern.c_str(), shown.c_str());
    std::vector<std::u16string> lines;
    // The provider names the holder among its properties; the SCC API has no call for the holder alone.
    if (qxlib::SmsPropertyLines(provider, path.c_str(), lines))
      for (const std::u16string& line : lines) held += u"\n" + line;
    qxlib::scc::WriteSccLog(held, 1, 1);
    message += held;
  }
  std::u16string caption;
  if (const CommandInfo* info = FindCommand(m_command); info && info->title)
    caption = qxlib::LoadModuleText(info->title, 256);
  // The frame window owns the message, because this runs during the dialog's setup, before the
  // dialog is shown.
  MessageBoxW(m_owner && m_owner->frameWindow ? m_owner->frameWindow : nullptr, message.c_str(), caption.c_str(),
              MB_OK | MB_ICONEXCLAMATION);
  return SendMessageW(m_listWindow, LB_GETCOUNT, 0, 0) <= 0;
}

BOOL CQX_SourceOptionsDlg::OnCommand(int code, int id, HWND) {
  switch (id) {
    case IDOK:
      if (code != BN_CLICKED) return 0;
      // Answering No returns to the open dialog with its checks and comment unchanged.
      if (m_command == kSccCommandRemove &&
          MessageBoxW(m_dialog, qxlib::LoadModuleText(kTextRemoveWarning, 512).c_str(),
                      qxlib::LoadModuleText(kTextRemoveCaption, 256).c_str(), kQuestionStyle) != IDYES)
        return 0;
      // Collect reads the controls, so it has to run before the dialog is closed.
      Collect();
      EndDialog(m_dialog, 1);
      return 1;
    case IDCANCEL:
      if (code != BN_CLICKED) return 0;
      EndDialog(m_dialog, 0);
      return 1;
    case kSourceOptionsSelectAll:
      if (code != BN_CLICKED) return 0;
      // Flips the state of the last Select All, which starts as checked, so the first press
      // normally unchecks. Clicking a single line does not alter that state.
      SetAllChecks(m_allChecked ? 0 : 1);
      return 1;
    case kSourceOptionsAdvanced:
      if (code != BN_CLICKED) return 0;
      ShowAdvancedOptions();
      return 1;
    case kSourceOptionsComment:
      // NOTE: only check in waits for a comment; other commands keep OK whatever the field holds.
      if (code == EN_CHANGE && m_checkinCommentsRequired && m_command == kSccCommandCheckin)
        EnableWindow(GetDlgItem(m_dialog, IDOK),
                     GetWindowTextLengthW(GetDlgItem(m_dialog, kSourceOptionsComment)) > 0);
      return 0;
    default:
      return 0;
  }
}

// Starts afresh, dropping any earlier comment, and reads the list by its checks. A hidden comment
// field counts as empty.
void CQX_SourceOptionsDlg::Collect() {
  m_checkedItems.Op16();
  ShrFree(m_comment);
  m_comment = nullptr;
  HWND field = GetDlgItem(m_dialog, kSourceOptionsComment);
  if (int length = m_showComment ? GetWindowTextLengthW(field) : 0; length > 0) {
    // One more character is needed for the terminator: a comment of 5 takes 6 characters, 12
    // bytes. If the allocation fails, m_comment stays null and GetComment reports that there is
    // none.
    if ((m_comment = static_cast<LPWSTR>(ShrAlloc((static_cast<size_t>(length) + 1) * sizeof(WCHAR)))))
      GetWindowTextW(field, m_comment, length + 1);
  }
  auto count = static_cast<int>(SendMessageW(m_listWindow, LB_GETCOUNT, 0, 0));
  for (int line = 0; line < count; ++line) {
    if (!SendMessageW(m_listWindow, CLM_GETCHECK, line, 0)) continue;
    SourceOptionsLine* record = LineRecord(m_listWindow, line);
    // A checked line without a record or an item is left out of the result.
    if (record && record->item) m_checkedItems.Append(record->item);
  }
}

// The button names what the next press will do, so it reads as deselect while everything counts as
// checked.
void CQX_SourceOptionsDlg::SetSelectAllText() {
  SetDlgItemTextW(m_dialog, kSourceOptionsSelectAll,
                  qxlib::LoadModuleText(m_allChecked ? kTextDeselectAll : kTextSelectAll, 64).c_str());
}

// Asks whether lines checked out to the user may be overwritten; true for Yes.
bool CQX_SourceOptionsDlg::AskOverwrite() {
  return MessageBoxW(m_dialog, qxlib::LoadModuleText(kTextOverwriteQuestion, 256).c_str(),
                     qxlib::LoadModuleText(kTextGetLatestCaption, 256).c_str(), kQuestionStyle) == IDYES;
}

void CQX_SourceOptionsDlg::SetAllChecks(LONG state) {
  auto count = static_cast<int>(SendMessageW(m_listWindow, LB_GETCOUNT, 0, 0));
  for (int line = 0; line < count; ++line) {
    // Only checking for Get Latest needs the overwrite answer; unchecking, and other commands, set
    // each line outright.
    if (m_command == kSccCommandGet && state == 1) {
      SourceOptionsLine* record = LineRecord(m_listWindow, line);
      if (!(m_askOverwrite == 0 && m_overwriteAllowed == 1) && record && (record->status & kSccOutByUser)) {
        if (m_askOverwrite == 1) {
          if (!AskOverwrite()) m_overwriteAllowed = 0;
          m_askOverwrite = 0;
        }
        // A refused line keeps the check it has and the loop goes on. If the second of three lines
        // is checked out to the user and the first answer is No, lines one and three are still
        // checked.
        if (m_overwriteAllowed == 0) continue;
      }
    }
    SendMessageW(m_listWindow, CLM_SETCHECK, line, state);
  }
  m_allChecked = state;
  SetSelectAllText();
}

INT_PTR CQX_SourceOptionsDlg::OnDrawItem(WPARAM wParam, DRAWITEMSTRUCT* draw) {
  if (!draw) return 0;
  if (m_command == kSccCommandGet && (m_askOverwrite == 1 || m_overwriteAllowed == 0) &&
      (draw->itemAction & ODA_SELECT) && (draw->itemState & ODS_SELECTED)) {
    // The item data is the record's address, or 0 once OnDestroy has cleared it; a line without a
    // record goes straight to the list.
    auto* record = reinterpret_cast<SourceOptionsLine*>(draw->itemData);
    // NOTE: only checking a line can overwrite; unchecking one never asks, so No cannot leave it checked.
    bool checking = !SendMessageW(m_listWindow, CLM_GETCHECK, draw->itemID, 0);
    if (checking && record && (record->status & kSccOutByUser)) {
      if (m_askOverwrite == 1) m_overwriteAllowed = AskOverwrite() ? 1 : 0;
      if (m_overwriteAllowed == 0) return 0;
    }
  }
  // Windows sends the draw request of an owner-drawn list to its parent, so it is passed back for
  // the control to do the drawing.
  return SendMessageW(m_listWindow, WM_DRAWITEM, wParam, reinterpret_cast<LPARAM>(draw));
}

void CQX_SourceOptionsDlg::ShowAdvancedOptions() {
  QX_SccConnection* connection = nullptr;
  if (!m_sourceControl || FAILED(m_sourceControl->GetConnection(&connection)) || !connection ||
      !connection->provider || !connection->provider->binding || !SMS_ShowAdvancedOptions)
    return;
  // The provider works on a copy of the pointer, which is kept only if the call succeeds. A second
  // visit therefore starts from the options chosen before.
  auto options = static_cast<LPCMDOPTS>(m_providerOptions);
  if (SMS_ShowAdvancedOptions(connection->provider, m_command, &options)) m_providerOptions = options;
}

void CQX_SourceOptionsDlg::Layout() {
  // A size message can arrive before OnInitDialog has looked up the list.
  if (!m_listWindow) return;
  if (IsWindowVisible(m_dialog)) SavedPosition() = WindowRectOf(m_dialog);
  LONG h = std::max<LONG>(CharacterHeightOf(ParentWindow()), 1);
  RECT dialog = WindowRectOf(m_dialog);
  RECT list = WindowRectOf(m_listWindow);
  HWND ok = GetDlgItem(m_dialog, IDOK);
  RECT okRect = WindowRectOf(ok);
  LONG buttonWidth = okRect.right - okRect.left, buttonHeight = okRect.bottom - okRect.top;
  // All four buttons take OK's size and line up 25 pixels from the right edge, each keeping its
  // own height on the screen.
  LONG x = dialog.right - buttonWidth - 25;
  for (int id : {IDOK, IDCANCEL, kSourceOptionsSelectAll, kSourceOptionsAdvanced}) {
    HWND button = GetDlgItem(m_dialog, id);
    MoveControl(m_dialog, button, x, WindowRectOf(button).top, buttonWidth, buttonHeight);
  }
  LONG width = x - list.left - 20;
  LONG lowerLimit = dialog.bottom - 12;
  if (m_showComment) {
    HWND comment = GetDlgItem(m_dialog, kSourceOptionsComment), label = GetDlgItem(m_dialog, kSourceOptionsCommentLabel);
    RECT commentRect = WindowRectOf(comment), labelRect = WindowRectOf(label);
    LONG c = commentRect.bottom - commentRect.top, labelHeight = labelRect.bottom - labelRect.top;
    MoveControl(m_dialog, comment, commentRect.left, dialog.bottom - c - 18, width, c);
    // With the dialog's bottom at 600, a field 60 high and a label 16 high, the field starts at
    // 522 and the label at 501, leaving 5 pixels between them. The list may then reach down to
    // 489.
    LONG labelTop = dialog.bottom - c - labelHeight - 23;
    MoveControl(m_dialog, label, labelRect.left, labelTop, labelRect.right - labelRect.left, labelHeight);
    lowerLimit = labelTop - 12;
  }
  // Rounds down to whole lines so that none is cut, plus 4 pixels. With the list's top at 100, a
  // limit of 489 and lines of 16, 381 / 16 gives 23 lines and a height of 372. Too little room
  // gives 4, never a negative height.
  LONG height = std::max<LONG>((lowerLimit - list.top - 8) / h, 0) * h + 4;
  MoveControl(m_dialog, m_listWindow, list.left, list.top, width, height);
  m_listWidth = width;
  m_listHeight = height;
  ApplyListFont();
  InvalidateRect(m_dialog, nullptr, TRUE);
}

// Adding at the end of a deque leaves the earlier records where they are, so addresses already
// stored in the list remain valid; a vector would break them. Running out of memory gives null
// instead of an exception.
SourceOptionsLine* CQX_SourceOptionsDlg::NewLineRecord() {
  try {
    return &m_lines.emplace_back(SourceOptionsLine{nullptr, 0});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CQX_SourceOptionsDlg::ReleaseLineItems() {
  for (SourceOptionsLine& line : m_lines) {
    if (line.item) line.item->Release();
    // Cleared so that a second call cannot release the same item twice.
    line.item = nullptr;
  }
}

BOOL CQX_SourceOptionsDlg::OnDestroy() {
  // No line keeps a record the dialog no longer answers for.
  auto count = static_cast<int>(SendMessageW(m_listWindow, LB_GETCOUNT, 0, 0));
  for (int line = 0; line < count; ++line)
    if (LineRecord(m_listWindow, line)) SendMessageW(m_listWindow, LB_SETITEMDATA, line, 0);
  // Comes after the loop, so a message that still reaches the list finds no record instead of one
  // whose item is gone. The records themselves last until the dialog object is deleted.
  ReleaseLineItems();
  return 0;
}

QX_SCC_EXPORT LONG SCC_RunCommandDialog(IUnknown* workspace, SCC_PainterView* view, IEnumObjects* items, LONG command,
                                     IEnumObjects** checked, IStringObject** comment, void** options) {
  InterfacePtr<IQX_SourceControl> client;
  // The client serves only as a test here: without source control no dialog is made and the result
  // is 0. The dialog fetches its own reference.
  if (!workspace || FAILED(QX_GetSourceControl(workspace, client.Out())) || !client) return 0;
  auto* dialog = new CQX_SourceOptionsDlg(workspace, IdeContextOfObject(workspace), view, items, command);
  if (!dialog) return 0;
  // NOTE: a dialog that could not be made (-1) counts as cancelled, not confirmed.
  LONG result = dialog->DoModal() == IDOK ? 1 : 0;
  // Handed out whatever the result, so a caller must look at the return value before acting on the
  // items.
  if (checked) {
    *checked = nullptr;
    dialog->GetCheckedItems(checked);
  }
  if (comment) {
    IStringObject* text = nullptr;
    // Written only when there is a comment, so the caller has to set its pointer to null
    // beforehand.
    if (SUCCEEDED(dialog->GetComment(&text)) && text) *comment = text;
  }
  if (options) *options = dialog->GetProviderOptions();
  // Must come last, since the getters above read the dialog's members. The provider's options are
  // not freed with it, so the pointer handed out is not affected.
  delete dialog;
  return result;
}
