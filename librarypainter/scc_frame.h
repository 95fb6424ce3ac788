// scc_frame.h - the run that every source-control command over an SCC provider shares: the active-view guard,
// the host object and the selection, the target probe and the target scope dialog (8180), the command dialog,
// the start and end lines of the source-management log, the refresh and the clean-up.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/source_control_client.h"

class CPL_View;

namespace qxlib {

// Texts of the source-control commands.
inline constexpr UINT kSccTextIdle = 150;
inline constexpr UINT kSccTextQueued = 161;
inline constexpr UINT kSccTextRollbackFailed = 7083;
inline constexpr UINT kSccTextExportFailed = 7095;
inline constexpr UINT kSccTextLibraryNotWritable = 7097;
inline constexpr UINT kSccTextMapNotUpdated = 7205;
inline constexpr UINT kSccTextMapNotCheckedIn = 7206;
inline constexpr UINT kSccTextAdding = 30185;
inline constexpr UINT kSccTextRemoving = 30186;
inline constexpr UINT kSccTextRemoved = 30193;
inline constexpr UINT kSccTextAddFailed = 30313;
inline constexpr UINT kSccTextRemoveFailed = 30315;
inline constexpr UINT kSccTextStatusRefreshFailed = 30343;
inline constexpr UINT kSccTextOperationFailed = 30590;
inline constexpr UINT kSccTextOperationCanceled = 30591;
inline constexpr UINT kSccTextOperationCompleted = 30602;
inline constexpr UINT kSccTextAdded = 30603;
inline constexpr UINT kSccTextExporting = 30616;
inline constexpr UINT kSccTextAddedVersion = 30672;

// Dialog 8180 and its answers.
inline constexpr UINT kSccScopeDialog = 8180;
inline constexpr int kSccScopeMultiple = 10179;
inline constexpr int kSccScopeThisFile = 10180;
inline constexpr INT_PTR kSccScopeAllFiles = 1000;
inline constexpr INT_PTR kSccScopeTargetFile = 100;

// Modes of dialog 8180.
inline constexpr LONG kSccModeGet = 1;
inline constexpr LONG kSccModeCheckin = 2;
inline constexpr LONG kSccModeCheckout = 3;
inline constexpr LONG kSccModeUncheckout = 4;
inline constexpr LONG kSccModeRemove = 5;
inline constexpr LONG kSccModeAdd = 6;
inline constexpr LONG kSccModeRefresh = 7;

// The "Perforce SCM" provider gets the simple form of add and remove.
inline constexpr char16_t kSccPerforceProvider[] = u"Perforce SCM";

// Log lines of the source-management log: level 1; mode 0 opens a run, 1 a line of it, 2 closes it.
void SccLog(HINSTANCE instance, LONG mode, UINT id, LPCWSTR first = nullptr, LPCWSTR second = nullptr);

// What a command gives the frame.
struct SccCommandRules {
  LONG scopeMode;
  LONG commandCode;
  // The command's test on a single target's status (multiple: the client allows several check outs);
  // true asks the target scope question.
  bool (*targetTest)(LONG status, LONG multiple);
};

// One run of a command. The destructor does the end of every run that started (cursor, IDE refresh, status
// text 150) and releases what the run holds.
class SccRun {
 public:
  explicit SccRun(CPL_View* view);
  ~SccRun();
  SccRun(const SccRun&) = delete;
  SccRun& operator=(const SccRun&) = delete;

  // The guard, the host object and the selection, the target probe, the target scope dialog, the command
  // dialog and the count of the item set. False: the command ends here without a word.
  bool Begin(const SccCommandRules& rules);
  // The host object's operations and client; false when either is missing.
  bool FetchClient();
  // The client's provider is "Perforce SCM".
  bool IsPerforce() const;
  // The start text on the status line and as the log's first line; the wait cursor.
  void Start(UINT text);
  // After the command: the target of the selection read again and the browsers refreshed.
  void Refresh(LPARAM argument = 0);

  CPL_View* view;
  InterfacePtr<IUnknown> host;
  InterfacePtr<IEnumObjects> items;  // the item set of the run
  std::u16string comment;
  void* options = nullptr;
  LONG count = 0;
  bool targetFileOnly = false;  // the scope dialog chose "this one target file only"
  InterfacePtr<IQX_SourceControlOperations> operations;
  InterfacePtr<IQX_SourceControl> client;
  ShrPool* pool = nullptr;  // the painter's pool: strings and records
  ShrList* records = nullptr;    // SccFileRecords, freed with PL_UtilFreeRecordList
  ShrList* libraries = nullptr;  // library paths, freed with PL_UtilFreeBlockList

 private:
  bool m_started = false;
  HCURSOR m_cursor = nullptr;
};

// The most files the host's client hands its provider at once ("sccmaxarraysize"); 25 when it cannot say.
LONG SccChunkSize(IUnknown* host);
// The connection record of the host's client (the second word of its state pair); null without one.
SMS_Connection* GetSourceControlStatusObject(IUnknown* host);
// The "path" of the item's URL; empty when it has none.
std::u16string GetItemPath(IUnknown* item);
// Frees the pool strings of an array and the array.
void FreeSccPaths(ShrPool* pool, LPWSTR* paths, LONG count);

}  // namespace qxlib

// Dialog 8180; the mode is the creation parameter.
INT_PTR CALLBACK SccScopeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
