// fake_vm_log.h - what the stand-in listing functions record, read by the tests through FakeVm_Log.
#pragma once

#include <windows.h>

struct FakeVmLog {
  int opens;
  int lists;
  int closes;
  void* heap;
  char openedPath[600];
  LONG mode;
  LONG reserved;
  void* listedLibrary;
  char pattern[600];
  void* callback;          // what the listing was given as its per-entry callback
  void* collector;         // the module's own LMI_GetLibEntryListInfo
  void* entryList;
  void* closedLibrary;
};

#define FAKE_VM_API extern "C" __attribute__((visibility("default")))

// The stand-in's record of its calls.
FAKE_VM_API FakeVmLog* FakeVm_Log();
