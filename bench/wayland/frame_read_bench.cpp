// The Wayland capture's read of a block out of a monitor's mapped frame, beside
// its reference measured in the same run: a bare row-by-row copy of the same
// block out of the same frame (what no reader can beat). Run by bench/run.sh or
// alone: bench_wayland_frame_read --benchmark_repetitions=5

#include "platform/qt/wayland/FrameMapping.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace platform::qt::wayland;

namespace {

constexpr int kMonitorWidth = 1920;
constexpr int kMonitorHeight = 1080;
constexpr platform::Rect kBlock{600, 400, 650, 550}; // the buffer of a large main window

struct Frame {
    std::vector<std::byte> bytes;
    FrameView view;
    Frame(int num, int den, const char* format) {
        const int w = kMonitorWidth * num / den;
        const int h = kMonitorHeight * num / den;
        const ByteLayout layout = *layoutOf(format);
        const std::ptrdiff_t stride = std::ptrdiff_t(w) * layout.bytes;
        bytes.resize(std::size_t(stride * h));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::byte(i * 7u);
        view = {bytes.data(), w, h, stride, layout};
    }
};

void BareCopy(benchmark::State& state) {
    const Frame f(1, 1, "BGRx");
    platform::Bitmap out(kBlock.width, kBlock.height, 0);
    for (auto _ : state) {
        for (int y = 0; y < kBlock.height; ++y)
            std::memcpy(out.view().row(y),
                        f.view.data + std::ptrdiff_t(kBlock.y + y) * f.view.stride + kBlock.x * 4,
                        std::size_t(kBlock.width) * 4);
        benchmark::DoNotOptimize(out.view().bits);
    }
}

void ReadBlock(benchmark::State& state, int num, int den, const char* format) {
    const Frame f(num, den, format);
    const MonitorFrame monitor{{0, 0, kMonitorWidth, kMonitorHeight}, f.view};
    platform::Bitmap out(kBlock.width, kBlock.height, 0);
    for (auto _ : state) {
        readBlock({&monitor, 1}, kBlock, out.view());
        benchmark::DoNotOptimize(out.view().bits);
    }
}

} // namespace

BENCHMARK(BareCopy)->Name("reference/bare_copy_BGRx");
BENCHMARK_CAPTURE(ReadBlock, scale1_BGRx, 1, 1, "BGRx")->Name("read/scale1_BGRx");
BENCHMARK_CAPTURE(ReadBlock, scale1_RGBx, 1, 1, "RGBx")->Name("read/scale1_RGBx");
BENCHMARK_CAPTURE(ReadBlock, scale1_5_BGRx, 3, 2, "BGRx")->Name("read/scale1.5_BGRx");
BENCHMARK_CAPTURE(ReadBlock, scale2_BGRx, 2, 1, "BGRx")->Name("read/scale2_BGRx");

BENCHMARK_MAIN();
