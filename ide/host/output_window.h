// output_window.h - the IDE's output windows: named windows with tabs of lines.
#pragma once

#include <ide_services.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com_object.h"

namespace qxhost {

struct OutputTab {
  std::u16string name;
  std::vector<std::u16string> lines;
  // Where each line leads (empty: nowhere); as many as lines.
  std::vector<std::u16string> locators;
  bool resultList = false;  // opened with a header: kept when its output ends
};

struct OutputWindowState {
  std::vector<OutputTab> tabs;
  size_t current = 0;     // index into tabs
  std::u16string added;   // the tab that AddTab made, until it is closed
  LONG stop = 0;          // the user's Stop, cleared when the next output starts
};

// What every output window of one host shares: the tabs by window, and whether lines are also printed.
struct OutputStore {
  std::mutex lock;
  std::map<std::u16string, OutputWindowState> windows;
  bool echo = false;
};

class OutputService final : public ComObject<IQX_OutputService> {
 public:
  explicit OutputService(std::shared_ptr<OutputStore> store) : m_store(std::move(store)) {}
  HRESULT GetWindow(LPCWSTR name, LONG reserved, IQX_OutputWindow** out) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::shared_ptr<OutputStore> m_store;
};

}  // namespace qxhost
