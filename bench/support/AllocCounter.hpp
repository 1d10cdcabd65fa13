// Counts every heap allocation of the benchmark program, so a frame can be shown to allocate nothing.
#pragma once

#include <cstdint>

namespace bench {

/// Allocations made through any form of operator new since the program started.
[[nodiscard]] std::uint64_t allocations();

} // namespace bench
