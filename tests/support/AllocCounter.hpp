// Counts every heap allocation of the program that links it, so a test or benchmark can show that a path
// allocates nothing.
#pragma once

namespace alloc_counter {

/// Allocations made through any form of operator new since the program started.
[[nodiscard]] long allocations();

/// False where something else serves operator new (valgrind): counting would then prove nothing.
[[nodiscard]] bool countingWorks();

} // namespace alloc_counter
