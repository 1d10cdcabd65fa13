// Counts the heap allocations of the program that links it: replaces the global operator new and delete,
// or, under the address sanitizer, listens to its allocator.
#include "support/AllocCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

namespace alloc_counter {

long allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

bool countingWorks() {
    const long before = allocations();
    auto* probe = new std::vector<int>(100);
    const bool seen = allocations() > before;
    delete probe;
    return seen;
}

} // namespace alloc_counter

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer serves every form of new itself and checks each is freed by its match, so nothing
// is replaced; its allocator's hook counts instead (every heap allocation, malloc's included).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void onMalloc(const volatile void*, std::size_t) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void onFree(const volatile void*) {}
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace

#else

namespace {
void* take(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n != 0 ? n : 1);
}

void* takeAligned(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    return std::aligned_alloc(align, size != 0 ? size : align);
}
} // namespace

// Only the plain and the aligned pair are replaced: the C++ runtime's array and nothrow forms call
// these, so every form is counted. Not inlined, and the sized deletes go through the unsized ones,
// so a tool that replaces new and delete itself (valgrind) still sees matching pairs.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (void* p = take(n)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
__attribute__((noinline)) void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = takeAligned(n, a)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    ::operator delete(p, a);
}

#endif
