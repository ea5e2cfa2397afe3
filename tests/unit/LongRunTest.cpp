#include "SimDesktop.h"

#include <fstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed memory back on purpose, so resident memory says
// nothing there; the captures still run under its eye.
constexpr bool kResidentMemoryMeans = false;
#else
constexpr bool kResidentMemoryMeans = true;
#endif

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

// A day's dragging compressed: the lens wanders, every move is captured, and the
// program holds no more memory at the end than after the first thousand captures.
TEST_F(SimDesktop, AHundredThousandCapturesOfAMovingLensKeepMemoryFlat) {
    const auto wander = [&](int i) {
        form3().moveTo(15.0 * (100 + (i * 37) % 900), 15.0 * (50 + (i * 53) % 700));
        sim.advance(2);
    };
    for (int i = 0; i < 1000; ++i)
        wander(i);
    const long warm = residentKiB();
    const int readsBefore = sim.simScreen().reads();
    for (int i = 1000; i < 101'000; ++i)
        wander(i);
    const long growth = residentKiB() - warm;
    std::printf("captures %d, resident growth %ld KiB\n", sim.simScreen().reads() - readsBefore,
                growth);
    EXPECT_GE(sim.simScreen().reads() - readsBefore, 100'000);
    if (kResidentMemoryMeans) {
        EXPECT_LT(growth, 1024);
    }
    EXPECT_EQ(sim.simScreen().openContexts(), 0);
}
