#include "peers/Mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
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

// The column (side 0, 1) or row (side 2, 3) `distance` beyond that side of `box`.
Box beyond(const Box& box, int side, int distance) {
    switch (side) {
    case 0:
        return {box.x - distance, box.y, 1, box.height};
    case 1:
        return {box.right() + distance - 1, box.y, 1, box.height};
    case 2:
        return {box.x, box.y - distance, box.width, 1};
    default:
        return {box.x, box.bottom() + distance - 1, box.width, 1};
    }
}

// Pushes each side of `box` outwards while a column or row just beyond still agrees.
// A smoothing scaler blurs the pattern's jumps into a line or two that agree with
// nothing; the growth steps over those to the agreeing lines after them.
Box grow(const Image& image, const Mapping& m, Box box) {
    constexpr int kStepOver = 3;
    for (bool grew = true; grew;) {
        grew = false;
        for (int side = 0; side < 4; ++side)
            for (int distance = 1; distance <= kStepOver + 1; ++distance) {
                const Box line = beyond(box, side, distance);
                if (line.x < 0 || line.y < 0 || line.right() > image.width ||
                    line.bottom() > image.height)
                    break;
                if (agreeingShare(image, m, line) < kGrowing) continue;
                if (side == 0) box.x -= distance;
                if (side == 2) box.y -= distance;
                if (side < 2)
                    box.width += distance;
                else
                    box.height += distance;
                grew = true;
                break;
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
    // Seeds in the middle and in the four quarters, since a drawn pointer or a toolbar
    // can hide any one of them; the largest view found wins.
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

namespace {

constexpr int kJump = 256; // the pattern's low bytes wrap here
constexpr int kNearJump = 2;

// A doubling puts root column origin + (i + phase) / 2 at column i of the region.
struct Doubling {
    int origin = 0;
    int phase = 0;
    [[nodiscard]] int at(int k) const { return origin + (k + phase) / 2; }
};

// The origin and phase near `start` that explain the most pixels along one axis, and
// which pixels they explain.
std::pair<Doubling, std::vector<char>> bestDoubling(const Image& image, const Box& region,
                                                    double start, bool columns) {
    std::pair<Doubling, std::vector<char>> best;
    std::size_t bestCount = 0;
    for (int phase = 0; phase < 2; ++phase)
        for (int origin = int(std::lround(start)) - 2; origin <= int(std::lround(start)) + 2;
             ++origin) {
            const Doubling d{origin, phase};
            std::vector<char> hit(std::size_t(region.width) * std::size_t(region.height));
            std::size_t count = 0;
            for (int j = 0; j < region.height; ++j)
                for (int i = 0; i < region.width; ++i) {
                    const Spelled s = spelled(image.at(region.x + i, region.y + j));
                    const bool h = columns ? s.x == d.at(i) : s.y == d.at(j);
                    hit[std::size_t(j) * std::size_t(region.width) + std::size_t(i)] = h;
                    count += h ? 1 : 0;
                }
            if (count > bestCount || best.second.empty()) {
                bestCount = count;
                best = {d, std::move(hit)};
            }
        }
    return best;
}

// Which of `length` columns (or rows) lie within kNearJump of a jump of the pattern.
std::vector<char> nearJumps(const Doubling& d, int length) {
    std::vector<char> near(std::size_t(length), 0);
    for (int k = 1; k < length; ++k) {
        if (d.at(k) % kJump != 0 || d.at(k - 1) % kJump == 0) continue;
        for (int n = std::max(0, k - kNearJump); n < std::min(length, k + kNearJump); ++n)
            near[std::size_t(n)] = 1;
    }
    return near;
}

} // namespace

Exactness exactness(const Image& image, const Box& region, const Mapping& near) {
    const auto [across, xs] = bestDoubling(image, region, near.x, true);
    const auto [down, ys] = bestDoubling(image, region, near.y, false);
    const std::vector<char> nearColumn = nearJumps(across, region.width);
    const std::vector<char> nearRow = nearJumps(down, region.height);
    std::size_t exact = 0;
    std::size_t atEdges = 0;
    std::size_t exactAtEdges = 0;
    for (int j = 0; j < region.height; ++j)
        for (int i = 0; i < region.width; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(region.width) + std::size_t(i);
            const bool hit = xs[k] && ys[k];
            exact += hit ? 1 : 0;
            if (!nearColumn[std::size_t(i)] && !nearRow[std::size_t(j)]) continue;
            ++atEdges;
            exactAtEdges += hit ? 1 : 0;
        }
    Exactness e;
    if (xs.empty()) return e;
    e.all = double(exact) / double(xs.size());
    e.edges = atEdges > 0;
    if (e.edges) e.atEdges = double(exactAtEdges) / double(atEdges);
    return e;
}

} // namespace bench::peers
