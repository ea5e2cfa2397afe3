#include "peers/Mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bench::peers {

namespace {

constexpr double kSlack = 1.0; // a smoothed picture lands between two pattern pixels
constexpr double kAgreeing = 0.95;
constexpr double kGrowing = 0.9;
constexpr int kSeed = 16;

struct Spelled {
    int x = 0;
    int y = 0;
};

// The inverse of patternAt: the root coordinates a pattern pixel spells.
Spelled spelled(std::uint32_t p) {
    const int red = int(p >> 16 & 0xFFu);
    const int green = int(p >> 8 & 0xFFu);
    const int blue = int(p & 0xFFu);
    return {(blue >> 4) << 8 | red, (blue & 0x0F) << 8 | green};
}

bool agrees(const Image& image, const Mapping& m, int i, int j) {
    const Spelled s = spelled(image.at(i, j));
    return std::abs(s.x - (m.x + i / 2.0)) <= kSlack && std::abs(s.y - (m.y + j / 2.0)) <= kSlack;
}

double median(std::vector<double>& v) {
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// The mapping in the image's own coordinates, fitted on `region`.
std::optional<Mapping> fitInImage(const Image& image, const Box& region, int step) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (int j = region.y; j < region.bottom(); j += step)
        for (int i = region.x; i < region.right(); i += step) {
            const Spelled s = spelled(image.at(i, j));
            xs.push_back(s.x - i / 2.0);
            ys.push_back(s.y - j / 2.0);
        }
    if (xs.empty()) return std::nullopt;
    const Mapping m{median(xs), median(ys)};
    std::size_t agreeing = 0;
    for (int j = region.y; j < region.bottom(); j += step)
        for (int i = region.x; i < region.right(); i += step)
            agreeing += agrees(image, m, i, j) ? 1 : 0;
    if (double(agreeing) < kAgreeing * double(xs.size())) return std::nullopt;
    return m;
}

Mapping relativeTo(const Mapping& m, const Box& region) {
    return {m.x + region.x / 2.0, m.y + region.y / 2.0};
}

double agreeingShare(const Image& image, const Mapping& m, const Box& line) {
    std::size_t agreeing = 0;
    for (int j = line.y; j < line.bottom(); ++j)
        for (int i = line.x; i < line.right(); ++i)
            agreeing += agrees(image, m, i, j) ? 1 : 0;
    return double(agreeing) / double(line.width * line.height);
}

// Pushes each side of `box` outwards while the next column or row still agrees.
Box grow(const Image& image, const Mapping& m, Box box) {
    for (bool grew = true; grew;) {
        grew = false;
        const std::array<Box, 4> lines{
            Box{box.x - 1, box.y, 1, box.height}, Box{box.right(), box.y, 1, box.height},
            Box{box.x, box.y - 1, box.width, 1}, Box{box.x, box.bottom(), box.width, 1}};
        for (std::size_t side = 0; side < lines.size(); ++side) {
            const Box& line = lines[side];
            if (line.x < 0 || line.y < 0 || line.right() > image.width ||
                line.bottom() > image.height || agreeingShare(image, m, line) < kGrowing)
                continue;
            if (side == 0) --box.x;
            if (side == 2) --box.y;
            if (side < 2)
                ++box.width;
            else
                ++box.height;
            grew = true;
        }
    }
    return box;
}

std::optional<View> viewFrom(const Image& image, int seedX, int seedY) {
    const Box seed{std::clamp(seedX - kSeed / 2, 0, image.width - kSeed),
                   std::clamp(seedY - kSeed / 2, 0, image.height - kSeed), kSeed, kSeed};
    const auto m = fitInImage(image, seed, 1);
    if (!m) return std::nullopt;
    const Box region = grow(image, *m, seed);
    const auto refined = fitInImage(image, region, 2);
    if (!refined) return std::nullopt;
    return View{region, relativeTo(*refined, region)};
}

} // namespace

std::optional<View> findView(const Image& image, int fewest) {
    if (image.width < kSeed || image.height < kSeed) return std::nullopt;
    std::optional<View> best;
    // The middle first: most views fill the middle of their window, and a drawn
    // pointer or a toolbar can hide any one seed.
    for (const auto [fx, fy] :
         std::array<std::array<int, 2>, 5>{{{2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}}}) {
        const auto v = viewFrom(image, image.width * fx / 4, image.height * fy / 4);
        if (!v || v->region.width < fewest || v->region.height < fewest) continue;
        if (!best || v->region.width * v->region.height > best->region.width * best->region.height)
            best = v;
    }
    return best;
}

std::optional<Mapping> fit(const Image& image, const Box& region, int step) {
    const auto m = fitInImage(image, region, step);
    if (!m) return std::nullopt;
    return relativeTo(*m, region);
}

double exactShare(const Image& image, const Box& region, const Mapping& near) {
    // A doubling puts the root column x0 + floor((i + phase) / 2) at column i of the
    // region; try the few origins and phases near the fitted mapping, each axis alone.
    const auto bestAxis = [&](bool columns) {
        const double start = columns ? near.x : near.y;
        std::vector<char> best;
        std::size_t bestCount = 0;
        for (int phase = 0; phase < 2; ++phase)
            for (int origin = int(std::lround(start)) - 2; origin <= int(std::lround(start)) + 2;
                 ++origin) {
                std::vector<char> hit(std::size_t(region.width) * std::size_t(region.height));
                std::size_t count = 0;
                for (int j = 0; j < region.height; ++j)
                    for (int i = 0; i < region.width; ++i) {
                        const Spelled s = spelled(image.at(region.x + i, region.y + j));
                        const int k = columns ? i : j;
                        const int want = origin + (k + phase) / 2;
                        const bool h = (columns ? s.x : s.y) == want;
                        hit[std::size_t(j) * std::size_t(region.width) + std::size_t(i)] = h;
                        count += h ? 1 : 0;
                    }
                if (count > bestCount || best.empty()) {
                    bestCount = count;
                    best = std::move(hit);
                }
            }
        return best;
    };
    const std::vector<char> xs = bestAxis(true);
    const std::vector<char> ys = bestAxis(false);
    std::size_t exact = 0;
    for (std::size_t k = 0; k < xs.size(); ++k)
        exact += xs[k] && ys[k] ? 1 : 0;
    return xs.empty() ? 0.0 : double(exact) / double(xs.size());
}

} // namespace bench::peers
