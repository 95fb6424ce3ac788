// Task threads and the user-interface thread share the state and the named objects.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"
#include "test_helpers.h"

using namespace SourceControlNS;
using namespace enginetest;

// Runs threads against the shared settings and named objects and checks that no mixed text is read
// and no replaced object is left undestroyed.
class ConcurrencyTest : public EngineTest {};

TEST_F(ConcurrencyTest, SettingsStayWholeWhileThreadsReadWriteAndClear) {
  InitializeEngine();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::u16string key = u"Key" + text::Format(u"%d", t);
      // One letter repeated 64 times, different for each thread, so a mixture shows.
      const std::u16string value(64, static_cast<char16_t>(u'a' + t));
      for (int i = 0; i < 3000; ++i) {
        State().SetText(key, value);
        std::u16string read = State().GetText(key);
        // Empty is allowed: the clearer may run between the write and the read.
        if (!read.empty() && read != value) ++torn;
      }
    });
  }
  std::thread clearer([&] {
    while (!stop) State().ClearSettings();
  });
  for (auto& thread : threads) thread.join();
  // Set after the writers finish, so clearing goes on throughout.
  stop = true;
  clearer.join();
  EXPECT_EQ(0, torn.load());
}

TEST_F(ConcurrencyTest, NamedObjectsCanBeLookedUpWhileOthersAreReplaced) {
  InitializeEngine();
  std::atomic<bool> stop{false};
  int destroyed = 0;
  std::thread reader([&] {
    while (!stop) Helper().GetObject(kRegInfoName);
  });
  for (int i = 0; i < 3000; ++i) Helper().SetObject(u"Scratch", new Tracked(&destroyed));
  // Each replacement destroys its predecessor, which makes 2999; this call removes the last.
  Helper().SetObject(u"Scratch", nullptr);
  stop = true;
  reader.join();
  EXPECT_EQ(3000, destroyed);
}
