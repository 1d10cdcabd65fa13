// The game's uniform 32-bit random source, seedable for tests and scripted runs.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    static void seed(std::uint32_t s);
    /// Uniform over the whole 32-bit range.
    [[nodiscard]] static std::uint32_t next();
};

} // namespace eng
