// Reading a key every frame must not allocate: counts allocations around getInteger.
#include "storage/SettingsStore.hpp"
#include "support/AllocCounter.hpp"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// Reads go uncounted in this branch: the test below skips itself when the value is 0.
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

namespace {

TEST(StoreAllocation, GetIntegerAllocatesNothingOnceLoaded) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    if (!alloc_counter::countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    eng::SettingsStore store;
    eng::SettingsStore::setDataDir("/nonexistent-trelvask-dir");
    store.setInteger("chack_lock_level", 2); // longer than the short-string buffer
    store.setInteger("temp", 1);
    const std::string key = "chack_lock_level";
    // Taken after the store is filled and the std::string key is built, so their own allocations
    // stay outside the count.
    const long before = alloc_counter::allocations();
    int sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += store.getInteger("chack_lock_level");
        sum += store.getInteger(key);
        sum += store.getInteger(std::string_view("temp"));
        // A long absent key: making a std::string of it for the lookup would allocate and show up
        // in the count.
        sum += store.getInteger("absent key that is rather long", 0);
    }
    EXPECT_EQ(alloc_counter::allocations() - before, 0);
    // Guards against reads that are cheap but wrong: 100 rounds of 2 + 2 + 1 + 0 give 500.
    EXPECT_EQ(sum, 500);
    eng::SettingsStore::setDataDir("");
#endif
}

} // namespace
