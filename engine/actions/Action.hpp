// Base classes of timed node actions: run by the ActionManager, stepped by frame time.
#pragma once

#include "actions/ActionTarget.hpp"
#include "core/Ref.hpp"

namespace eng {

/// An action changes its target node over time. The manager starts it, steps it once a
/// frame with the frame time and removes it once it is done. `step` returns the part of dt
/// it did not use, so actions chained in a sequence or repeated stay exact across frame
/// boundaries. A stopped action has no target.
class Action : public Ref {
public:
    /// (Re)starts the action on `target`, taking its start values from the node as it is now.
    virtual void startWithTarget(ActionTarget* target);
    /// Advances by dt seconds; returns the time not used (dt itself when already done).
    virtual double step(double dt) = 0;
    [[nodiscard]] virtual bool isDone() const = 0;
    /// Detaches from the target; the node keeps the values it has.
    virtual void stop();
    /// A fresh copy, not started, autoreleased (null when out of memory).
    [[nodiscard]] virtual Action* clone() const = 0;

    [[nodiscard]] ActionTarget* target() const { return m_target; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

private:
    ActionTarget* m_target = nullptr;
    int m_tag = -1;
};

/// An action with a known length in seconds.
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] double duration() const { return m_duration; }
    /// Same kind of action, not started (FiniteTimeAction so sequences can hold it).
    [[nodiscard]] FiniteTimeAction* clone() const override = 0;

protected:
    explicit FiniteTimeAction(double duration) : m_duration(duration) {}

private:
    double m_duration = 0;
};

/// Progress-based action: each step maps the elapsed time to t in [0, 1] and calls
/// update(t). The step that reaches the duration (within 1 µs, so float durations and
/// summed frame times land on their frame) calls update(1.0f) exactly, once.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return m_done; }
    /// Applies progress t (0 = start values, 1 = end values; easings may go beyond).
    virtual void update(float t) = 0;
    [[nodiscard]] ActionInterval* clone() const override = 0;
    [[nodiscard]] double elapsed() const { return m_elapsed; }

    /// True when `elapsed` counts as having reached `duration`.
    [[nodiscard]] static bool reached(double elapsed, double duration);
    /// Factories refuse negative and non-finite durations; 0 means "at the first step".
    [[nodiscard]] static bool validDuration(double duration);

protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}

private:
    double m_elapsed = 0;
    bool m_done = false;
};

/// An action that happens at once (duration 0): its first step performs it.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return m_done; }
    [[nodiscard]] ActionInstant* clone() const override = 0;

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    /// What the action does, on its target.
    virtual void execute(ActionTarget* target) = 0;

private:
    bool m_done = false;
};

} // namespace eng
