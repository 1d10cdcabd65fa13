// What each backend implements of the contract, as one table: docs/platforms.md shows it, and a
// test holds the two together.
#pragma once

#include <array>
#include <string_view>

namespace eng {

/// The features a backend may offer, in the order of the table's rows.
enum class Feature {
    Touch,
    Mouse,
    Keys,
    Audio,
    Gpu,
    Software,
    Storage,
    Lifecycle,
    SafeArea,
    Resize,
    ContextLoss
};

inline constexpr std::array<std::string_view, 11> kFeatureNames = {
    "touch",   "mouse",     "keys",      "audio",  "GPU",         "software",
    "storage", "lifecycle", "safe area", "resize", "context loss"};

struct BackendFeatures {
    /// The backend's `Platform::name()`.
    std::string_view backend;
    /// Indexed by Feature.
    std::array<bool, 11> has;

    [[nodiscard]] constexpr bool offers(Feature f) const { return has[static_cast<std::size_t>(f)]; }
};

// clang-format off
inline constexpr std::array<BackendFeatures, 4> kBackendFeatures = {{
    //           touch  mouse  keys   audio  GPU    softw. storage life.  safe   resize lost
    {"headless", {true,  false, true,  false, true,  true,  true,  true,  false, false, false}},
    {"sdl",      {true,  true,  true,  true,  true,  true,  true,  true,  false, true,  false}},
    {"web",      {true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true}},
    {"template", {false, false, false, false, false, false, false, false, false, false, false}},
}};
// clang-format on

} // namespace eng
