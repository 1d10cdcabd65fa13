// Particle effects: emission, motion, the end of a finite effect, and drawing.
#include "particles/ParticleSystem.hpp"

#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "core/Trace.hpp"
#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/Director.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Moves on only when an effect initialises successfully, so failed creates do not shift the
// particles of later ones.
std::uint32_t g_seedCounter = 0;
std::size_t g_updating = 0;

/// Spreads consecutive counter values over the whole state space (never zero).
std::uint32_t seedFrom(std::uint32_t n) {
    std::uint32_t z = n * 0x9E3779B9u + 0x7F4A7C15u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    // Zero has to be replaced: xorshift maps it to itself, and every draw would then be -1.
    return z ? z : 0x6D2B79F5u;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // The director was given the address of m_stepper, a member that dies with this object.
    stopUpdating();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) {
        return false;
    }
    auto config = ParticleConfig::load(plistFile); // logs its own line on failure
    if (!config) {
        return false;
    }
    if (!Assets::exists(config->texture)) {
        log::write("particles: cannot load \"%s\": texture \"%s\" not found", plistFile.c_str(),
                   config->texture.c_str());
        return false;
    }
    Texture* tex = nullptr;
    bool cacheLogged = false;
    {
        // The cache logs an unreadable picture only the first time; every failed create logs once.
        log::Capture heard;
        tex = TextureCache::instance().get(config->texture);
        // Has to be read while `heard` still exists, hence the flag declared outside the block.
        cacheLogged = !heard.lines().empty();
    }
    if (!tex) {
        if (!cacheLogged) {
            log::write("particles: cannot load \"%s\": texture \"%s\" is not a readable picture",
                       plistFile.c_str(), config->texture.c_str());
        }
        return false;
    }
    m_file = plistFile;
    m_config = std::move(*config);
    m_texture = tex;
    m_rng = seedFrom(g_seedCounter++);
    // Room for the full count at once, so emission never reallocates in mid-effect.
    m_particles.reserve(static_cast<std::size_t>(m_config.count));
    return true;
}

void ParticleSystem::resetSeeds() {
    g_seedCounter = 0;
}

std::size_t ParticleSystem::updatingCount() {
    return g_updating;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    Vec2 world = nodeToWorldTransform().apply({0, 0});
    trace::particle(m_file, world.x, world.y);
    // A finished effect that enters the scene again stays still until resetSystem().
    if (m_active) {
        startUpdating();
    }
}

void ParticleSystem::onExit() {
    // m_active and the particles are left alone, so an unfinished effect carries on where it was
    // when it enters again.
    stopUpdating();
    Node::onExit();
}

void ParticleSystem::stopSystem() {
    // Does not finish the effect itself; update() does so once no particle is left.
    m_emitting = false;
}

void ParticleSystem::resetSystem() {
    m_particles.clear();
    // clear() keeps the capacity, so this allocates only after finish() has given the buffer away.
    // The generator is not reseeded, so a replay draws different particles.
    m_particles.reserve(static_cast<std::size_t>(m_config.count));
    m_elapsed = 0;
    m_emitCarry = 0;
    m_emitting = true;
    m_active = true;
    // Outside the running scene, onEnter() registers it later because m_active is set.
    if (isRunning()) {
        startUpdating();
    }
}

float ParticleSystem::randomMinus1To1() {
    // xorshift32
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // Uses the upper 24 bits, as many as a float holds exactly. The result runs from -1 up to just
    // under 1: a state of 0x80000000 gives 8388608, and so 0.
    return static_cast<float>(m_rng >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = m_config;
    Particle p;
    // Braces evaluate left to right, which fixes the order of the draws. Adding or moving a draw
    // changes every later particle of the same seed.
    p.pos = {c.spread.x * randomMinus1To1(), c.spread.y * randomMinus1To1()};
    float angle = (c.angle + c.angleVariance * randomMinus1To1()) * (kPi / 180.0f);
    float speed = c.speed + c.speedVariance * randomMinus1To1();
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    // The floor keeps the divisions by life below from hitting zero when the variance reaches the
    // life itself.
    p.life = std::max(c.life + c.lifeVariance * randomMinus1To1(), 1e-4f);
    float startSize = std::max(c.startSize + c.startSizeVariance * randomMinus1To1(), 0.0f);
    float endSize = std::max(c.endSize + c.endSizeVariance * randomMinus1To1(), 0.0f);
    p.size = startSize;
    // Linear change over the whole life: from 10 to 30 in 2 seconds is +10 per second.
    p.sizeDelta = (endSize - startSize) / p.life;
    p.spin = c.startSpin;
    p.spinDelta = (c.endSpin - c.startSpin) / p.life;
    auto vary = [this](const Color4& base, const Color4& var) {
        return Color4{
            clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
            clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1())};
    };
    Color4 start = vary(c.startColor, c.startColorVariance);
    Color4 end = vary(c.endColor, c.endColorVariance);
    p.color = start;
    p.colorDelta = {(end.r - start.r) / p.life, (end.g - start.g) / p.life, (end.b - start.b) / p.life,
                    (end.a - start.a) / p.life};
    m_particles.push_back(p); // within the reserved capacity: count is never exceeded
    ++m_emitted;
}

void ParticleSystem::update(double step) {
    if (!m_active) {
        return;
    }
    const auto dt = static_cast<float>(step);
    // Age and move the live ones; the dead are replaced by the last (order does not matter).
    const Vec2 g = m_config.gravity;
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        // Tested before moving. `i` stays put after a removal, because the particle brought in
        // from the end has not been stepped yet.
        if (p.age >= p.life) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Velocity first, then position with the new velocity; swapping the two would alter every
        // path.
        p.vel += g * dt;
        p.pos += p.vel * dt;
        p.size = std::max(p.size + p.sizeDelta * dt, 0.0f);
        p.spin += p.spinDelta * dt;
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        ++i;
    }

    // Emit what the rate owes for the part of this step that lies within the duration.
    const double before = m_elapsed;
    m_elapsed += step;
    if (m_emitting) {
        // Time past the duration earns nothing: with a duration of 1, a step from 0.99 to 1.01
        // counts for 0.01 seconds.
        double until = m_config.endless() ? m_elapsed : std::min(m_elapsed, double(m_config.duration));
        if (until > before) {
            // The fraction is carried over: at rate 90 and 1/60 s steps the carry becomes 1.5, one
            // particle leaves and 0.5 stays; the next step reaches 2 and emits two.
            m_emitCarry += m_config.rate * (until - before);
        }
        const auto cap = static_cast<std::size_t>(m_config.count);
        // A tiny tolerance so that rate * time landing on a whole number counts as whole.
        while (m_emitCarry >= 1.0 - 1e-9) {
            // Spent even when the buffer is full, so blocked particles are lost and do not burst
            // out once room appears.
            m_emitCarry -= 1.0;
            if (m_particles.size() < cap) {
                emitOne();
            }
        }
        // The tolerance absorbs rounding in the summed steps, which might otherwise keep emission
        // on for one step more.
        if (!m_config.endless() && m_elapsed >= double(m_config.duration) - 1e-9) {
            m_emitting = false;
        }
    }
    // Comes after emission, so an effect is not ended in a step that has just produced particles.
    if (!m_emitting && m_particles.empty()) {
        finish();
    }
}

void ParticleSystem::finish() {
    m_active = false;
    m_emitting = false;
    // Swapping with an empty vector releases the memory; clear() would keep it.
    std::vector<Particle>().swap(m_particles);
    stopUpdating();
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& toFrame, float opacity) {
    if (m_particles.empty() || !m_texture) {
        return;
    }
    const Texture& tex = *m_texture;
    const float w = static_cast<float>(tex.width());
    const float h = static_cast<float>(tex.height());
    if (w <= 0 || h <= 0) {
        return;
    }
    for (const Particle& p : m_particles) {
        // Texture centred on the particle, scaled to its size, turned clockwise by its spin.
        const float s = p.size / w;
        // Negated because a positive angle turns counter-clockwise with y pointing up.
        const float rad = -p.spin * (kPi / 180.0f);
        const float cs = std::cos(rad) * s;
        const float sn = std::sin(rad) * s;
        AffineTransform local{cs, sn, -sn, cs, 0, 0};
        // Chosen so that the texture's middle lands on p.pos. Size sets the width and the height
        // follows: a 64x32 texture at size 16 has s = 0.25 and is drawn 16x8.
        local.tx = p.pos.x - (local.a * w * 0.5f + local.c * h * 0.5f);
        local.ty = p.pos.y - (local.b * w * 0.5f + local.d * h * 0.5f);
        // update() does not clamp colours, so rounding could leave them slightly outside 0..1.
        Color4 tint{clamp01(p.color.r), clamp01(p.color.g), clamp01(p.color.b), clamp01(p.color.a) * opacity};
        r.drawTexture(tex, toFrame.after(local), tint, m_config.blend);
    }
}

void ParticleSystem::startUpdating() {
    // onEnter() and resetSystem() can both ask; the guard keeps one registration and a correct
    // g_updating.
    if (m_registered) {
        return;
    }
    m_registered = true;
    ++g_updating;
    Director::instance().addFrameUpdatable(&m_stepper);
}

void ParticleSystem::stopUpdating() {
    // Makes repeated calls harmless: finish(), onExit() and the destructor may all come here for
    // the same effect.
    if (!m_registered) {
        return;
    }
    m_registered = false;
    --g_updating;
    Director::instance().removeFrameUpdatable(&m_stepper);
}

} // namespace eng
