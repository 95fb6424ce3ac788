// growth_reporter.h - prints the runs as usual, then how much longer each browser benchmark took on 20,000
// rows than on 5,000: n log n growth gives about 4.6, the most allowed is 5, n squared gives 16. The work is
// all on one thread, so its CPU time is compared: a machine busy with other work stretches the real time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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
      m_times[group][size] = run.GetAdjustedCPUTime();
    }
  }

  // Nonzero when some benchmark grew more than allowed.
  int PrintGrowth() const {
    int exceeded = 0;
    for (const auto& [group, bySize] : m_times) {
      auto small = bySize.find("5000");
      auto large = bySize.find("20000");
      if (small == bySize.end() || large == bySize.end() || small->second <= 0) continue;
      double ratio = large->second / small->second;
      bool tooMuch = ratio > kMostGrowth;
      exceeded += tooMuch ? 1 : 0;
      std::printf("%s: 20000 / 5000 = %.2f (at most %.0f)%s\n", group.c_str(), ratio, kMostGrowth,
                  tooMuch ? "  TOO MUCH" : "");
    }
    return exceeded;
  }

 private:
  std::map<std::string, std::map<std::string, double>> m_times;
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
