// The description of a particle effect, read from a "trelvask-particles-1" property-list file.
#pragma once

#include "core/Math.hpp"
#include "render/Renderer.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace eng {

/// Every field comes from the file's key of the same name. Angles in degrees (0 = +x,
/// 90 = up), times in seconds, sizes in pixels, colours r g b a in 0..1.
struct ParticleConfig {
    /// Most live particles a file may ask for.
    static constexpr int kMaxCount = 10000;

    std::string texture;
    int count = 0;
    /// -1: emits for ever.
    float duration = -1;
    float rate = 0;
    float life = 0;
    float lifeVariance = 0;
    float speed = 0;
    float speedVariance = 0;
    float angle = 0;
    float angleVariance = 0;
    Vec2 gravity;
    Vec2 spread;
    float startSize = 0;
    float startSizeVariance = 0;
    float endSize = 0;
    float endSizeVariance = 0;
    Color4 startColor;
    Color4 startColorVariance{0, 0, 0, 0};
    Color4 endColor;
    Color4 endColorVariance{0, 0, 0, 0};
    BlendMode blend = BlendMode::Normal;
    float startSpin = 0;
    float endSpin = 0;

    [[nodiscard]] bool endless() const { return duration < 0; }

    /// Reads the XML text of a file. Null on anything malformed; `error` (if given) then
    /// says what is wrong, naming the key.
    [[nodiscard]] static std::optional<ParticleConfig> parse(std::string_view xml, std::string* error);

    /// Reads the named asset once per run (results, failures included, are kept by the
    /// file's full path). A failure writes one log line naming the file and the fault.
    [[nodiscard]] static std::optional<ParticleConfig> load(const std::string& file);
    /// Forgets what load() has read (tests that rewrite a file).
    static void clearCache();
};

} // namespace eng
