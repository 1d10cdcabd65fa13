// The game's clock rate: one constant for every place that turns seconds into frames.
#pragma once

namespace eng {

/// Frames a second: the virtual clock steps 1/60 s a frame headless, and the backends pace to it.
inline constexpr int kFramesPerSecond = 60;
/// Seconds a frame.
inline constexpr double kFrameTime = 1.0 / kFramesPerSecond;

} // namespace eng
