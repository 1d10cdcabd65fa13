// Easing curves: one table of functions from progress t to eased progress.
#pragma once

namespace eng {

/// Each curve maps 0 to 0 and 1 to 1 exactly; in between a curve may leave [0, 1]
/// (the back curves overshoot).
enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
};

/// Eased progress for t; t <= 0 gives 0 and t >= 1 gives 1 exactly, whatever the curve.
[[nodiscard]] float ease(Ease curve, float t);

/// Overshoot of the back curves (about 10 % past the end for BackOut).
inline constexpr float kBackOvershoot = 1.70158f;

} // namespace eng
