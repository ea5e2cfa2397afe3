// One magnifier, alone on a fresh X server with a window manager, measured as a user
// who could pick another would: exec to its first doubled picture; CPU at rest of the
// program and of the X server over the same seconds; a move of the lens or pointer to
// the new magnified pixels; a change of the screen under a still source to the new
// pixels; peak resident size; and whether its 2x is an exact nearest-neighbour
// doubling. Every picture is read back off the screen by this separate client.
#include "peers/Peers.h"
#include "peers/ViewOnScreen.h"
#include "session/Clients.h"
#include "session/FrameMove.h"
#include "session/Polling.h"
#include "support/Child.h"
#include "support/Pattern.h"
#include "support/ProcStats.h"
#include "support/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using bench::Box;
using bench::Clock;
using bench::Connection;
using namespace bench::peers;

// Far from where the window manager puts new windows (the middle, or the top left).
constexpr Point kStartPointer{1500, 900};
constexpr int kFewestFirst = 64;
constexpr int kShift = 37; // the screen change: the whole pattern moves this far
constexpr auto kFirstPatience = 30s;
constexpr auto kPatience = 2s;
constexpr auto kPause = 200us;
constexpr auto kSettle = 1500ms;
constexpr int kMargin = 8;

struct Options {
    std::string name;
    pid_t server = 0;
    double idleSeconds = 5;
    int moves = 100;
    int changes = 10;
    std::string quorvel;
};

bool near(const Mapping& a, const Mapping& b) {
    return std::abs(a.x - b.x) <= 1.0 && std::abs(a.y - b.y) <= 1.0;
}

// The magnifier started and its view found; what each phase needs.
class Run {
public:
    Run(const Connection& c, const Options& o)
        : c_(c), o_(o), peer_(peer(o.name, o.quorvel, kStartPointer)),
          view_(c, peer_.viewFollowsPointer), plain_(bench::patternPixmap(c)),
          shifted_(bench::patternPixmap(c, kShift)) {
        bench::showOnRoot(c, plain_);
        warpPointer(c, kStartPointer);
        c.sync();
    }
    ~Run() {
        xcb_free_pixmap(c_.get(), plain_);
        xcb_free_pixmap(c_.get(), shifted_);
        xcb_flush(c_.get());
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void start();
    void atRest();
    void moves();
    void exact();
    void changes();
    void memory();

private:
    [[nodiscard]] Point anchor() const;
    void aimAt(Point target);
    bool gripAgainFor(const Mapping& want);
    [[nodiscard]] Point target(std::mt19937& random, const Mapping& offset) const;
    [[nodiscard]] Mapping sourceAt(Point aimed, const Mapping& offset) const;
    std::optional<Clock::time_point> waitFor(const Mapping& expected, Clock::duration bound);

    const Connection& c_;
    const Options& o_;
    Peer peer_;
    ViewOnScreen view_;
    xcb_pixmap_t plain_;
    xcb_pixmap_t shifted_;
    std::optional<bench::Child> child_;
    xcb_window_t lens_ = 0;
    std::optional<Mapping> offset_; // the source where the lens or pointer stands at 0, 0
};

void Run::start() {
    child_.emplace(peer_.argv);
    const auto shown =
        bench::pollUntil([&] { return view_.locate(kFewestFirst); }, kFirstPatience, 1ms);
    if (!shown) throw std::runtime_error(o_.name + " never showed a doubled picture");
    bench::result("start_ms", bench::millisecondsSince(child_->started(), *shown));
    std::this_thread::sleep_for(kSettle);
    // The view may have grown since its first picture (a window the manager resized).
    if (!view_.locate(kFewestFirst)) throw std::runtime_error(o_.name + " lost its picture");
    if (peer_.aim == Aim::Lens) {
        const auto lens = bench::findClient(c_, child_->pid(), " Quorvel");
        const auto frame = lens ? bench::frameOf(c_, *lens) : std::nullopt;
        if (!frame) throw std::runtime_error("the lens is not on the screen");
        lens_ = *lens;
    }
}

void Run::atRest() {
    const auto sample = [](pid_t pid) {
        const auto s = bench::cpuSeconds(pid);
        if (!s) throw std::runtime_error("process " + std::to_string(pid) + " is gone");
        return *s;
    };
    const auto start = Clock::now();
    const double p0 = sample(child_->pid());
    const double x0 = sample(o_.server);
    std::this_thread::sleep_for(std::chrono::duration<double>(o_.idleSeconds));
    const double p1 = sample(child_->pid());
    const double x1 = sample(o_.server);
    const double wall = bench::millisecondsSince(start, Clock::now()) / 1000.0;
    bench::result("idle_seconds", wall);
    bench::result("idle_cpu_pct", (p1 - p0) / wall * 100.0);
    bench::result("idle_xserver_pct", (x1 - x0) / wall * 100.0);
}

// Where the thing the user moves stands: the lens frame's corner, or the pointer.
Point Run::anchor() const {
    if (peer_.aim != Aim::Lens) return pointer(c_);
    const auto frame = bench::frameOf(c_, lens_);
    const auto box = frame ? bench::outerBox(c_, *frame) : std::nullopt;
    if (!box) throw std::runtime_error("the lens is gone");
    return {box->x, box->y};
}

void Run::aimAt(Point to) {
    if (peer_.aim == Aim::Lens)
        bench::moveFrame(c_, lens_, to.x, to.y);
    else
        warpPointer(c_, to);
}

// Where the view's source lies while the lens or pointer stands at `aimed`.
Mapping Run::sourceAt(Point aimed, const Mapping& offset) const {
    return {offset.x + peer_.follow * aimed.x, offset.y + peer_.follow * aimed.y};
}

// A random place for the lens or pointer from which the source lies on the screen clear
// of every window that stays put; what moves along (the lens, or a view drawn around
// the pointer) stays on the screen and clear of them too.
Point Run::target(std::mt19937& random, const Mapping& offset) const {
    const int w = c_.screen().width_in_pixels;
    const int h = c_.screen().height_in_pixels;
    const Point now = anchor();
    Box carried{now.x, now.y, 1, 1};
    if (peer_.viewFollowsPointer) carried = view_.box().value_or(carried);
    std::vector<Box> obstacles;
    const auto lensFrame = lens_ ? bench::frameOf(c_, lens_) : std::nullopt;
    for (const TopLevel& t : topLevels(c_)) {
        if (lensFrame && t.window == *lensFrame)
            carried = t.box;
        else if (!peer_.viewFollowsPointer || t.window != view_.window())
            obstacles.push_back({t.box.x - kMargin, t.box.y - kMargin, t.box.width + 2 * kMargin,
                                 t.box.height + 2 * kMargin});
    }
    const Box screen{kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin};
    const auto clear = [&](const Box& b) {
        if (b.x < screen.x || b.y < screen.y || b.right() > screen.right() ||
            b.bottom() > screen.bottom())
            return false;
        for (const Box& o : obstacles)
            if (overlaps(o, b)) return false;
        return true;
    };
    std::uniform_int_distribution<int> xs(kMargin, w - kMargin);
    std::uniform_int_distribution<int> ys(kMargin, h - kMargin);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const Point p{xs(random), ys(random)};
        const Mapping at = sourceAt(p, offset);
        const Box source{int(std::lround(at.x)), int(std::lround(at.y)), view_.width() / 2 + 1,
                         view_.height() / 2 + 1};
        const Box along{carried.x + p.x - now.x, carried.y + p.y - now.y, carried.width,
                        carried.height};
        if ((p.x != now.x || p.y != now.y) && clear(source) && clear(along)) return p;
    }
    throw std::runtime_error("no clear place for the source");
}

std::optional<Clock::time_point> Run::waitFor(const Mapping& expected, Clock::duration bound) {
    return bench::pollUntil(
        [&] {
            const auto m = view_.shown();
            return m && near(*m, expected);
        },
        bound, kPause);
}

void Run::moves() {
    if (peer_.aim == Aim::None) {
        bench::result("moves", 0);
        return;
    }
    std::mt19937 random(20240601);
    if (peer_.aim == Aim::PointerWithButton) {
        const auto b = view_.box();
        if (!b) throw std::runtime_error("the view is gone");
        warpPointer(c_, {b->x + b->width / 2, b->y + b->height / 2});
        c_.sync();
        if (std::system("xdotool mousedown 1") != 0) throw std::runtime_error("xdotool failed");
    }
    // One move unmeasured, to learn where the source lies from the lens or pointer.
    const auto start = view_.shown();
    const Point from = anchor();
    Mapping guess{double(-view_.width() / 4), double(-view_.height() / 4)};
    if (peer_.aim == Aim::Lens) guess = {60, 60};
    if (start && peer_.follow != 1.0) // not a fixed offset: the guess starts from the view
        guess = {start->x - peer_.follow * from.x, start->y - peer_.follow * from.y};
    const Point first = target(random, guess);
    const auto before = view_.shown();
    aimAt(first);
    const auto moved = bench::pollUntil(
        [&] {
            const auto m = view_.shown();
            return m && (!before || !near(*m, *before));
        },
        5s, kPause);
    std::this_thread::sleep_for(300ms); // its refreshes after the move are over
    const auto learnt = view_.shown();
    if (!moved || !learnt) throw std::runtime_error(o_.name + " never followed the first move");
    const Point at = anchor();
    const Mapping offset{learnt->x - peer_.follow * at.x, learnt->y - peer_.follow * at.y};
    offset_ = offset;
    std::uniform_int_distribution<int> rest(20, 120); // long enough for timers to sleep
    std::vector<double> toPixels;
    int missed = 0;
    for (int i = 0; i < o_.moves; ++i) {
        const Point to = target(random, offset);
        const Mapping expected = sourceAt(to, offset);
        aimAt(to);
        const auto sent = Clock::now();
        const auto shown = waitFor(expected, kPatience);
        if (!shown) {
            ++missed;
            const auto m = view_.shown();
            std::fprintf(stderr, "%s: no picture of (%.0f, %.0f) in time; it shows ",
                         o_.name.c_str(), expected.x, expected.y);
            if (m)
                std::fprintf(stderr, "(%.0f, %.0f)\n", m->x, m->y);
            else
                std::fprintf(stderr, "no doubled picture\n");
        }
        toPixels.push_back(bench::millisecondsSince(sent, shown.value_or(Clock::now())));
        std::this_thread::sleep_for(std::chrono::milliseconds(rest(random)));
    }
    bench::result("moves", o_.moves);
    bench::result("move_missed", missed);
    bench::result("move_p50_ms", bench::percentile(toPixels, 50));
    bench::result("move_p99_ms", bench::percentile(toPixels, 99));
}

// The view put a quarter of the way before a jump of the pattern on both axes (clear
// of a pointer drawn in its middle), then judged pixel by pixel.
// A source dragged the other way from the pointer reaches only as far as the pointer can
// travel from the view: the button is let go and taken again inside the view, on the side
// the pointer has to leave from, and where the source lies is learnt again from there.
bool Run::gripAgainFor(const Mapping& want) {
    std::optional<Mapping> now;
    const auto box = view_.box();
    if (!box ||
        !bench::pollUntil([&] { return (now = view_.shown()).has_value(); }, kPatience, kPause))
        return false;
    if (std::system("xdotool mouseup 1") != 0) throw std::runtime_error("xdotool failed");
    const bool left = (want.x - now->x) / peer_.follow < 0;
    const bool up = (want.y - now->y) / peer_.follow < 0;
    const Point at{left ? box->right() - kMargin : box->x + kMargin,
                   up ? box->bottom() - kMargin : box->y + kMargin};
    warpPointer(c_, at);
    c_.sync();
    if (std::system("xdotool mousedown 1") != 0) throw std::runtime_error("xdotool failed");
    offset_ = Mapping{now->x - peer_.follow * at.x, now->y - peer_.follow * at.y};
    return true;
}

// The pattern jumps every 256 pixels along both axes; kJump is one of those places.
constexpr int kJumpEvery = 256;

void Run::exact() {
    if (offset_) {
        Point jump = kJump;
        const auto now = view_.shown();
        if (peer_.follow < 0 && now) { // the jump nearest to the source: a short drag away
            const auto nearest = [](double at) {
                return std::max(1, int(std::lround(at / kJumpEvery))) * kJumpEvery;
            };
            jump = {nearest(now->x + view_.width() / 8.0), nearest(now->y + view_.height() / 8.0)};
        }
        const Mapping want{jump.x - view_.width() / 8.0, jump.y - view_.height() / 8.0};
        bool reached = false;
        for (int grip = 0; grip < 4 && !reached; ++grip) { // one grip where the source follows
            if (peer_.follow < 0 && !gripAgainFor(want)) break;
            aimAt({int(std::lround((want.x - offset_->x) / peer_.follow)),
                   int(std::lround((want.y - offset_->y) / peer_.follow))});
            reached = waitFor(want, kPatience).has_value();
            if (peer_.follow > 0) break;
        }
        if (!reached)
            std::fprintf(stderr, "%s: the view never reached the jump\n", o_.name.c_str());
        std::this_thread::sleep_for(300ms); // its refreshes after the move are over
    }
    if (peer_.aim == Aim::PointerWithButton && std::system("xdotool mouseup 1") != 0)
        throw std::runtime_error("xdotool failed");
    const Exactness e = view_.exactness();
    bench::result("view_w", view_.width());
    bench::result("view_h", view_.height());
    bench::result("exact_pct", 100.0 * e.all);
    if (e.edges) bench::result("exact_edges_pct", 100.0 * e.atEdges);
}

void Run::changes() {
    std::this_thread::sleep_for(500ms); // the last move's refreshes are over
    const auto before =
        bench::pollUntil([&] { return view_.shown().has_value(); }, kPatience, kPause);
    const auto base = before ? view_.shown() : std::nullopt;
    if (!base) throw std::runtime_error(o_.name + " shows no picture before the change");
    std::mt19937 random(20240602);
    std::uniform_int_distribution<int> rest(20, 120);
    std::vector<double> toPixels;
    int missed = 0;
    for (int i = 0; i < o_.changes; ++i) {
        const bool shift = i % 2 == 0;
        const Mapping expected{base->x + (shift ? kShift : 0), base->y + (shift ? kShift : 0)};
        bench::showOnRoot(c_, shift ? shifted_ : plain_);
        const auto sent = Clock::now();
        const auto shown = waitFor(expected, kPatience);
        if (!shown) {
            ++missed;
            break; // a program that did not look again will not look the next time either
        }
        toPixels.push_back(bench::millisecondsSince(sent, *shown));
        std::this_thread::sleep_for(std::chrono::milliseconds(rest(random)));
    }
    bench::showOnRoot(c_, plain_);
    bench::result("changes", double(toPixels.size()) + missed);
    bench::result("change_missed", missed);
    if (!toPixels.empty()) {
        bench::result("change_p50_ms", bench::percentile(toPixels, 50));
        bench::result("change_p99_ms", bench::percentile(toPixels, 99));
    }
}

void Run::memory() {
    const auto hwm = bench::peakResidentKiB(child_->pid());
    const double maxrss = double(child_->stop().ru_maxrss);
    bench::result("rss_mib", double(hwm.value_or(long(maxrss))) / 1024.0);
}

Options options(int argc, char** argv) {
    if (argc < 6 || argc > 7)
        throw std::invalid_argument(
            "usage: bench_peers NAME XSERVER_PID IDLE_SECONDS MOVES CHANGES [QUORVEL]");
    return {argv[1],
            pid_t(std::stoi(argv[2])),
            std::stod(argv[3]),
            std::stoi(argv[4]),
            std::stoi(argv[5]),
            argc == 7 ? argv[6] : ""};
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options o = options(argc, argv);
        const Connection c;
        Run run(c, o);
        run.start();
        run.atRest();
        run.moves();
        run.exact();
        run.changes();
        run.memory();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_peers: %s\n", e.what());
        return 1;
    }
}
