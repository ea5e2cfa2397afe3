// The reader of magnified pictures against pictures made in memory, each one a way a
// magnifier's view can look: a figure in bench/peers is only as good as this reader.
#include "peers/Mapping.h"
#include "support/Pattern.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Box;
using namespace bench::peers;

constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr int kSourceX = 500;
constexpr int kSourceY = 300;
constexpr std::uint32_t kGrey = 0xC0C0C0;

// A picture whose pixel (i, j) is `at(i, j)`.
struct Picture {
    std::vector<std::uint32_t> pixels;
    explicit Picture(const std::function<std::uint32_t(int, int)>& at)
        : pixels(std::size_t(kWidth) * kHeight) {
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i)
                pixels[std::size_t(j) * kWidth + std::size_t(i)] = at(i, j);
    }
    [[nodiscard]] Image image() const { return {pixels.data(), kWidth, kHeight}; }
};

std::uint32_t doubled(int i, int j, int fromX = kSourceX) {
    return bench::patternAt(fromX + i / 2, kSourceY + j / 2);
}

// The mean of each byte of two pixels, as a smoothing scaler gives between them.
std::uint32_t mean(std::uint32_t a, std::uint32_t b) {
    std::uint32_t m = 0;
    for (int shift = 0; shift < 24; shift += 8)
        m |= (((a >> shift & 0xFFu) + (b >> shift & 0xFFu) + 1) / 2) << shift;
    return m;
}

std::uint32_t smoothed(int i, int j) {
    const int x = kSourceX + i / 2;
    const int y = kSourceY + j / 2;
    const std::uint32_t across =
        i % 2 ? mean(bench::patternAt(x, y), bench::patternAt(x + 1, y)) : bench::patternAt(x, y);
    const std::uint32_t below =
        i % 2 ? mean(bench::patternAt(x, y + 1), bench::patternAt(x + 1, y + 1))
              : bench::patternAt(x, y + 1);
    return j % 2 ? mean(across, below) : across;
}

struct Case {
    std::string name;
    Picture picture;
    bool found;        // a doubled view is found in it at all
    Box region;        // where, when found
    double exactLeast; // the least share of exact pixels near the pattern's jumps, when found
    double exactMost;
};

bool check(const Case& c) {
    const auto view = findView(c.picture.image(), 64);
    bool ok = view.has_value() == c.found;
    if (ok && view) {
        const Exactness e = exactness(c.picture.image(), view->region, view->mapping);
        const double share = e.edges ? e.atEdges : -1;
        // Every picture here starts its doubled block at the region's corner.
        ok = view->region == c.region && share >= c.exactLeast && share <= c.exactMost &&
             std::abs(view->mapping.x - kSourceX) <= 1.0 &&
             std::abs(view->mapping.y - kSourceY) <= 1.0;
        std::fprintf(stderr, "%s: region %dx%d+%d+%d, exact %.4f, maps (%.1f, %.1f)\n",
                     c.name.c_str(), view->region.width, view->region.height, view->region.x,
                     view->region.y, share, view->mapping.x, view->mapping.y);
    }
    if (!ok) std::fprintf(stderr, "reader check failed: %s\n", c.name.c_str());
    return ok;
}

// A torn frame: the upper half already shows the new place, the lower still the old.
bool tornIsRefused() {
    const Picture torn([](int i, int j) { return doubled(i, j, j < kHeight / 2 ? 540 : 500); });
    const bool refused = !fit(torn.image(), {0, 0, kWidth, kHeight}, 3);
    if (!refused) std::fprintf(stderr, "reader check failed: a torn frame was taken\n");
    return refused;
}

} // namespace

int main() {
    const Box all{0, 0, kWidth, kHeight};
    const std::vector<Case> cases{
        {"exact doubling", Picture([](int i, int j) { return doubled(i, j); }), true, all, 1, 1},
        {"smoothed doubling", Picture(smoothed), true, all, 0, 0.9},
        {"a toolbar above the view",
         Picture([](int i, int j) { return j < 30 ? kGrey : doubled(i, j - 30); }),
         true,
         {0, 30, kWidth, kHeight - 30},
         1,
         1},
        {"the pointer drawn into the view", Picture([](int i, int j) {
             return i >= 100 && i < 116 && j >= 80 && j < 96 ? 0u : doubled(i, j);
         }),
         true, all, 1, 1},
        {"the screen unmagnified",
         Picture([](int i, int j) { return bench::patternAt(kSourceX + i, kSourceY + j); }),
         false,
         {},
         0,
         0},
        {"three times",
         Picture([](int i, int j) { return bench::patternAt(kSourceX + i / 3, kSourceY + j / 3); }),
         false,
         {},
         0,
         0},
        {"a blank window", Picture([](int, int) { return kGrey; }), false, {}, 0, 0},
    };
    int failures = 0;
    for (const Case& c : cases)
        failures += check(c) ? 0 : 1;
    failures += tornIsRefused() ? 0 : 1;
    std::printf("reader checks: %zu, failures: %d\n", cases.size() + 1, failures);
    return failures == 0 ? 0 : 1;
}
