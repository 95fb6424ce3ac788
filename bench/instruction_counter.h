// instruction_counter.h - the user-space instructions a thread runs, from the processor's own counter: a
// growth bound judged on them measures the code, not how much of a large list the machine's caches hold.
// Machines that give no such counter (many virtual ones) make Available() false; there a run under
// "valgrind --tool=callgrind" counts them instead (CallgrindCount), and otherwise callers fall back to time.
#pragma once

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

inline constexpr char kInstructions[] = "instructions";

// The counter of the calling thread, opened on first use and kept for the thread's life.
class InstructionCounter {
 public:
  static InstructionCounter& OfThisThread() {
    thread_local InstructionCounter counter;
    return counter;
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  ~InstructionCounter() {
    if (m_fd >= 0) close(m_fd);
  }

  bool Available() const { return m_fd >= 0; }

  // The instructions counted so far; scaled when the kernel shared the counter with other events.
  uint64_t Read() const {
    struct {
      uint64_t value, enabled, running;
    } reading{};
    if (m_fd < 0 || read(m_fd, &reading, sizeof(reading)) != static_cast<ssize_t>(sizeof(reading))) return 0;
    if (reading.running == 0) return 0;
    if (reading.running == reading.enabled) return reading.value;
    return static_cast<uint64_t>(static_cast<double>(reading.value) * static_cast<double>(reading.enabled) /
                                 static_cast<double>(reading.running));
  }

 private:
  InstructionCounter() {
    perf_event_attr attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.type = PERF_TYPE_HARDWARE;
    attributes.size = sizeof(attributes);
    attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
    attributes.exclude_kernel = 1;  // what the code runs, not the system calls' work; also needs no privilege
    attributes.exclude_hv = 1;
    attributes.read_format = PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
    // pid 0, cpu -1: this thread, on whichever processor it runs.
    m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
  }

  int m_fd = -1;
};

// The instructions callgrind counted since the last Take, read from the dump it writes on request: callgrind
// counts every instruction alike whatever the machine, so growth lines compare the same figures on any host.
// Needs callgrind's default dump files (callgrind.out.<pid>.<n> in the working folder); each is removed once read.
class CallgrindCount {
 public:
  static bool Running() { return RUNNING_ON_VALGRIND != 0; }
  static void Restart() { CALLGRIND_ZERO_STATS; }
  // Collection is one switch for the whole program: a pause and its resume each flip it.
  static void Flip() { CALLGRIND_TOGGLE_COLLECT; }
  // 0 when not under callgrind (another valgrind tool ignores the request and writes nothing).
  static uint64_t Take() {
    static std::atomic<int> dumps{0};
    CALLGRIND_DUMP_STATS;
    const std::string file = "callgrind.out." + std::to_string(getpid()) + "." + std::to_string(++dumps);
    uint64_t total = 0;
    {
      std::ifstream in(file);
      std::string line;
      // "totals" is what the dump holds: the costs since the zeroing, of every thread, while collecting.
      // "summary" also keeps what threads that ended before the zeroing ran.
      while (std::getline(in, line))
        if (line.rfind("totals: ", 0) == 0) total = std::strtoull(line.c_str() + 8, nullptr, 10);
    }
    std::remove(file.c_str());
    if (total == 0) {
      --dumps;  // nothing was written under this number
      static std::atomic<bool> told{false};
      if (!told.exchange(true))
        std::fprintf(stderr, "no callgrind dump %s: growth lines compare time\n", file.c_str());
    }
    return total;
  }
};

// Counts a benchmark's instructions while its timing runs: made just before the benchmark's loop, paused and
// resumed in place of the state's own PauseTiming and ResumeTiming. Gives the state an "instructions" counter
// per iteration when the machine counts them, nothing otherwise. The processor's counter sees only the calling
// thread: a benchmark whose timed work runs on worker threads passes Threads::kAll, and is then counted only
// under callgrind, which counts every thread, and compared on time elsewhere.
enum class Threads { kThis, kAll };

class CountedTiming {
 public:
  explicit CountedTiming(benchmark::State& state, Threads threads = Threads::kThis)
      : m_state(state),
        m_counter(threads == Threads::kThis && InstructionCounter::OfThisThread().Available()
                      ? &InstructionCounter::OfThisThread()
                      : nullptr),
        m_callgrind(!m_counter && CallgrindCount::Running()),
        m_from(Read()) {
    if (m_callgrind) CallgrindCount::Restart();
  }
  CountedTiming(const CountedTiming&) = delete;
  CountedTiming& operator=(const CountedTiming&) = delete;
  ~CountedTiming() {
    if (m_callgrind) {
      if (!m_running) CallgrindCount::Flip();
      m_total = CallgrindCount::Take();
    } else if (m_running) {
      m_total += Read() - m_from;
    }
    if ((m_counter || m_total > 0) && m_state.iterations() > 0)
      m_state.counters[kInstructions] =
          benchmark::Counter(static_cast<double>(m_total), benchmark::Counter::kAvgIterations);
  }

  void PauseTiming() {
    if (m_callgrind)
      CallgrindCount::Flip();
    else
      m_total += Read() - m_from;
    m_running = false;
    m_state.PauseTiming();
  }
  void ResumeTiming() {
    m_state.ResumeTiming();
    m_running = true;
    if (m_callgrind)
      CallgrindCount::Flip();
    else
      m_from = Read();
  }

 private:
  uint64_t Read() const { return m_counter ? m_counter->Read() : 0; }

  benchmark::State& m_state;
  const InstructionCounter* m_counter;  // null when this thread's counter would not see the work, or is missing
  const bool m_callgrind;
  uint64_t m_from;
  uint64_t m_total = 0;
  bool m_running = true;
};

}  // namespace bench
