// worker.cc - a second process on the test's server: it opens the project as a user and runs provider
// calls from its command line, printing each result.
//   sccprovider_worker DRIVE_FOLDER USER checkout-at UNIX_MS FILE   check FILE out at that moment
//   sccprovider_worker DRIVE_FOLDER USER churn FILE                  check FILE in and add files until killed
#include <scc_api.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Returns null when either step fails. There is no parent window and no password, so it works only
// for a user who can log in without one.
LPVOID Open(const std::string& user) {
  LPVOID context = nullptr;
  char name[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  if (SccInitialize(&context, nullptr, "worker", name, &caps, label, &a, &b) != SCC_OK) return nullptr;
  std::string userText = user, project = "proj", aux = "T:\\server", local = "T:\\" + user;
  // The provider takes these as writable buffers of fixed size, so the strings are padded with
  // nulls to full length.
  userText.resize(66);
  project.resize(261);
  aux.resize(261);
  LONG opened = SccOpenProject(context, nullptr, userText.data(), project.data(), local.c_str(), aux.data(),
                               nullptr, nullptr, 0);
  return opened == SCC_OK ? context : nullptr;
}

void Write(const std::string& host, const std::string& bytes) {
  std::u16string windows = platform::FromHostPath(host);
  // Clears the read-only attribute that would stop the stream from opening an existing file. For a
  // file not there yet this fails without harm, and the stream creates it.
  SetFileAttributesW(windows.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

// Exit codes tell the steps apart: 2 for bad arguments, 3 for the opening, then 4, 5 and 6 for
// churn's check-out, check-in and add.
int main(int argc, char** argv) {
  if (argc < 5) return 2;
  std::string folder = argv[1], user = argv[2], command = argv[3];
  // Must precede Open, whose paths are all on T:.
  platform::MapDrive(u'T', folder);
  LPVOID context = Open(user);
  if (!context) return 3;
  if (command == "checkout-at" && argc == 6) {
    auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(argv[4])));
    // The project is already open by now, so workers given the same moment compete on the
    // check-out alone.
    std::this_thread::sleep_until(at);
    std::string path = "T:\\" + user + "\\" + argv[5];
    LPCSTR names[] = {path.c_str()};
    // The result goes to the output only; the exit code is 0 even when the check-out is refused.
    std::printf("%d\n", static_cast<int>(SccCheckout(context, nullptr, 1, names, nullptr, 0, nullptr)));
  } else if (command == "churn") {
    // The same file under two names: path for the provider, host for writing it directly.
    std::string file = argv[4], path = "T:\\" + user + "\\" + file, host = folder + "/" + user + "/" + file;
    LPCSTR names[] = {path.c_str()};
    // Ends only by a failed call or a kill, so the closing calls at the end serve checkout-at
    // alone.
    for (int round = 1;; ++round) {
      if (SccCheckout(context, nullptr, 1, names, nullptr, 0, nullptr) != SCC_OK) return 4;
      Write(host, "round " + std::to_string(round) + "\n");
      if (SccCheckin(context, nullptr, 1, names, ("round " + std::to_string(round)).c_str(), 0, nullptr) != SCC_OK)
        return 5;
      // The round number gives a new name each time: added1.srw, then added2.srw.
      std::string added = "T:\\" + user + "\\added" + std::to_string(round) + ".srw";
      Write(folder + "/" + user + "/added" + std::to_string(round) + ".srw", "added " + std::to_string(round) + "\n");
      LPCSTR addNames[] = {added.c_str()};
      LONG flags[] = {0};
      if (SccAdd(context, nullptr, 1, addNames, "added", flags, nullptr) != SCC_OK) return 6;
      std::printf("%d\n", round);
      // Without the flush, a kill could lose buffered lines. Each number printed stands for a
      // round whose three calls all succeeded.
      std::fflush(stdout);
    }
  } else {
    return 2;
  }
  SccCloseProject(context);
  SccUninitialize(context);
  return 0;
}
