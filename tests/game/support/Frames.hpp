// Frames the game tests launch on: a label for the test's name and the frame in pixels.
#pragma once

#include "core/Math.hpp"

namespace game_test {

struct Frame {
    const char* label;
    eng::Size size;
};

inline const Frame kReferenceFrame{"1024x768", {1024, 768}};
/// The frames of the small screen classes (designs 568 x 320 and 480 x 320).
inline const Frame kSmallClassFrames[] = {
    {"1136x640", {1136, 640}}, {"568x320", {568, 320}}, {"960x640", {960, 640}}, {"480x320", {480, 320}}};

} // namespace game_test
