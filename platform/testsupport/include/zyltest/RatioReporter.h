// Benchmarks measured beside a baseline in the same run: the console output as usual, and the real time of each
// benchmark kept (its run's, or with repetitions their median) so that the program can print its ratios at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zyltest {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool counted = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
      if (counted && !run.error_occurred) m_realTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  // The real time per iteration of the benchmark of that name, in its own unit; none when it did not run.
  std::optional<double> RealTime(const std::string& name) const {
    const auto found = m_realTimes.find(name);
    if (found == m_realTimes.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, double> m_realTimes;
};

// A benchmark program's main: runs the benchmarks the command line names through the reporter, then
// printRatios(reporter).
template <typename PrintRatios>
int RunBenchmarksWithRatios(int argc, char** argv, PrintRatios printRatios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zyltest
