// source_options_dialog.h - the SCC command dialog (template 8164): a check list of every file and library
// object a source-control command would touch, an optional comment, Select All and the provider's own options.
// The dialog itself lives in source_options_dialog.cpp; the lines it lists are built in the object-list files.
#pragma once

#include <windows.h>

#include <qxshr190.h>
#include <qxshr190/library.h>

#include <deque>
#include <utility>
#include <vector>

#include "framework/holders/list_object_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_client.h"
#include "framework/windows/qx_dialog.h"

class SCC_PainterView;

// Template 8164 and its controls.
inline constexpr UINT kSourceOptionsTemplate = 8164;
inline constexpr int kSourceOptionsList = 10165;
inline constexpr int kSourceOptionsSelectAll = 10166;
inline constexpr int kSourceOptionsAdvanced = 10167;
inline constexpr int kSourceOptionsComment = 10168;
inline constexpr int kSourceOptionsCommentLabel = 10182;

// The item data of every check-list line, kept by the dialog until it goes.
struct SourceOptionsLine {
  IUnknown* item;  // referenced by the line
  LONG status;     // the SCC status word the line was listed with
};

class CQX_SourceOptionsDlg : public qxlib::DispatchingDialog {
 public:
  CQX_SourceOptionsDlg(IUnknown* workspace, IdeContext* owner, SCC_PainterView* view, IEnumObjects* selection,
                       LONG command);
  ~CQX_SourceOptionsDlg() override;

  // Besides the shared messages: moving, sizing and drawing the check list.
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A new enumerator over the items checked at OK (empty until then).
  HRESULT GetCheckedItems(IEnumObjects** out);
  // The comment as a new string object; E_FAIL when none was given.
  HRESULT GetComment(IStringObject** out);
  void* GetProviderOptions() const { return m_providerOptions; }
  LONG GetCommand() const { return m_command; }
  LONG GetListWidth() const { return m_listWidth; }

  // Where the last dialog was moved or sized, shared by every run of the process; all zero before.
  static RECT& SavedPosition();

  // Checks (1) or unchecks (0) every line; for Get Latest the user is asked once whether lines checked out to
  // them may be overwritten.
  void SetAllChecks(LONG state);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(int code, int id, HWND control) override;
  BOOL OnDestroy() override;

 private:
  // The dialog's own steps.
  void Collect();
  void ShowAdvancedOptions();
  void Layout();
  INT_PTR OnDrawItem(WPARAM wParam, DRAWITEMSTRUCT* draw);
  bool AskOverwrite();
  void SetSelectAllText();
  void ApplyListFont();

  // The lines of each kind of selected item.
  void BldObjListFromWorkspace(IUnknown* item);
  void BldObjListFromTarget(IUnknown* item);
  void BldObjListFromLibraryItem(IUnknown* item);
  void AddEntryItem(IUnknown* item);
  void AddFileItem(IUnknown* item);

  // Adds one line when its text is new (checked: nonzero checks it).
  void AddItem(LPCWSTR text, IUnknown* item, LONG checked, LONG status);
  // Check Out keeps a file that another user holds for the message that replaces an empty list.
  void NoteHeldByOther(LPCWSTR text, LPCWSTR path, LONG status);
  // Says who holds each kept file, from the provider's properties, in the log and one message; true when no
  // row remains to check out.
  bool ReportHeldByOthers(SMS_Connection* provider);
  // A new line's record, from the dialog's own blocks; null when no room can be made.
  SourceOptionsLine* NewLineRecord();
  // Releases every line's item.
  void ReleaseLineItems();
  // A file's line, or a library entry's line (text, export file name, library path), after the check rule.
  void AddFileLine(LPCWSTR path, IUnknown* item);
  void AddEntryLine(LPCWSTR text, LPCWSTR fileName, LPCWSTR libraryPath, IUnknown* item);
  void BldObjListFromLibrary(LPCWSTR libraryPath, IPropertySetObject* urlProperties);
  HRESULT CreateQXLObject(LPCWSTR name, LPCWSTR libraryPath, LPCWSTR entrySuffix, LPCWSTR exportSuffix,
                          IPropertySetObject* urlProperties);
  void BatchSynch(IUnknown* target, IPropertySetObject* urlProperties);
  void BldObjListFromDirectoryTarget(IUnknown* target, IPropertySetObject* urlProperties);
  void WalkDirectory(LPCWSTR directory, IPropertySetObject* urlProperties);
  HRESULT AddFileFromDirectory(LPCWSTR fileName, LPCWSTR directory, IPropertySetObject* urlProperties);
  HRESULT AddFileByUrl(LPCWSTR path, IStringObject* url);
  void AddMapEntries(IPropertySetObject* entries);
  void AddItemFromMapEntry(IPropertySetObject* properties, LPCWSTR name, LONG isLibraryEntry);
  // The entry suffix of an export suffix ("srw" gives "win"); null for any other text.
  static LPCWSTR MapExportSuffix(LPCWSTR exportSuffix);

  LONG m_allChecked = 1;
  // Check Out: the files left out because another user holds them, as the list would show them.
  std::vector<std::pair<std::u16string, std::u16string>> m_heldByOthers;
  HWND m_listWindow = nullptr;
  IEnumObjects* m_selection;
  LPWSTR m_comment = nullptr;
  LONG m_listHeight = 0;
  LONG m_listWidth = 0;
  SCC_PainterView* m_view;
  LONG m_command;
  LONG m_showComment = 0;
  IUnknown* m_workspace;
  IQX_SourceControl* m_sourceControl = nullptr;
  void* m_providerOptions = nullptr;
  ListObjectPtr m_checkedItems;
  EntryListContext* m_listingContext = nullptr;
  LONG m_checkinCommentsRequired = 0;
  IQX_SourceControlOperations* m_operations = nullptr;
  LONG m_mapListing = 0;
  LONG m_logLevel = 0;
  LONG m_askOverwrite = 1;
  LONG m_overwriteAllowed = 1;
  LONG m_isPerforce = 0;
  ShrTable* m_lineTable = nullptr;
  LONG m_caseSensitive = 0;
  LONG m_multiCheckout = 0;
  LONG m_fullListing = 1;
  ListObjectPtr m_libraryList;
  WCHAR m_logText[460] = {};
  WCHAR m_commandLabel[30] = {};
  LONG m_mapRefreshRate = 10;
  // The lines' records, which the list holds by address: a deque keeps them in place as it grows.
  std::deque<SourceOptionsLine> m_lines;
  // The list-line text every library object's item is made with: empty, one for all of them.
  StringObjectPtr m_emptyDetails;
};
