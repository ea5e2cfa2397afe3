#include "SimDesktop.h"

#include "core/Geometry.h"
#include "platform/Failure.h"

#include <cstdint>
#include <random>

namespace {

// An independent model in exact integer arithmetic: every value is a whole number
// of half twips, so each quotient by 15 is a fraction with denominator 30 and its
// rounding (halves to even) is decided on the remainder alone.
std::int64_t roundedThirtieths(std::int64_t n) { // round(n / 30)
    std::int64_t q = n / 30, r = n % 30;
    if (r < 0) {
        r += 30;
        --q;
    }
    if (r > 15 || (r == 15 && (q & 1))) ++q;
    return q;
}

struct Model {
    // (left + width) / 15 in halves of twips: the source point's column
    static std::int64_t source(std::int64_t halfLeft, std::int64_t halfWidth) {
        return roundedThirtieths(halfLeft + halfWidth);
    }
    // H / 15 - 47 etc. as a value in thirtieths of a pixel; negative is refused
    static std::optional<std::int64_t> size(std::int64_t thirtieths) {
        if (thirtieths < 0) return std::nullopt;
        return roundedThirtieths(thirtieths);
    }
};

class GeometryModel : public SimDesktop {
protected:
    std::mt19937_64 rng{20261220};
    // Half-twips values, mostly ordinary, now and then extreme or negative.
    std::int64_t halves(std::int64_t ordinary) {
        switch (rng() % 20) {
        case 0:
            return std::int64_t(rng() % 4'000'000'000ull) - 2'000'000'000;
        case 1:
            return -std::int64_t(rng() % 2000);
        default:
            return std::int64_t(rng() % std::uint64_t(ordinary));
        }
    }
};

} // namespace

TEST_F(GeometryModel, SourcePointsAgreeWithTheModelAtRandom) {
    for (int i = 0; i < 100'000; ++i) {
        const std::int64_t l = halves(60000), w = halves(2000), t = halves(60000), h = halves(2000);
        form3().moveTo(double(l) / 2, double(t) / 2);
        // the lens cannot be resized; its size enters only through the sum
        const std::int64_t x = Model::source(l, w), y = Model::source(t, h);
        const bool fits = x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
        try {
            const platform::Point p =
                core::blockOrigin(double(l) / 2, double(w) / 2, double(t) / 2, double(h) / 2);
            ASSERT_TRUE(fits) << l << " " << w << " " << t << " " << h;
            ASSERT_EQ(p.x, x);
            ASSERT_EQ(p.y, y);
        } catch (const platform::Failure&) {
            ASSERT_FALSE(fits) << l << " " << w << " " << t << " " << h;
        }
    }
}

// The layout against the model, through the real handler on the simulated window:
// which step fails first, and the sizes every step before it left.
TEST_F(GeometryModel, LayoutSizesAgreeWithTheModelAtRandom) {
    for (int i = 0; i < 100'000; ++i) {
        const bool big = rng() % 100 == 0;
        const std::int64_t hw = std::int64_t(rng() % (big ? 40000 : 9000)) - 400;
        const std::int64_t hh = std::int64_t(rng() % (big ? 40000 : 9000)) - 400;
        // hh and hw are half twips, so H / 15 is hh thirtieths of a pixel
        const auto viewH = Model::size(hh - 30 * 47), viewW = Model::size(hw - 30 * 8);
        // the buffer halves a value in thirtieths: a rounding on sixtieths
        const auto half = [](std::int64_t v) -> std::optional<std::int64_t> {
            if (v < 0) return std::nullopt;
            std::int64_t q = v / 60, r = v % 60;
            if (r > 30 || (r == 30 && (q & 1))) ++q;
            return q;
        };
        const auto bufferH = half(hh - 30 * 27), bufferW = half(hw - 30 * 8);
        const int before[4] = {view().Height(), view().Width(), buffer().Height(),
                               buffer().Width()};
        form3().Show();
        form1().resizeTo(double(hw) / 2, double(hh) / 2);
        if (form1().Width() != double(hw) / 2 || form1().Height() != double(hh) / 2)
            continue; // the same size as before: no layout ran
        const std::optional<std::int64_t> steps[4] = {viewH, viewW, bufferH, bufferW};
        const int after[4] = {view().Height(), view().Width(), buffer().Height(), buffer().Width()};
        bool failed = false;
        for (int s = 0; s < 4; ++s) {
            failed = failed || !steps[s];
            ASSERT_EQ(after[s], failed ? before[s] : *steps[s])
                << "step " << s << " at " << hw << "/2 x " << hh << "/2";
        }
        ASSERT_EQ(form3().Visible(), !failed);
    }
}

// The watcher's decision against the model: what it records and whether it raises
// the flag, from random recorded and current values.
TEST_F(GeometryModel, WatcherDecisionsAgreeWithTheModelAtRandom) {
    form1().Form_Resize = nullptr; // the watcher alone: sizes far beyond any screen
    for (int i = 0; i < 100'000; ++i) {
        auto& s = shared();
        const auto pick = [&](std::int64_t ordinary) {
            return std::int32_t(rng() % 4 == 0 ? halves(ordinary) % 2'000'000'000
                                               : std::int64_t(rng() % 8) * 15);
        };
        s.lensTop = pick(60000);
        s.lensLeft = pick(60000);
        s.mainHeight = pick(9000);
        s.mainWidth = pick(9000);
        s.refreshFlag = 0;
        const core::Module1 before = s;
        const double top = double(pick(60000)), left = double(pick(60000));
        const double height = double(std::max<std::int32_t>(pick(9000), 0));
        const double width = double(std::max<std::int32_t>(pick(9000), 0));
        form3().moveTo(left, top);
        form1().resizeTo(width, height);
        s.refreshFlag = 0;
        program->form3.Timer2_Timer();
        const bool moved = double(before.lensTop) != top || double(before.lensLeft) != left;
        const bool resized =
            double(before.mainHeight) != height || double(before.mainWidth) != width;
        const bool raise = moved || resized;
        ASSERT_EQ(std::int16_t(s.refreshFlag), raise ? 1 : 0) << i;
        ASSERT_EQ(std::int32_t(s.lensTop),
                  moved ? std::int32_t(top) : std::int32_t(before.lensTop));
        ASSERT_EQ(std::int32_t(s.lensLeft),
                  moved ? std::int32_t(left) : std::int32_t(before.lensLeft));
        const bool stores = !moved && resized;
        ASSERT_EQ(std::int32_t(s.mainHeight),
                  stores ? std::int32_t(height) : std::int32_t(before.mainHeight));
        ASSERT_EQ(std::int32_t(s.mainWidth),
                  stores ? std::int32_t(width) : std::int32_t(before.mainWidth));
    }
}
