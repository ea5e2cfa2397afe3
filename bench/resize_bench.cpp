// The main window's Form_Resize on the Qt backend's picture storage: the view's and the
// buffer's height then width set, then both wiped. "laid_out_in_place" is the storage as
// the program has it; "fresh_memory" is the same storage made anew at every size set,
// the reference it is measured against in the same run.
//
//   bench_resize --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "platform/PictureBox.h"
#include "platform/qt/ShmImage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

using platform::ImageAllocator;
using platform::ImageStorage;
using platform::PictureBox;

constexpr platform::Pixel kBack = 0xFFF0F0F0u;

// Shared memory that never takes another shape: every size set gets new memory.
class FreshMemory final : public ImageStorage {
public:
    explicit FreshMemory(std::unique_ptr<ImageStorage> image) : image_(std::move(image)) {}
    platform::PixelView view() override { return image_->view(); }

private:
    std::unique_ptr<ImageStorage> image_;
};

std::unique_ptr<ImageStorage> freshMemory(int width, int height) {
    return std::make_unique<FreshMemory>(platform::qt::sharedImage(width, height));
}

struct Size {
    int width;
    int height;
};

struct Layout {
    Size view;
    Size buffer;
};

void formResize(PictureBox& view, PictureBox& buffer, Layout to) {
    view.setHeight(to.view.height);
    view.setWidth(to.view.width);
    buffer.setHeight(to.buffer.height);
    buffer.setWidth(to.buffer.width);
    buffer.setPicture(nullptr);
    view.setPicture(nullptr);
}

// The first Form_Resize, on picture areas just made at their design sizes.
void firstResize(benchmark::State& state, const ImageAllocator& allocate) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            PictureBox view("Picture2", 305, 297, kBack, allocate);
            PictureBox buffer("Picture1", 302, 168, kBack, allocate);
            state.ResumeTiming();
            formResize(view, buffer, {{300, 295}, {150, 158}}); // the start's sizes
            benchmark::DoNotOptimize(view.Image().bits);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// A large window dragged a little smaller and back, a Form_Resize at each step.
void dragResize(benchmark::State& state, const ImageAllocator& allocate) {
    PictureBox view("Picture2", 1280, 960, kBack, allocate);
    PictureBox buffer("Picture1", 640, 490, kBack, allocate);
    bool smaller = false;
    for (auto _ : state) {
        smaller = !smaller;
        formResize(view, buffer,
                   smaller ? Layout{{1240, 920}, {620, 470}} : Layout{{1280, 960}, {640, 490}});
        benchmark::DoNotOptimize(view.Image().bits);
    }
}

BENCHMARK_CAPTURE(firstResize, laid_out_in_place, ImageAllocator(platform::qt::sharedImage))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(firstResize, fresh_memory, ImageAllocator(freshMemory))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dragResize, laid_out_in_place, ImageAllocator(platform::qt::sharedImage))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dragResize, fresh_memory, ImageAllocator(freshMemory))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
