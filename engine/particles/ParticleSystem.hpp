// A particle effect node: emits, moves and draws textured particles described by a particle file.
#pragma once

#include "core/Ref.hpp"
#include "particles/ParticleConfig.hpp"
#include "scene/Director.hpp"
#include "scene/Node.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture;

/// Particles live in the node's own space: the emitter sits at the node's origin and
/// the whole effect moves, scales and rotates with the node. The node steps itself once a
/// frame (dt = 1/60) while it is in the running scene and has work to do; an effect whose
/// duration is over and whose last particle has died frees its buffer, stops stepping and
/// costs nothing more, though it stays in the tree.
///
///     auto* fx = ParticleSystem::create("yanhua.plist");
///     fx->setScale(sx, sy);
///     fx->setPosition(x, y);
///     layer->addChild(fx, 100);
class ParticleSystem : public Node {
public:
    /// Null and one log line when the file or its texture cannot be loaded.
    static ParticleSystem* create(const std::string& plistFile);

    [[nodiscard]] const char* kind() const override { return "particles"; }
    [[nodiscard]] const std::string& file() const { return m_file; }
    [[nodiscard]] const ParticleConfig& config() const { return m_config; }
    [[nodiscard]] Texture* texture() const { return m_texture.get(); }

    /// Still emitting or still has live particles.
    [[nodiscard]] bool isActive() const { return m_active; }
    /// Live particles now.
    [[nodiscard]] int particleCount() const { return static_cast<int>(m_particles.size()); }
    /// Most live particles at once (the file's count).
    [[nodiscard]] int totalParticles() const { return m_config.count; }
    /// Particles emitted since the start.
    [[nodiscard]] int emittedCount() const { return m_emitted; }
    /// Seconds simulated since the start.
    [[nodiscard]] double elapsed() const { return m_elapsed; }
    /// Capacity of the particle buffer (zero once finished).
    [[nodiscard]] std::size_t bufferCapacity() const { return m_particles.capacity(); }
    /// Stepped by the frame loop now.
    [[nodiscard]] bool isUpdating() const { return m_registered; }

    /// Stops emitting; live particles play out.
    void stopSystem();
    /// Starts the effect over: live particles cleared, emission from the beginning, stepped
    /// again if it had finished. Keeps its buffer, so a re-triggered effect allocates only
    /// when it had finished and freed it.
    void resetSystem();

    /// One simulation step of `dt` seconds (the frame loop calls it with 1/60).
    void update(double dt);

    /// Effects being stepped by the frame loop, over all instances.
    [[nodiscard]] static std::size_t updatingCount();
    /// Restarts the seed counter, so the next effects repeat the same particles (tests).
    static void resetSeeds();

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& r, const AffineTransform& toFrame, float opacity) override;

protected:
    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);

private:
    struct Particle {
        Vec2 pos;
        Vec2 vel;
        float age = 0;
        float life = 1;
        float size = 0;
        float sizeDelta = 0; // per second
        float spin = 0;
        float spinDelta = 0;
        Color4 color;
        Color4 colorDelta;
    };

    /// The frame loop's handle on this effect.
    class Stepper : public FrameUpdatable {
    public:
        explicit Stepper(ParticleSystem& owner) : m_owner(owner) {}
        void frameUpdate(double dt) override { m_owner.update(dt); }

    private:
        ParticleSystem& m_owner;
    };

    /// Small xorshift generator of the effect's own, so the game's random source is left alone.
    [[nodiscard]] float randomMinus1To1();
    void emitOne();
    void finish();
    void startUpdating();
    void stopUpdating();

    Stepper m_stepper{*this};
    std::string m_file;
    ParticleConfig m_config;
    RefPtr<Texture> m_texture;
    std::vector<Particle> m_particles;
    double m_elapsed = 0;
    double m_emitCarry = 0;
    int m_emitted = 0;
    std::uint32_t m_rng = 1;
    bool m_emitting = true;
    bool m_active = true;
    bool m_registered = false;
};

} // namespace eng
