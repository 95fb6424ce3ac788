// scc_fakes.h - an SCC client that records the status requests of the item utilities, and a status view.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/item_utilities.h"

namespace fakes {

struct RefreshCall {
  std::u16string path;
  std::u16string libraryPath;  // "<null>" when no array was given
  std::u16string objectName;
  LONG mode = 0;
  LONG flag = 0;
  bool operator==(const RefreshCall&) const = default;
};
void PrintTo(const RefreshCall& call, std::ostream* os);

struct SccFakes {
  bool workspaceHasClient = false;  // whether QX_GetSourceControl finds one
  std::vector<RefreshCall> refreshes;
  HRESULT refreshResult = S_OK;
  LONG status = 0x1001;
  std::u16string versionText = u"1.4";
  std::vector<std::u16string> cachedPaths;
  std::vector<std::u16string> statusViewPaths;
  LONG connected = 1;             // the connection record's first word
  bool hasConnection = true;      // whether GetConnection gives a record
  DWORD providerFeatures = 0;     // the provider record's feature word
  LONG isConnected = 1;           // what IsConnected answers
  LONG multipleCheckout = 0;      // what the multiple-checkout flag answers
  LONG pending = 0;               // what the pending flag answers
  std::vector<LONG> queueRequests;  // QueueControl calls, in order
  LONG queryInfoEx = 0;             // what the extended-query probe answers
  LONG cachedStatus = 0x1;          // what GetStatus answers for every path
  std::vector<std::u16string> statusPaths;  // GetStatus calls, in order
  struct StatusUpdate {
    std::u16string path;
    LONG status = 0;
    std::u16string version;  // "<null>" when none was given
    bool operator==(const StatusUpdate&) const = default;
  };
  std::vector<StatusUpdate> statusUpdates;  // SetRefreshStatus calls, in order
  BYTE providerState = 0;  // the provider record's state byte
  // The provider's last report; a null text when the string is empty.
  std::u16string reportTitle;
  std::u16string reportLabel;
  std::u16string reportFile;
  // The menu rules: the status RefreshStatusList answers for a file, by its path; others get status.
  std::map<std::u16string, LONG> fileStatus;
};

SccFakes& Scc();
void ResetSccFakes();

// A client with or without the operations interface.
InterfacePtr<IUnknown> NewSccClient(bool withOperations);
InterfacePtr<IPL_StatusView> NewStatusView();

}  // namespace fakes
