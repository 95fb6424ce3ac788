// exe_wizard.h - the Create Executable wizard: its state, the records of the items it offers, the pages, the
// build and what it generates into the executable.
#pragma once

#include <painter_exports.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/build.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#define QX_EXE_API extern "C" __attribute__((visibility("default")))

// Kinds of the offered items; other codes are object codes of the virtual machine.
inline constexpr WORD kExeItemForm = 1;
inline constexpr WORD kExeItemQuery = 2;
inline constexpr WORD kExeItemReport = 3;
inline constexpr WORD kExeItemPipeline = 4;

// Controls of the three pages.
enum ExeWizardControl : int {
  kIdTitle = 10011,
  kIdExeName = 10014,
  kIdBrowseExe = 10012,
  kIdBrowseIcon = 10013,
  kIdIconPath = 10015,
  kIdIconPreview = 10004,
  kIdProductVersionText = 10186,
  kIdProductVersionNumber = 10187,
  kIdFileVersionText = 10188,
  kIdFileVersionNumber = 10189,
  kIdVisualStyle = 10190,
  kIdItemList = 10154,
  kIdSelectAll = 10155,
  kIdDeselectAll = 10156,
  kIdLaunchList = 10006,
  kIdContemporary = 10191,
  kIdTraditional = 10192,
  kIdHideReport = 10017,
  kIdPicture = 10007,
  kIdPicturePlace = 10009,
  kIdToolbarText = 10008,
  kIdMicroHelp = 10010,
};

// One item of the Select Items list (its item parameter); texts are blocks of the IDE's pool.
struct ExeItemRecord {
  LPWSTR name;
  LPWSTR empty;
  LPWSTR library;
  LPWSTR comment;
  LPWSTR picture;
  LPWSTR toolbarText;
  LPWSTR microhelp;
  LONG objectValue;
  WORD kind;
  DWORD objectReference;
  LONG hide;
};

struct ExeWizardState {
  ShrPool* pool;
  IdeContext* ide;
  LPWSTR title;
  LPWSTR fileName;
  LPWSTR productVersionText;
  LPWSTR productVersionNumber;
  LPWSTR fileVersionText;
  LPWSTR fileVersionNumber;
  LONG visualStyle;
  HWND launcherPage;
  HWND itemsPage;
  LONG reuse;
  HWND list;
};

// The Select Items list as the other pages and the build read it.
namespace qxlib::exe {

int ItemCount(HWND list);
bool IsItemChecked(HWND list, int index);
ExeItemRecord* ItemRecord(HWND list, int index);
int CheckedCount(HWND list);
int FirstChecked(HWND list);
// The checked records, in list order.
std::vector<ExeItemRecord*> CheckedRecords(HWND list);
// Frees the records of every item (the page's WM_DESTROY).
void FreeItemRecords(ShrPool* pool, HWND list);

// The procedure of a page: the state is bound at WM_INITDIALOG from the page parameter (onInit follows) and
// found on every later message (onMessage answers it); every message ends in the shared default handling.
using PageInit = void (*)(ExeWizardState* state, HWND page);
using PageMessage = INT_PTR (*)(ExeWizardState* state, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR RunPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageInit onInit, PageMessage onMessage);

// A control's whole text.
std::u16string ControlText(HWND dialog, int id);
// A copy of the text in the pool (null for an empty text when emptyAsNull), replacing *slot.
void ReplacePoolText(ShrPool* pool, LPWSTR* slot, std::u16string_view text, bool emptyAsNull);
std::u16string LoadModuleString(UINT id);

// The values of the project entry: the settings of the first page and one line per item.
struct ExeProjectItem {
  std::u16string name;
  char16_t kind = 0;
  std::u16string toolbarText;
  std::u16string microhelp;
  std::u16string picture;
  LONG hide = 0;
};
struct ExeProject {
  bool hasExe = false;
  std::u16string fileName, iconPath, title;
  bool hasIcon = false, hasTitle = false, hasVisualStyle = false;
  LONG visualStyle = 1;
  bool hasVersions[4] = {};
  std::u16string versions[4];  // product text, product number, file text, file number
  std::vector<ExeProjectItem> items;
};
// Reads the lines of the text of "default.srj".
ExeProject ParseExeProject(std::u16string_view text);
// The text of "default.srj" for the settings and the items.
std::u16string FormatExeProject(const ExeProject& project);
// Reads a whole entry of the library as text; false when the library or entry is missing.
bool ReadEntryText(ShrPool* pool, LPCWSTR library, std::u16string_view entry, std::u16string* value);
// Reads "default.srj" of the library; false when the library or entry is missing.
bool ReadExeProjectText(ShrPool* pool, LPCWSTR library, std::u16string* text);

// Generated texts.
struct GeneratedItem {
  std::u16string objectName;
  WORD kind = kExeItemReport;
  std::u16string comment;
  std::u16string toolbarText;
  std::u16string microhelp;
  std::u16string picture;
};
// The menu items of the eligible items (checked, not queries, not hidden), with their menu names.
std::u16string MenuText(const std::vector<GeneratedItem>& items, bool hideOpenForm);
std::u16string WindowText(const std::vector<GeneratedItem>& items, std::u16string_view title);
std::u16string ApplicationText(std::u16string_view exeName, std::u16string_view iniName,
                               const IdeApplicationSettings* settings, const IdePdfSettings* pdf);
// The application text that PL_UpdateAPPSra writes: no executable, only the globals and the objects.
std::u16string UpdateApplicationText(const IdeApplicationSettings* settings, const IdePdfSettings* pdf);
// The eligible items of the list, in its order.
std::vector<GeneratedItem> EligibleItems(HWND list);
std::u16string EscapeOrvalangText(std::u16string_view text);

// Where a typed executable name goes: a name without a folder lies in the open workspace's folder.
std::u16string PlaceExecutableName(IdeContext* ide, const std::u16string& name);
// The folder the executable would be written to when that folder does not exist; empty when it does.
std::u16string MissingExecutableFolder(IdeContext* ide, const std::u16string& name);
// False, after telling the person which, when the folder the executable would be written to does not exist.
bool ExecutableFolderExists(IdeContext* ide, HWND owner, const std::u16string& name);

// The style library's rewriting of a library list; the chosen style library's path, or empty.
std::u16string SelectStyleLibrary(std::vector<std::u16string>& libraries, bool contemporary);

// The items of a pipeline's source: its source and destination profiles.
bool PipelineProfiles(std::u16string_view source, std::u16string* from, std::u16string* to);

}  // namespace qxlib::exe

// Wizard, pages and build.
QX_EXE_API LONG PL_CheckAndReport(IdeContext* ide, UINT actionId);
QX_EXE_API void PL_RunCreateExecutableWizard(IdeContext* ide);
QX_EXE_API BOOL PL_ExeWizardCompileCheck(IdeContext* ide, HWND sheet);
QX_EXE_API void PL_ExeWizardFinish(ExeWizardState* state, HWND owner);
QX_EXE_API int PL_ExeMessageBox(HWND owner, UINT captionId, UINT textId, LPCWSTR insert, UINT style);
QX_EXE_API void PL_ExeSelectStyleLibrary(ExeWizardState* state, LONG contemporary, LPWSTR path);
QX_EXE_API INT_PTR PL_RunCreateLauncherDlg(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QX_EXE_API LPWSTR PL_IconCursorDlg(IdeContext* ide, HWND owner, LONG kind, LPCWSTR current, LONG acceptEmpty);
QX_EXE_API INT_PTR PL_SelectItemsDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QX_EXE_API INT_PTR PL_RunLaunchItemDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QX_EXE_API LONG PL_CollectExeItems(ExeWizardState* state, IUnknown* libraryItem);
QX_EXE_API void PL_ReuseExeProject(ExeWizardState* state);
QX_EXE_API LONG PL_GenerateExeObjects(ExeWizardState* state, HWND owner, LPCWSTR executable, LPCWSTR fileName);
QX_EXE_API void PL_WriteExeProject(ExeWizardState* state, LPCWSTR title, LPCWSTR executable);
QX_EXE_API void PL_WriteExeIniFile(ExeWizardState* state, LPCWSTR executable);
QX_EXE_API LONG PL_GetPipelineProfiles(ExeWizardState* state, LPCWSTR pipeline, LPCWSTR library, LPWSTR source,
                                       LPWSTR destination);
QX_EXE_API LONG PL_WriteDefaultApplication(LPCWSTR text, IdeContext* ide);
QX_EXE_API LONG PL_UpdateAPPSra();
QX_EXE_API void PL_EscapeOrvalangText(LPWSTR text, int capacity);
// PL_ExeStatus: painter_exports.h.
