#pragma once
// Counts the heap of a benchmark program: every allocation of the process
// goes through the malloc family replaced here (operator new, libpng's and
// toml++'s included), so a measured stretch sees the bytes it allocated and
// the most it held at once. glibc's own entry points do the work; the sizes
// are the blocks' usable sizes, so that free() needs no header of ours.
// Include it from one file of a benchmark program only.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t n) noexcept;
void* __libc_calloc(std::size_t n, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t n) noexcept;
void* __libc_memalign(std::size_t align, std::size_t n) noexcept;
void __libc_free(void* p) noexcept;
}

namespace kelbo::bench {

struct HeapCount {
    std::atomic<std::int64_t> live{0};
    std::atomic<std::int64_t> peak{0};
    std::atomic<std::int64_t> total{0};
};

// The allocator hooks have no other way to reach their counters.
inline HeapCount& heap_count() {
    static HeapCount count;
    return count;
}

inline void* heap_taken(void* p) {
    if (p == nullptr) return p;
    HeapCount& c = heap_count();
    const auto n = static_cast<std::int64_t>(malloc_usable_size(p));
    c.total += n;
    const std::int64_t now = c.live += n;
    std::int64_t peak = c.peak.load();
    while (now > peak && !c.peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

inline void heap_given_back(void* p) {
    if (p != nullptr) heap_count().live -= static_cast<std::int64_t>(malloc_usable_size(p));
}

// A measured stretch: from its start, the bytes allocated and the most held
// beyond what was held when it began.
struct HeapWindow {
    std::int64_t live0 = heap_count().live.load();
    std::int64_t total0 = heap_count().total.load();
    HeapWindow() { heap_count().peak = live0; }
    std::int64_t total() const { return heap_count().total.load() - total0; }
    std::int64_t peak() const { return heap_count().peak.load() - live0; }
};

}  // namespace kelbo::bench

extern "C" {
void* malloc(std::size_t n) noexcept {
    return kelbo::bench::heap_taken(__libc_malloc(n));
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    return kelbo::bench::heap_taken(__libc_calloc(n, size));
}
void* realloc(void* p, std::size_t n) noexcept {
    kelbo::bench::heap_given_back(p);
    return kelbo::bench::heap_taken(__libc_realloc(p, n));
}
void free(void* p) noexcept {
    kelbo::bench::heap_given_back(p);
    __libc_free(p);
}
void* memalign(std::size_t align, std::size_t n) noexcept {
    return kelbo::bench::heap_taken(__libc_memalign(align, n));
}
void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
    return kelbo::bench::heap_taken(__libc_memalign(align, n));
}
int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
    void* p = kelbo::bench::heap_taken(__libc_memalign(align, n));
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
