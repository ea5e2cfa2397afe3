/*
 * Stands in for the process's malloc family and operator new, tallies requests while counting is
 * open and hands them on to glibc. start() zeroes the tallies and marks the calling thread, note()
 * sorts each request by that mark, and stop() closes the count and returns the totals. The mark is
 * thread-local, so start() and stop() belong on the same thread.
 */
#include "capture/AllocCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator under the public names, so the replacements below can hand
// every request on without recursing into themselves.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<bool> counting{false};
// Constant-initialised, so reading it inside malloc never allocates.
thread_local bool countingThread = false;
std::atomic<std::uint64_t> news{0};
std::atomic<std::uint64_t> mallocs{0};
std::atomic<std::uint64_t> others{0};

// A request from an unmarked thread goes to `others` whichever tally was passed in, so `news` and
// `mallocs` hold the marked thread's requests alone.
void note(std::atomic<std::uint64_t>& mine) {
    if (!counting.load(std::memory_order_relaxed)) return;
    (countingThread ? mine : others).fetch_add(1, std::memory_order_relaxed);
}

// Calls glibc directly, so one `new` counts once under `news` and not again under `mallocs`. Size
// 0 is raised to 1 because operator new may not return null for it, while malloc(0) may.
void* newBlock(std::size_t size) {
    note(news);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* newAligned(std::size_t size, std::align_val_t alignment) {
    note(news);
    if (void* p = __libc_memalign(std::size_t(alignment), size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

namespace bench::alloc {

void start() {
    news = 0;
    mallocs = 0;
    others = 0;
    // The thread is marked before counting opens; the other way round, its own requests could land
    // in `others`.
    countingThread = true;
    counting = true;
}

Counts stop() {
    counting = false;
    countingThread = false;
    return {news.load(), mallocs.load(), others.load()};
}

} // namespace bench::alloc

extern "C" {
void* malloc(std::size_t size) noexcept {
    note(mallocs);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    note(mallocs);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    note(mallocs);
    return __libc_realloc(p, size);
}
// Releases are not counted. Blocks from all the replacements here, aligned ones included, come
// from glibc's allocator, so __libc_free takes back any of them.
void free(void* p) noexcept {
    __libc_free(p);
}
}

void* operator new(std::size_t size) {
    return newBlock(size);
}
void* operator new[](std::size_t size) {
    return newBlock(size);
}
// The nothrow forms report failure by returning null, so they cannot go through newBlock(), which
// throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note(news);
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note(news);
    return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return newAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
