// entry_scc_checks.h - a library entry in front of the workspace's source-control provider: whether it may be
// overwritten, comparing its file with the archive, the provider's advanced options and its owner window.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/source_control_client.h"

// Answers of PL_IsEntryCheckedOut.
inline constexpr LONG kEntryNotCheckedOut = -22;
inline constexpr LONG kEntryCheckedOutByOther = -20;

// The out result: kEntryNotCheckedOut, kEntryCheckedOutByOther, else 0. Without a warning flag (or one holding
// 0) the kind is a painter kind code and nobody is asked; a flag holding -1 takes an IDE object-type code and
// asks nothing either; any other nonzero flag asks the user, and becomes 0 when the user declines.
QX_ENTRY_EXPORT void PL_IsEntryCheckedOut(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR entryName,
                                          LONG kindCode, LONG* result, LONG* warning);
// The provider's answer to comparing the file with its archive; -1 when the provider is not connected, 0 when
// there is none.
QX_ENTRY_EXPORT LONG PL_EntrySccDiff(IUnknown* ideObject, HWND owner, LPCWSTR filePath, LONG options);
QX_ENTRY_EXPORT void PL_SccShowAdvancedOptions(IUnknown* ideObject);
QX_ENTRY_EXPORT void PL_SccSetOwnerWindow(IUnknown* ideObject, HWND window);

// The SCC client's provider calls; weak, so that the module links without the client. Callers check them.
extern "C" __attribute__((weak)) LONG SMS_Diff(void* provider, LPCWSTR filePath, LONG reserved, LONG options);
// The client writes the provider's options pointer into `options`: the slot must be pointer-sized.
extern "C" __attribute__((weak)) LONG SMS_ShowAdvancedOptions(void* provider, LONG command, void** options);
extern "C" __attribute__((weak)) void SMS_NoOp(void* provider);

namespace qxlib {

// The SCC client of what the object leads to and its connection record, held while this lives; empty when
// either cannot be had.
struct SccProviderAccess {
  InterfacePtr<IQX_SourceControl> client;
  QX_SccConnection* connection = nullptr;

  explicit SccProviderAccess(IUnknown* object);
  bool Connected() const { return connection && connection->connected == 1; }
  QX_SccProviderRecord* Provider() const {
    return connection ? static_cast<QX_SccProviderRecord*>(connection->provider) : nullptr;
  }
};

// The export suffix of a painter kind code ("srw" for a code it does not know) and of an IDE object-type code
// (null for a code it does not know).
LPCWSTR SourceSuffixOfPainterKind(LONG kindCode);
LPCWSTR SourceSuffixOfIdeKind(LONG objectType);

}  // namespace qxlib
