// Replaces operator new and delete for the whole benchmark program; every form funnels into one counter.
#include "support/AllocCounter.hpp"

#include <cstdlib>
#include <new>

namespace {
std::uint64_t g_allocations = 0; // the frame loop runs on one thread

// The count goes up before malloc runs, so a failed request counts too. A zero size becomes 1
// because malloc(0) may return null, which the throwing operator new would report as out of
// memory.
void* take(std::size_t n) {
    ++g_allocations;
    return std::malloc(n != 0 ? n : 1);
}

void* takeAligned(std::size_t n, std::align_val_t a) {
    ++g_allocations;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at 64 gives 163 / 64 * 64 = 128. Zero bytes rounds to 0, so one full alignment unit is
    // requested instead.
    const auto align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    return std::aligned_alloc(align, size != 0 ? size : align);
}
} // namespace

namespace bench {
std::uint64_t allocations() {
    return g_allocations;
}
} // namespace bench

void* operator new(std::size_t n) {
    if (void* p = take(n)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // Forwarding to the scalar form counts the request once and leaves the throw there.
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // Null goes straight back to the caller, since this form must not throw.
    return take(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return take(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = takeAligned(n, a)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return ::operator new(n, a);
}
void operator delete(void* p) noexcept {
    // free accepts blocks from both malloc and aligned_alloc, so the sized and aligned deletes can
    // ignore their extra arguments. The counter never goes down.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
