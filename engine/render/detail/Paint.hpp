// What both renderers must compute alike, so the GPU's frames agree with the software's.
#pragma once

#include "core/Math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace eng::paint {

/// A colour channel in [0, 1] as the byte both renderers write.
inline std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

/// The unit vector at `degrees` clockwise from up. Frame y grows downwards, so "clockwise" turns
/// from up towards +x.
inline Vec2 direction(float degrees) {
    const float r = degrees * (std::numbers::pi_v<float> / 180.0f);
    return {std::sin(r), -std::cos(r)};
}

} // namespace eng::paint
