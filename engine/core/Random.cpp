// Mersenne twister behind the random source: uniform and well understood.
#include "core/Random.hpp"

#include <random>

namespace eng {

namespace {
std::mt19937& engine() {
    static std::mt19937 e(5489u);
    return e;
}
} // namespace

void Random::seed(std::uint32_t s) {
    engine().seed(s);
}
std::uint32_t Random::next() {
    return static_cast<std::uint32_t>(engine()());
}

} // namespace eng
