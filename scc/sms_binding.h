// sms_binding.h - the binding of one SCC API provider: finding and loading it, its function table, the
// project it opens, and the few provider calls the client makes outside its ordinary operations. Every
// function takes the connection record first; the record's owner zero-fills it.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <scc_api.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/utilities/source_control_client.h"

#define QX_SCC_EXPORT extern "C" __attribute__((visibility("default")))

// Places of the provider function table, in binding order.
enum SmsFunction : int {
  kSccGetVersion, kSccInitialize, kSccUninitialize, kSccOpenProject, kSccCloseProject, kSccGet, kSccCheckout,
  kSccCheckin, kSccUncheckout, kSccAdd, kSccRemove, kSccRename, kSccDiff, kSccHistory, kSccProperties,
  kSccRunScc, kSccGetCommandOptions, kSccPopulateList, kSccQueryInfo, kSccGetEvents, kSccGetProjPath,
  kSccAddFromScc, kSccSetOption, kSccQueryInfoEx, kSccCheckoutEx, kSccCheckinEx, kSccUncheckoutEx,
  kSccSetCredentials, kSccIsMultiCheckoutEnabled, kSmsFunctionCount
};

// The connection's failures: 0x80000000 plus the id of the message that describes them.
inline constexpr HRESULT kSmsRegistryFailed = static_cast<HRESULT>(0x80001B5F);
inline constexpr HRESULT kSmsLoadFailed = static_cast<HRESULT>(0x80001B63);
inline constexpr HRESULT kSmsInitializeFailed = static_cast<HRESULT>(0x80001B67);
inline constexpr HRESULT kSmsProjectNotOpen = static_cast<HRESULT>(0x80001B83);

// Capability flags the connection record carries.
inline constexpr DWORD kSmsFeatureHistory = 0x1;
inline constexpr DWORD kSmsFeatureInitialized = 0x2;
inline constexpr DWORD kSmsFeatureQueryInfo = 0x100;
inline constexpr DWORD kSmsFeatureDiff = 0x200;
inline constexpr DWORD kSmsFeatureRunScc = 0x400;
inline constexpr DWORD kSmsFeatureAddFromScc = 0x800;
inline constexpr DWORD kSmsFeatureProperties = 0x1000;

// One file the provider listed: as it passed the add/keep flag, its status, and a pool copy of its name.
struct SMS_ListItem {
  LONG addKeep;
  LONG status;
  LPWSTR fileName;
};

// The state of one running SMS_BuildList.
struct SMS_BuildListContext {
  LONG fileCount;
  LPCWSTR* fileNames;          // the caller's, borrowed
  LONG flags;                  // SCC_PL_DIR: the names are directories
  ShrList* results;            // of SMS_ListItem, owned until handed to the caller
  LONG* nameLengths;           // one per name, owned
  ICollectionObject* suffixes;  // string objects, borrowed; null for none
};

inline constexpr LONG kSmsListDirectories = SCC_PL_DIR;

extern "C" {
LONG SMS_Connect(SMS_Connection* connection, LPCWSTR provider, LPCWSTR userId, LPCWSTR project, LPCWSTR auxProject,
                 LPCWSTR localPath, LONG openProject, LONG deleteAllowed);
LONG SMS_BindProvider(SMS_Connection* connection, LPCWSTR provider);
LONG SMS_Initialize(SMS_Connection* connection, SMS_Binding* binding, HWND owner);
LONG SMS_OpenProject(SMS_Connection* connection, SMS_ConnectionSettings* settings, HWND owner, LONG flags);
LONG SMS_CloseProject(SMS_Connection* connection, SMS_ConnectionSettings* settings, HWND window);
void SMS_Disconnect(SMS_Connection* connection);
LONG SMS_CopyConnectionStrings(SMS_Connection* connection, SMS_ConnectionSettings* settings, LPCWSTR provider,
                               LPCWSTR userId, LPCWSTR project, LPCWSTR auxProject, LPCWSTR localPath);
LONG SMS_IsProjectOpen(SMS_Connection* connection);
void SMS_ProbeCommandOptions(SMS_Binding* binding);
void SMS_ReportRegistryError(LPCWSTR key, LPCWSTR valueName);
// Weak, as the painter's callers declare them: its tests put recording ones in their place.
__attribute__((weak)) LONG SMS_HasAdvancedOptions(SMS_Connection* connection, LONG command);
__attribute__((weak)) LONG SMS_ShowAdvancedOptions(SMS_Connection* connection, LONG command, LPCMDOPTS* options);
__attribute__((weak)) LONG SMS_Diff(SMS_Connection* connection, LPCWSTR path, LONG deleteAfter, LONG mode);
__attribute__((weak)) void SMS_NoOp(void* argument);
__attribute__((weak)) LONG SMS_BuildList(SMS_Connection* connection, LONG count, LPCWSTR* names, LONG flags,
                                         ICollectionObject* suffixes, ShrList** out);
__attribute__((weak)) void SMS_FreeList(SMS_Connection* connection, ShrList* list);
void SMS_ReportFileError(SMS_Connection* connection, UINT operation);
LONG SMS_TextOut(LPCSTR text, DWORD kind);
BOOL SMS_PopulateListCallback(LPVOID connection, BOOL addKeep, LONG status, LPCSTR fileName);
}

namespace qxlib {

// The provider's function at the place, as its type; null when the provider does not export it.
template <typename Function>
Function SmsProviderFunction(const SMS_Binding* binding, SmsFunction which) {
  return binding ? reinterpret_cast<Function>(reinterpret_cast<void*>(binding->functions[which])) : nullptr;
}

// A UTF-16 text as multibyte into a buffer of the size; false (with a log line naming what) when a
// character has no equivalent in the code page or the text does not fit.
bool SmsToMultibyte(LPCWSTR text, char* buffer, size_t size, LPCWSTR what);

// The lines the provider reports for one file's properties when asked without a window (a check-out's
// holder among them); false when it cannot report them so.
bool SmsPropertyLines(SMS_Connection* connection, LPCWSTR path, std::vector<std::u16string>& lines);

// The IDE context a connection record carries.
IdeContext* SmsIdeContext(const SMS_Connection* connection);

}  // namespace qxlib
