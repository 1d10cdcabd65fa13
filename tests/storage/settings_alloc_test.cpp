// Reading a key every frame must not allocate: counts allocations around getInteger.
#include "storage/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

#if TRELVASK_COUNT_ALLOCS
namespace {
std::atomic<long> g_allocs{0};
}
// Not inlined, so a tool that replaces new and delete (valgrind) sees matching pairs.
__attribute__((noinline)) void* operator new(std::size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
// Through the unsized one: valgrind replaces that but not this in the program itself.
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace {
/// False where something else serves operator new (valgrind): counting would then prove nothing.
bool countingWorks() {
    const long before = g_allocs.load();
    auto* probe = new std::string(100, 'x');
    const bool seen = g_allocs.load() > before;
    delete probe;
    return seen;
}
} // namespace
#endif

namespace {

TEST(StoreAllocation, GetIntegerAllocatesNothingOnceLoaded) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    if (!countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    eng::SettingsStore store;
    eng::SettingsStore::setDataDir("/nonexistent-trelvask-dir");
    store.setInteger("chack_lock_level", 2); // longer than the short-string buffer
    store.setInteger("temp", 1);
    const std::string key = "chack_lock_level";
    const long before = g_allocs.load();
    int sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += store.getInteger("chack_lock_level");
        sum += store.getInteger(key);
        sum += store.getInteger(std::string_view("temp"));
        sum += store.getInteger("absent key that is rather long", 0);
    }
    EXPECT_EQ(g_allocs.load() - before, 0);
    EXPECT_EQ(sum, 500);
    eng::SettingsStore::setDataDir("");
#endif
}

} // namespace
