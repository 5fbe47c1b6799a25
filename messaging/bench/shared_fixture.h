// The fixture a benchmark program of windows shares between its benchmarks: made on first use and destroyed
// before main returns, while the thread's window queue still exists.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

namespace murmelo::bench {

template <class Fixture>
std::unique_ptr<Fixture>& FixtureSlot() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}

template <class Fixture>
Fixture& SharedFixture() {
  std::unique_ptr<Fixture>& fixture = FixtureSlot<Fixture>();
  if (!fixture) fixture = std::make_unique<Fixture>();
  return *fixture;
}

// The program's main: runs the benchmarks the command line names, then destroys the fixture.
template <class Fixture>
int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FixtureSlot<Fixture>().reset();
  return 0;
}

}  // namespace murmelo::bench
