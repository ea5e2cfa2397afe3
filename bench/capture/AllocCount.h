#pragma once

#include <cstdint>

namespace bench::alloc {

struct Counts {
    std::uint64_t news = 0;         // operator new of the counting thread
    std::uint64_t mallocs = 0;      // malloc, calloc and realloc of the counting thread
    std::uint64_t otherThreads = 0; // either kind, from any other thread
};

// Counts every allocation from now until stop(): those of the calling thread apart
// from those of the toolkit's own threads. This binary replaces operator new and
// malloc to do it; the rest of the process is untouched.
void start();
Counts stop();

} // namespace bench::alloc
