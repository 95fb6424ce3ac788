// message_recorder.h - a window class that records every message it receives, for tests of message order.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace recorder {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Lets a test answer a message itself: return true and set *result.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

inline constexpr const char16_t* kClass = u"RecorderWindow";

// Readable names of messages, so that a failed comparison shows what arrived.
std::string NameOf(UINT message);

// Records messages of the recorder class and of dialogs that use RecordingDialogProc.
class Recorder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The names of the messages a window got, in order, leaving out those in skip.
  std::vector<std::string> Names(HWND window, const std::vector<UINT>& skip = DefaultSkip()) const;
  // Every message, as "name@tag" with the tag given to the window.
  std::vector<std::string> NamesTagged(const std::vector<UINT>& only) const;
  void Tag(HWND window, std::string tag);
  void Clear();
  const std::vector<Received>& Log() const;
  void SetHook(Hook hook);
  HWND Create(DWORD style, HWND parent = nullptr, int id = 0, const char16_t* text = u"", DWORD exStyle = 0);
  // Pumps every message that is waiting, without blocking.
  static void Pump();

  static const std::vector<UINT>& DefaultSkip();
};

}  // namespace recorder
