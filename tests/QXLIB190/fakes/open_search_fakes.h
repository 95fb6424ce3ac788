// open_search_fakes.h - the library search that the object dialogs' "Browse..." runs: answers what the test
// sets and remembers how it was asked.
#pragma once

#include <windows.h>

#include <string>

#include "entrydialogs/entrylists/entry_dialog_record.h"

namespace fakes {

struct OpenSearchFake {
  LONG outcome = 1;  // 0: the user chose name and library
  std::u16string name, library;
  int runs = 0;
  HWND owner = nullptr;
  std::u16string askedSuffix;  // the entry suffix of the dialog that asked
};

// Reset by each test that uses it.
OpenSearchFake& OpenSearch();

}  // namespace fakes
