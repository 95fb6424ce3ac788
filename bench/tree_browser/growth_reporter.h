// growth_reporter.h - prints the runs as usual, then how much more work each browser benchmark did on 20,000
// rows than on 5,000: n log n growth gives about 4.6, the most allowed is 5, n squared gives 16. The work is
// counted in instructions where the machine counts them (bench::CountedTiming): time on 20,000 rows also
// measures how much of them the caches hold. Elsewhere the CPU time of the one thread the work runs on is
// compared (a machine busy with other work stretches the real time), and the line says so.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "instruction_counter.h"
#include "ratio_reporter.h"

namespace browserbench {

inline constexpr double kMostGrowth = 5.0;
// Each size runs this many times, interleaved with the others, and the medians are compared: a vCPU that slows
// down for a while then moves no figure.
inline constexpr int kRepetitions = 5;

class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With repetitions, the median speaks for the runs: one repetition slowed by the machine moves the mean.
      bool aggregate = run.run_type == Run::RT_Aggregate;
      if (run.iterations == 0 || run.error_occurred || (aggregate && run.aggregate_name != "median")) continue;
      // "Name/5000" or "Name/rows:5000/column:2": the size is the first number after the name.
      std::string name = run.run_name.str();
      size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::string rest = name.substr(slash + 1);
      size_t digits = rest.find_first_of("0123456789");
      if (digits == std::string::npos) continue;
      size_t end = rest.find('/', digits);
      std::string size = rest.substr(digits, end == std::string::npos ? std::string::npos : end - digits);
      std::string group = name.substr(0, slash) + (end == std::string::npos ? "" : rest.substr(end));
      auto instructions = run.counters.find(bench::kInstructions);
      Measure& measure = m_measures[group][size];
      measure.counted = instructions != run.counters.end() && instructions->second.value > 0;
      measure.cpuTime = run.GetAdjustedCPUTime();
      measure.value = measure.counted ? instructions->second.value : 0;
    }
  }

  // Nonzero when some benchmark grew more than allowed.
  int PrintGrowth() const {
    int exceeded = 0;
    for (const auto& [group, bySize] : m_measures) {
      auto small = bySize.find("5000");
      auto large = bySize.find("20000");
      if (small == bySize.end() || large == bySize.end()) continue;
      // Instructions only when both sizes were counted: a ratio of a count to a time means nothing.
      const bool counted = small->second.counted && large->second.counted;
      const double from = counted ? small->second.value : small->second.cpuTime;
      const double to = counted ? large->second.value : large->second.cpuTime;
      if (from <= 0) continue;
      double ratio = to / from;
      bool tooMuch = ratio > kMostGrowth;
      exceeded += tooMuch ? 1 : 0;
      std::printf("%s: 20000 / 5000 = %.2f in %s (at most %.0f)%s\n", group.c_str(), ratio,
                  counted ? "instructions" : "CPU time", kMostGrowth, tooMuch ? "  TOO MUCH" : "");
    }
    return exceeded;
  }

 private:
  struct Measure {
    double value = 0;  // instructions per iteration, when counted
    double cpuTime = 0;
    bool counted = false;
  };
  std::map<std::string, std::map<std::string, Measure>> m_measures;
};

// The main of a browser benchmark: runs what the command line selects, repetitions interleaved, and prints the
// growth.
inline int RunWithGrowth(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int exceeded = reporter.PrintGrowth();
  benchmark::Shutdown();
  return exceeded ? 1 : 0;
}

}  // namespace browserbench
