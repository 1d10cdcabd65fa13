// Scene changes that show both scenes for a while: fade through black, clockwise radial wipe.
#pragma once

#include "scene/Scene.hpp"

#include <cstdint>

namespace eng {

/// While it runs both scenes live: the outgoing keeps its timers and actions, the incoming
/// entered when the transition started. No input reaches either. At the end the outgoing
/// exits and is released and the incoming becomes the running scene.
class TransitionScene : public Scene {
public:
    /// 0 at the start, 1 at the end.
    [[nodiscard]] double progress() const;
    /// "fade" or "radial_cw".
    [[nodiscard]] virtual const char* kindName() const = 0;
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] Scene* inScene() const { return m_in.get(); }
    [[nodiscard]] Scene* outScene() const { return m_out.get(); }
    [[nodiscard]] double elapsed() const { return m_elapsed; }

    // The director's steps.
    /// Takes the outgoing scene (may be null) and enters the incoming.
    void start(Scene* out);
    /// Adds dt; true once the whole duration has passed.
    bool advance(double dt);
    /// Exits and releases the outgoing scene; hands back the incoming (still entered).
    Scene* finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    /// Null `next` (or a transition as `next`) fails.
    bool initWithDuration(double duration, Scene* next);

protected:
    TransitionScene();
    ~TransitionScene() override;
    void visitScene(Scene* s, Renderer& r, const AffineTransform& parentToFrame, float opacity);

private:
    RefPtr<Scene> m_in;
    RefPtr<Scene> m_out;
    double m_duration = 0;
    double m_elapsed = 0;
    std::int64_t m_frames = 0;
};

/// First half: the outgoing scene darkens to black; second half: the incoming appears.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(double duration, Scene* next);
    [[nodiscard]] const char* kindName() const override { return "fade"; }
    void visit(Renderer& r, const AffineTransform& parentToFrame, float parentOpacity) override;
};

/// The incoming scene is uncovered by a hand sweeping clockwise from twelve o'clock.
class TransitionProgressRadialCW : public TransitionScene {
public:
    static TransitionProgressRadialCW* create(double duration, Scene* next);
    [[nodiscard]] const char* kindName() const override { return "radial_cw"; }
    void visit(Renderer& r, const AffineTransform& parentToFrame, float parentOpacity) override;
};

} // namespace eng
