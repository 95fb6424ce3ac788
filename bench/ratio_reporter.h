// ratio_reporter.h - prints the benchmark runs as usual, then each ratio of one run's time to another's
// (the library's against its baseline) with the target it must meet. A ratio of one benchmark to itself at
// a smaller size is a growth bound: it compares instructions when both runs counted them (CountedTiming),
// since time on a large list also measures the machine's caches; a ratio to another benchmark compares time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "instruction_counter.h"

namespace bench {

struct Ratio {
  std::string measured;  // run names
  std::string baseline;
  double target = 0;  // the highest ratio allowed; 0 when none
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With repetitions, the median speaks for the runs: one repetition slowed by the machine moves the mean.
      bool aggregate = run.run_type == Run::RT_Aggregate;
      if (run.iterations == 0 || run.error_occurred || (aggregate && run.aggregate_name != "median")) continue;
      m_times[run.run_name.str()] = run.GetAdjustedRealTime();
      auto instructions = run.counters.find(kInstructions);
      if (instructions != run.counters.end() && instructions->second.value > 0)
        m_instructions[run.run_name.str()] = instructions->second.value;
    }
  }

  double Time(const std::string& name) const {
    auto found = m_times.find(name);
    return found == m_times.end() ? 0 : found->second;
  }

  // Prints every ratio; false when one misses its target.
  bool PrintRatios() const {
    bool met = true;
    for (const Ratio& ratio : m_ratios) {
      const bool growth = BenchmarkOf(ratio.measured) == BenchmarkOf(ratio.baseline);
      const bool counted = growth && Instructions(ratio.measured) > 0 && Instructions(ratio.baseline) > 0;
      double measured = counted ? Instructions(ratio.measured) : Time(ratio.measured);
      double baseline = counted ? Instructions(ratio.baseline) : Time(ratio.baseline);
      if (measured <= 0 || baseline <= 0) continue;
      double value = measured / baseline;
      std::printf("%s / %s = %.2f", ratio.measured.c_str(), ratio.baseline.c_str(), value);
      if (growth) std::printf(" in %s", counted ? "instructions" : "time");
      if (ratio.target > 0) {
        std::printf(" (target %.2f: %s)", ratio.target, value <= ratio.target ? "met" : "MISSED");
        met = met && value <= ratio.target;
      }
      std::printf("\n");
    }
    return met;
  }

 private:
  // The run's name without its numeric arguments and iteration count: two runs of one benchmark at different
  // sizes share it, even when each size runs its own count of iterations, while "List/library/0" and
  // "List/sqlite/0" stay two benchmarks.
  static std::string BenchmarkOf(const std::string& run) {
    static const std::string kIterations = "iterations:";
    std::string name;
    size_t from = 0;
    while (from <= run.size()) {
      size_t end = run.find('/', from);
      if (end == std::string::npos) end = run.size();
      const std::string part = run.substr(from, end - from);
      if (part.rfind(kIterations, 0) == 0)
        name += kIterations + "/";
      else if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
        name += part + "/";
      from = end + 1;
    }
    return name;
  }
  double Instructions(const std::string& name) const {
    auto found = m_instructions.find(name);
    return found == m_instructions.end() ? 0 : found->second;
  }

  std::vector<Ratio> m_ratios;
  std::map<std::string, double> m_times;
  std::map<std::string, double> m_instructions;  // per iteration, of the runs that counted them
};

// Initializes the benchmark library with every run's repetitions in random order: a shared vCPU that changes
// speed while the program runs then slows both sizes alike, not only the larger ones that would run last. A
// flag on the command line still decides. False when an argument is not understood.
inline bool InitializeInterleaved(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

}  // namespace bench
