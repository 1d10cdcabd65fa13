// The easing table: every curve the actions offer, indexed by Ease.
#include "actions/Easing.hpp"

#include <cmath>
#include <iterator>
#include <numbers>

namespace eng {

namespace {

// Turns linear progress t into eased progress through a table of small formulas. ease() settles
// the ends itself, then uses the Ease value as an index into kCurves. So the curves run just for t
// strictly between 0 and 1, and they keep no state between calls.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

float linear(float t) {
    return t;
}
float quadIn(float t) {
    return t * t;
}
float quadOut(float t) {
    return -t * (t - 2);
}
float quadInOut(float t) {
    t *= 2;
    if (t < 1) {
        return 0.5f * t * t;
    }
    t -= 1;
    // Second half, continuing from 0.5: t = 0.75 becomes 1.5, then 0.5, and gives 0.875.
    return -0.5f * (t * (t - 2) - 1);
}
float sineIn(float t) {
    return 1 - std::cos(t * kHalfPi);
}
float sineOut(float t) {
    return std::sin(t * kHalfPi);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1);
}
float backIn(float t) {
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float backInOut(float t) {
    constexpr float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) {
        return 0.5f * (t * t * ((s + 1) * t - s));
    }
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

using Curve = float (*)(float);
// Entries must stand in the order of Ease; the assert below compares just the count, so swapped
// entries would still compile.
constexpr Curve kCurves[] = {linear,  quadIn,    quadOut, quadInOut, sineIn,
                             sineOut, sineInOut, backIn,  backOut,   backInOut};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == static_cast<int>(Ease::BackInOut) + 1,
              "one curve per Ease value");

} // namespace

float ease(Ease curve, float t) {
    // The ends are pinned so every eased action lands exactly.
    if (!(t > 0)) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // A negative value becomes a huge unsigned one, so a single bound check catches both sides;
    // out of range gives t uneased.
    auto i = static_cast<unsigned>(curve);
    return i < std::size(kCurves) ? kCurves[i](t) : t;
}

} // namespace eng
