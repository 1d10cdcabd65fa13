// The actions the game runs on nodes: moves, scales, rotations, timing, groups, easing, frames.
#pragma once

#include "actions/Action.hpp"
#include "actions/Easing.hpp"
#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

// Every create() returns an autoreleased action, or null on bad input (negative or
// non-finite duration, null or empty parts) or when out of memory.

/// Moves by `delta` over the duration, relative to wherever the node is: each step adds the
/// change of this move's offset since its previous step, so moves running together add up
/// and a node moved by someone else keeps that movement. When nothing else moved the node,
/// the last step lands exactly on start + delta.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    [[nodiscard]] MoveBy* clone() const override;

protected:
    MoveBy(double duration, Vec2 delta) : ActionInterval(duration), m_delta(delta) {}
    Vec2 m_delta;
    Vec2 m_end; // where the move alone ends

private:
    Vec2 m_start;
    Vec2 m_previous;      // the node's position after our last step
    double m_othersX = 0; // movement by others since start, kept in double so it adds up exactly
    double m_othersY = 0;
};

/// Computes delta = target - start when it starts, then moves like MoveBy; when nothing
/// else moved the node the last step lands exactly on `target`.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 target);
    void startWithTarget(ActionTarget* target) override;
    [[nodiscard]] MoveTo* clone() const override;

private:
    MoveTo(double duration, Vec2 target) : MoveBy(duration, {}), m_target(target) {}
    Vec2 m_target;
};

/// Scales from the node's scale at start to (sx, sy); the last step sets exactly (sx, sy).
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    [[nodiscard]] ScaleTo* clone() const override;

private:
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), m_endX(sx), m_endY(sy) {}
    float m_startX = 1, m_startY = 1;
    float m_endX, m_endY;
};

/// Turns to `degrees` the shorter way round. With r the node's rotation at start: when
/// |degrees - r| <= 180 it turns straight to `degrees` and ends exactly on it; otherwise
/// it turns by (degrees - r) wrapped into (-180, 180] and ends at r plus that turn. The
/// node's rotation is never normalised: from 350 to 10 it turns +20 and ends at 370.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    [[nodiscard]] RotateTo* clone() const override;
    /// The turn RotateTo makes from `from` to `to` (the rule above).
    [[nodiscard]] static float shortestTurn(float from, float to);

private:
    RotateTo(double duration, float degrees) : ActionInterval(duration), m_degrees(degrees) {}
    float m_degrees;
    float m_start = 0;
    float m_turn = 0;
    float m_end = 0;
};

/// Turns by `deltaDegrees` from the rotation at start; ends exactly on start + delta.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    [[nodiscard]] RotateBy* clone() const override;

private:
    RotateBy(double duration, float delta) : ActionInterval(duration), m_delta(delta) {}
    float m_delta;
    float m_start = 0;
};

/// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    [[nodiscard]] DelayTime* clone() const override;

private:
    explicit DelayTime(double duration) : ActionInterval(duration) {}
};

/// Runs its parts one after another. A part starts in the step in which the previous one
/// ends, with the time that one left over, so instant parts happen in the frame the
/// sequence reaches them. Duration: the sum of the parts. Under an easing (update(t)) it
/// follows the eased time forwards only.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(ActionTarget* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return m_current >= m_actions.size(); }
    void update(float t) override;
    void stop() override;
    [[nodiscard]] Sequence* clone() const override;

private:
    Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, double duration);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::size_t m_current = 0;
    double m_time = 0; // time used so far, for update(t)
};

/// Runs its parts together, all started at once; done when the longest is done (its
/// duration). Under an easing (update(t)) it follows the eased time forwards only.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(ActionTarget* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return m_finished; }
    void update(float t) override;
    void stop() override;
    [[nodiscard]] Spawn* clone() const override;

private:
    Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, double duration);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    bool m_finished = false;
    double m_time = 0;
};

/// Restarts its action, with the time it left over, each time it ends; never done. Null
/// for an action of zero duration (it would repeat endlessly within one frame).
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(ActionTarget* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return false; }
    void stop() override;
    [[nodiscard]] RepeatForever* clone() const override;
    [[nodiscard]] ActionInterval* inner() const { return m_inner.get(); }

private:
    explicit RepeatForever(ActionInterval* inner) : m_inner(inner) {}
    RefPtr<ActionInterval> m_inner;
};

/// Plays its action with eased progress (see Easing.hpp); same duration, lands exactly.
class EaseAction : public ActionInterval {
public:
    static EaseAction* create(ActionInterval* action, Ease curve);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    void stop() override;
    [[nodiscard]] EaseAction* clone() const override;
    [[nodiscard]] Ease curve() const { return m_curve; }
    [[nodiscard]] ActionInterval* inner() const { return m_inner.get(); }

protected:
    EaseAction(ActionInterval* inner, Ease curve)
        : ActionInterval(inner->duration()), m_inner(inner), m_curve(curve) {}

private:
    RefPtr<ActionInterval> m_inner;
    Ease m_curve;
};

/// Back-out easing: overshoots the end slightly, then settles exactly on it.
class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(ActionInterval* action);
    [[nodiscard]] EaseBackOut* clone() const override;

private:
    explicit EaseBackOut(ActionInterval* inner) : EaseAction(inner, Ease::BackOut) {}
};

/// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    [[nodiscard]] Hide* clone() const override { return create(); }

private:
    Hide() = default;
    void execute(ActionTarget* target) override;
};

/// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    [[nodiscard]] Show* clone() const override { return create(); }

private:
    Show() = default;
    void execute(ActionTarget* target) override;
};

/// Calls a function (once per run).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    [[nodiscard]] CallFunc* clone() const override { return create(m_fn); }

private:
    explicit CallFunc(std::function<void()> fn) : m_fn(std::move(fn)) {}
    void execute(ActionTarget* target) override;
    std::function<void()> m_fn;
};

/// The frames of a frame animation: picture files shown `delayPerFrame` seconds each.
class Animation : public Ref {
public:
    /// Null for no frames or a delay that is not positive.
    static Animation* create(std::vector<std::string> pictureFiles, float delayPerFrame);
    [[nodiscard]] const std::vector<std::string>& frames() const { return m_frames; }
    [[nodiscard]] float delayPerFrame() const { return m_delay; }
    /// One cycle: frame count times the delay.
    [[nodiscard]] double duration() const { return static_cast<double>(m_delay) * m_frames.size(); }

private:
    Animation(std::vector<std::string> frames, float delay) : m_frames(std::move(frames)), m_delay(delay) {}
    std::vector<std::string> m_frames;
    float m_delay;
};

/// Shows frame i of the animation on the target sprite from time i * delay (frame 0 at
/// start); one cycle lasts count * delay; under RepeatForever it cycles. The picture is
/// set only when the frame changes (through the texture cache). A target that is not a
/// sprite is left alone; a frame whose picture is missing keeps the previous picture.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    [[nodiscard]] Animate* clone() const override;
    [[nodiscard]] Animation* animation() const { return m_animation.get(); }
    /// The frame last shown, -1 before the first.
    [[nodiscard]] int currentFrame() const { return m_shown; }

private:
    explicit Animate(Animation* animation) : ActionInterval(animation->duration()), m_animation(animation) {}
    RefPtr<Animation> m_animation;
    int m_shown = -1;
};

} // namespace eng
