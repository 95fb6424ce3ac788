// list_bench_support.h - what the benchmarks of the list browser share: a folder of their own on drive B:
// for the run, and a host with a list browser in a window.
#pragma once

#include <qxhost/host.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/list/list_browser.h"

namespace bench {

// A folder named after the benchmark and the process, in ORVANTA_BENCH_DIR (default: the temporary folder),
// mapped as drive B: for the run; made on first use.
inline std::filesystem::path BenchFolder(const std::string& name) {
  static const std::filesystem::path folder = [&name] {
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    std::filesystem::path path = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                                 (name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    platform::MapDrive(u'B', path.string());
    return path;
  }();
  return folder;
}

// A host, a window and a list browser.
class ListFixture {
 public:
  ListFixture() {
    qxhost::HostOptions options;
    options.frameWindow = false;
    m_host = qxhost::IdeHost::Create(options);
    m_parent = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
    void* out = nullptr;
    PL_CreateListBrowser(m_host->Services(), IID_IUB_Browser, m_parent, 1, &out);
    m_browser = static_cast<CUB_ListBrowser*>(static_cast<IUB_Browser*>(out));
  }
  ~ListFixture() {
    HWND window = m_browser->Window();
    m_browser->Close();
    DestroyWindow(window);
    DestroyWindow(m_parent);
  }
  ListFixture(const ListFixture&) = delete;
  ListFixture& operator=(const ListFixture&) = delete;
  IQX_ServiceContainer* Services() { return m_host->Services(); }
  CUB_ListBrowser* Browser() { return m_browser; }
  int Rows() { return static_cast<int>(SendMessageW(m_browser->GetControlWindow(), LVM_GETITEMCOUNT, 0, 0)); }

 private:
  std::unique_ptr<qxhost::IdeHost> m_host;
  HWND m_parent = nullptr;
  CUB_ListBrowser* m_browser = nullptr;
};

}  // namespace bench
