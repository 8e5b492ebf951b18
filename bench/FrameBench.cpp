// One frame of the clock at 10:10:10 with the glass, three ways, in one run:
//   ClockFrame    our frame: fresh layers, the drawing, the alpha pass, the copy into the bitmap
//   CairoFrame    cairo drawing the same frame into an image of the same size
//   MemoryPasses  the bare passes over the pixels that a frame cannot avoid when written plainly:
//                 the two layer copies, the alpha pass and the copy into the bitmap
// and the ratios between them. Also counts heap allocations per frame once the first is done.
//
//   build/native/bench/frame_bench [benchmark options]     (5 repetitions and their median unless told)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "bench/CairoFrame.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kSide = 196;
constexpr size_t kPixels = size_t(kSide) * kSide;

void ClockFrame(benchmark::State& state) {
  TOffscreenClock clock(Form1Stream());
  clock.SetTime({10, 10, 10, 0});
  clock.SetGlass(true);
  clock.SetTextColor(0x101070);
  clock.Render();
  const uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    clock.Render();
    benchmark::DoNotOptimize(clock.Frame().Dib()->Bits());
  }
  state.counters["allocs/frame"] = double(HeapAllocationCount() - before) / double(state.iterations());
}

void CairoFrame(benchmark::State& state) {
  TCairoFrame frame(ReadPng(LUMIDAL_SOURCE_DIR "/assets/face.png"), ReadPng(LUMIDAL_SOURCE_DIR "/assets/glass.png"));
  for (auto _ : state) frame.Draw(10, 10, 10);
}

void MemoryPasses(benchmark::State& state) {
  std::vector<uint32_t> skin(kPixels, 0x80402010), mask(kPixels, 0xFF808080), skinCopy(kPixels), maskCopy(kPixels),
      dib(kPixels);
  for (auto _ : state) {
    std::memcpy(skinCopy.data(), skin.data(), kPixels * 4);
    std::memcpy(maskCopy.data(), mask.data(), kPixels * 4);
    for (size_t i = 0; i < kPixels; ++i) {
      const uint32_t m = maskCopy[i];
      const uint32_t a = (((m >> 16) & 0xFF) * 61 + ((m >> 8) & 0xFF) * 174 + (m & 0xFF) * 21) >> 8;
      skinCopy[i] = (skinCopy[i] & 0x00FFFFFF) | a << 24;
    }
    std::memcpy(dib.data(), skinCopy.data(), kPixels * 4);
    benchmark::DoNotOptimize(dib.data());
  }
}

BENCHMARK(ClockFrame);
BENCHMARK(CairoFrame);
BENCHMARK(MemoryPasses);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of repeated runs where there are repetitions, else the single run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        FNanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        FNanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    auto time = [this](const char* name) {
      auto it = FNanoseconds.find(name);
      return it == FNanoseconds.end() ? 0.0 : it->second;
    };
    const double ours = time("ClockFrame"), cairo = time("CairoFrame"), passes = time("MemoryPasses");
    if (ours <= 0 || cairo <= 0 || passes <= 0) return;
    std::printf("\nClockFrame / CairoFrame   = %.2f  (aim: at most 0.50)\n", ours / cairo);
    std::printf("ClockFrame / MemoryPasses = %.2f\n", ours / passes);
    std::printf("MemoryPasses / CairoFrame = %.2f\n", passes / cairo);
  }

 private:
  std::map<std::string, double> FNanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Repeated runs and their median by default: a shared machine's timings wander.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strstr(a, "repetitions"); })) {
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data()});
  }
  argc = int(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
