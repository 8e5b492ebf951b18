// One frame of the running clock with the glass, a second after the last (from 10:10:00 on, one
// second more each frame), at 100 % and at 200 % (the argument: dpi), three ways, in one run:
//   ClockFrame    our frame as the clock composes it each second: the copies restored and
//                 recomposed where the last frame's hands were and this frame's are
//   CairoFrame    cairo drawing the same frame into an image of the same size, face and glass
//                 drawn at that scale
//   MemoryPasses  the bare passes over the pixels that a frame written plainly cannot avoid: the
//                 two layer copies, the alpha pass and the copy into the bitmap
// and the ratios between them at each scale. Also counts heap allocations per frame once the
// first is done.
//
//   build/native/bench/frame_bench [benchmark options]     (5 repetitions and their median unless told)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/dial/ClockArtwork.h"
#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "bench/CairoFrame.h"
#include "tests/support/AllocationCounter.h"
#include "tools/common/BitmapRgba.h"

namespace {

// The frame's time, a second on each frame.
TTimeOfDay Second(int64_t frame) { return {10, 10 + int(frame / 60 % 50), int(frame % 60), 0}; }

void ClockFrame(benchmark::State& state) {
  TOffscreenClock clock(Form1Stream(), int(state.range(0)));
  clock.SetGlass(true);
  clock.SetTextColor(TColor::Bgr(0x101070));
  int64_t frame = 0;
  clock.SetTime(Second(frame++));
  clock.Render();
  const uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    clock.SetTime(Second(frame++));
    clock.Render();
    benchmark::DoNotOptimize(clock.Frame().Dib()->Bits());
  }
  state.counters["allocs/frame"] = double(HeapAllocationCount() - before) / double(state.iterations());
}

void CairoFrame(benchmark::State& state) {
  const int dpi = int(state.range(0));
  TBitmap32 face, glass;
  DrawClockFace(face, dpi);
  DrawClockGlass(glass, dpi);
  TCairoFrame frame(RgbaImage(face), RgbaImage(glass), dpi / 96.0);
  int64_t n = 0;
  for (auto _ : state) {
    const TTimeOfDay time = Second(n++);
    frame.Draw(time.Hour, time.Minute, time.Second);
  }
}

void MemoryPasses(benchmark::State& state) {
  const int side = ScaledPixels(196, int(state.range(0)));
  const size_t pixels = size_t(side) * size_t(side);
  std::vector<uint32_t> skin(pixels, 0x80402010), mask(pixels, 0xFF808080), skinCopy(pixels), maskCopy(pixels),
      dib(pixels);
  for (auto _ : state) {
    std::memcpy(skinCopy.data(), skin.data(), pixels * 4);
    std::memcpy(maskCopy.data(), mask.data(), pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      const uint32_t m = maskCopy[i];
      const uint32_t a = (((m >> 16) & 0xFF) * 61 + ((m >> 8) & 0xFF) * 174 + (m & 0xFF) * 21) >> 8;
      skinCopy[i] = (skinCopy[i] & 0x00FFFFFF) | a << 24;
    }
    std::memcpy(dib.data(), skinCopy.data(), pixels * 4);
    benchmark::DoNotOptimize(dib.data());
  }
}

BENCHMARK(ClockFrame)->Arg(96)->Arg(192);
BENCHMARK(CairoFrame)->Arg(96)->Arg(192);
BENCHMARK(MemoryPasses)->Arg(96)->Arg(192);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of repeated runs where there are repetitions, else the single run; by name and
  // argument ("ClockFrame/192").
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) FNanoseconds[name] = run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        FNanoseconds[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    auto time = [this](const std::string& name) {
      auto it = FNanoseconds.find(name);
      return it == FNanoseconds.end() ? 0.0 : it->second;
    };
    for (const char* dpi : {"96", "192"}) {
      const double ours = time(std::string("ClockFrame/") + dpi), cairo = time(std::string("CairoFrame/") + dpi),
                   passes = time(std::string("MemoryPasses/") + dpi);
      if (ours <= 0 || cairo <= 0 || passes <= 0) continue;
      std::printf("\nAt %s dpi (%s %%):\n", dpi, dpi[0] == '9' ? "100" : "200");
      std::printf("  ClockFrame / CairoFrame   = %.2f  (aim: at most 0.35)\n", ours / cairo);
      std::printf("  ClockFrame / MemoryPasses = %.2f\n", ours / passes);
      std::printf("  MemoryPasses / CairoFrame = %.2f\n", passes / cairo);
    }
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
