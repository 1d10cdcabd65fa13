// Moves, scales, rotations, delays, groups, repetition, easing and instant actions.
#include "actions/Actions.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace eng {

namespace {

// Lets a null pass through, so each factory can return the result of a nothrow new directly and
// give its caller null when memory runs out.
template <class T> T* autoreleased(T* p) {
    if (p != nullptr) {
        p->autorelease();
    }
    return p;
}

// Parts of a group: every one present. The group retains them.
bool collectParts(const std::vector<FiniteTimeAction*>& in, std::vector<RefPtr<FiniteTimeAction>>& out) {
    // An empty group is refused here because Sequence::startWithTarget uses m_actions[0] without
    // checking.
    if (in.empty()) {
        return false;
    }
    out.reserve(in.size());
    for (FiniteTimeAction* a : in) {
        // One null part rejects the whole group. Parts already collected are released when the
        // caller's vector goes away.
        if (a == nullptr) {
            return false;
        }
        out.emplace_back(a);
    }
    return true;
}

// Copies the parts themselves, not just the references: a part holds its own target and progress,
// so two groups sharing one would disturb each other. A single failed clone fails the whole copy.
bool cloneParts(const std::vector<RefPtr<FiniteTimeAction>>& in, std::vector<RefPtr<FiniteTimeAction>>& out) {
    out.reserve(in.size());
    for (const auto& a : in) {
        FiniteTimeAction* c = a->clone();
        if (c == nullptr) {
            return false;
        }
        out.emplace_back(c);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    // A NaN or infinite delta is refused because it would spread into the node's position and stay
    // there.
    if (!validDuration(duration) || !std::isfinite(delta.x) || !std::isfinite(delta.y)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) MoveBy(duration, delta));
}

// Runs twice for an action added to the manager: once in addAction and again just before its first
// step. Every running value must therefore be reset here, and the second call picks up a position
// set in between.
void MoveBy::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->position();
    m_previous = m_start;
    m_end = m_start + m_delta;
    m_othersX = 0;
    m_othersY = 0;
}

// Works out the position from the start instead of adding small steps, so rounding does not build
// up. With start x 10 and delta 100, t = 0.5 gives 60. If other code then shifts the node to 65,
// m_othersX becomes 5 and t = 0.75 gives 10 + 5 + 75 = 90. This is what lets two moves run on one
// node together.
void MoveBy::update(float t) {
    ActionTarget* n = target();
    Vec2 now = n->position();
    // Whatever moved the node since our last step stays: it becomes part of our base.
    m_othersX += static_cast<double>(now.x) - m_previous.x;
    m_othersY += static_cast<double>(now.y) - m_previous.y;
    Vec2 p;
    // The stored end is used only if nothing else moved the node. Otherwise landing on it would
    // throw away the other movement.
    if (t == 1.0f && m_othersX == 0 && m_othersY == 0) {
        p = m_end;
    } else {
        p = {static_cast<float>(m_start.x + m_othersX + static_cast<double>(m_delta.x) * t),
             static_cast<float>(m_start.y + m_othersY + static_cast<double>(m_delta.y) * t)};
    }
    n->setPosition(p);
    // Reads back what the node really holds. Were it to differ from p, remembering p would make
    // the difference look like someone else's movement at the next step.
    m_previous = n->position();
}

MoveBy* MoveBy::clone() const {
    // The duration came in as a float, so casting it back loses nothing.
    return create(static_cast<float>(duration()), m_delta);
}

MoveTo* MoveTo::create(float duration, Vec2 target) {
    if (!validDuration(duration) || !std::isfinite(target.x) || !std::isfinite(target.y)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) MoveTo(duration, target));
}

void MoveTo::startWithTarget(ActionTarget* target) {
    // The delta must be set before the base start, which derives m_end from it.
    m_delta = m_target - target->position();
    MoveBy::startWithTarget(target);
    // Replaces start + delta, which may be a rounding away from the requested point. A node pushed
    // by other code still ends off the target by that push: a move from 10 to 50 with a push of 5
    // ends at 55.
    m_end = m_target;
}

MoveTo* MoveTo::clone() const {
    return create(static_cast<float>(duration()), m_target);
}

// ---------------------------------------------------------------- ScaleTo

ScaleTo* ScaleTo::create(float duration, float s) {
    return create(duration, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    if (!validDuration(duration) || !std::isfinite(sx) || !std::isfinite(sy)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) ScaleTo(duration, sx, sy));
}

void ScaleTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->scaleX();
    m_startY = target->scaleY();
}

void ScaleTo::update(float t) {
    // Only exactly 1 lands on the end values. An easing that passes 1 goes through the formula
    // below and overshoots: from 1 to 2, t = 1.1 gives 2.1.
    if (t == 1.0f) {
        target()->setScale(m_endX, m_endY);
        return;
    }
    target()->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

ScaleTo* ScaleTo::clone() const {
    return create(static_cast<float>(duration()), m_endX, m_endY);
}

// ---------------------------------------------------------------- RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float degrees) {
    if (!validDuration(duration) || !std::isfinite(degrees)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) RotateTo(duration, degrees));
}

// Returns the signed turn to an equivalent angle, at most half a circle. From 350 to 10 the
// difference is -340, which becomes +20; from 0 to 270 it becomes -90. A difference of exactly 180
// either way keeps its direction.
float RotateTo::shortestTurn(float from, float to) {
    float turn = to - from;
    if (std::fabs(turn) <= 180) {
        return turn;
    }
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction of
    // 360 is enough.
    turn = std::fmod(turn, 360.0f);
    if (turn > 180) {
        turn -= 360;
    } else if (turn <= -180) {
        turn += 360;
    }
    return turn;
}

void RotateTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->rotation();
    // The node may finish on an equivalent angle rather than m_degrees: going from 350 to 10 ends
    // at 370, because jumping to 10 would break the continuous rotation.
    m_turn = shortestTurn(m_start, m_degrees);
    // Within the short arc the end is the asked value itself, not start + turn rounded.
    m_end = std::fabs(m_degrees - m_start) <= 180 ? m_degrees : m_start + m_turn;
}

void RotateTo::update(float t) {
    target()->setRotation(t == 1.0f ? m_end : m_start + m_turn * t);
}

RotateTo* RotateTo::clone() const {
    return create(static_cast<float>(duration()), m_degrees);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    if (!validDuration(duration) || !std::isfinite(deltaDegrees)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) RotateBy(duration, deltaDegrees));
}

// The delta is not shortened as in RotateTo, so 720 makes two full turns.
void RotateBy::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->rotation();
}

void RotateBy::update(float t) {
    target()->setRotation(t == 1.0f ? m_start + m_delta : m_start + m_delta * t);
}

RotateBy* RotateBy::clone() const {
    return create(static_cast<float>(duration()), m_delta);
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) {
    if (!validDuration(duration)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) DelayTime(duration));
}

DelayTime* DelayTime::clone() const {
    return create(static_cast<float>(duration()));
}

// ---------------------------------------------------------------- Sequence

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, double duration)
    : ActionInterval(duration), m_actions(std::move(actions)), m_current(m_actions.size()) {}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    if (!collectParts(actions, parts)) {
        return nullptr;
    }
    // Summed in double. Besides being the group's length, the total is the scale by which update
    // turns progress into seconds.
    double total = 0;
    for (const auto& a : parts) {
        total += a->duration();
    }
    return autoreleased(new (std::nothrow) Sequence(std::move(parts), total));
}

// Starts the first part only. Each later part starts when its turn comes, so it reads the node as
// the earlier parts left it.
void Sequence::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_time = 0;
    m_actions[0]->startWithTarget(target);
}

// Passes the unused time from part to part, so one step can cross several. With parts of 0.1 s and
// 0.2 s, a step of 0.25 finishes the first, hands 0.15 to the second and returns 0. Instants use
// no time, so they run in the same step as the part before them ends.
double Sequence::step(double dt) {
    if (isDone() || target() == nullptr) {
        return dt;
    }
    m_time += dt;
    double left = dt;
    while (m_current < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_current].get();
        left = a->step(left);
        if (target() == nullptr) {
            return 0; // stopped from inside the part (stopAllActions in a callback)
        }
        // An unfinished part has used all the time it was given, so nothing is left to report.
        if (!a->isDone()) {
            return 0;
        }
        // Stopped before the index advances, because stop() looks only at the current part.
        a->stop();
        if (++m_current < m_actions.size()) {
            m_actions[m_current]->startWithTarget(target());
        }
    }
    // m_time counts only time spent inside the sequence, so the unused rest is taken off again.
    m_time -= left;
    return left;
}

// Used when an easing drives the sequence: progress is turned back into a time step, since the
// parts can only be stepped.
void Sequence::update(float t) {
    if (t >= 1.0f) {
        // Finish every part whatever rounding the eased time carries.
        while (!isDone() && target() != nullptr) {
            // A step longer than the whole sequence carries it through all remaining parts,
            // including instants at the end.
            step(duration() + 1.0);
        }
        return;
    }
    double to = static_cast<double>(t) * duration();
    // Time only runs forward. With a duration of 2 and m_time at 0.6, t = 0.5 steps 0.4; an eased
    // value that falls back is ignored until it passes m_time again, because finished parts cannot
    // be undone.
    if (to > m_time) {
        step(to - m_time);
    }
}

void Sequence::stop() {
    // Earlier parts were stopped as they finished and later ones have not started, so at most the
    // current part is running. After the end the index equals the size and there is none.
    if (m_current < m_actions.size()) {
        m_actions[m_current]->stop();
    }
    ActionInterval::stop();
}

Sequence* Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    if (!cloneParts(m_actions, parts)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) Sequence(std::move(parts), duration()));
}

// ---------------------------------------------------------------- Spawn

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, double duration)
    : ActionInterval(duration), m_actions(std::move(actions)), m_finished(true) {}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    if (!collectParts(actions, parts)) {
        return nullptr;
    }
    double longest = 0;
    for (const auto& a : parts) {
        longest = std::max(longest, a->duration());
    }
    return autoreleased(new (std::nothrow) Spawn(std::move(parts), longest));
}

void Spawn::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_finished = false;
    m_time = 0;
    for (const auto& a : m_actions) {
        a->startWithTarget(target);
    }
}

double Spawn::step(double dt) {
    if (m_finished || target() == nullptr) {
        return dt;
    }
    m_time += dt;
    double left = dt;
    bool all = true;
    for (const auto& a : m_actions) {
        // A part that finished in an earlier step must not run again, nor may its leftover count
        // in this one.
        if (a->isDone()) {
            continue;
        }
        double l = a->step(dt);
        // A callback in a part may have stopped the whole group, which also stopped the other
        // parts, so the loop must not go on.
        if (target() == nullptr) {
            return 0;
        }
        if (a->isDone()) {
            a->stop();
            left = std::min(left, l); // the part that ran longest used the most
        } else {
            all = false;
        }
    }
    if (!all) {
        return 0;
    }
    m_finished = true;
    m_time -= left;
    return left;
}

void Spawn::update(float t) {
    if (t >= 1.0f) {
        while (!m_finished && target() != nullptr) {
            step(duration() + 1.0);
        }
        return;
    }
    double to = static_cast<double>(t) * duration();
    // As in Sequence, an eased time that goes backwards is ignored.
    if (to > m_time) {
        step(to - m_time);
    }
}

void Spawn::stop() {
    for (const auto& a : m_actions) {
        // Parts that finished early were already stopped in step.
        if (a->target() != nullptr) {
            a->stop();
        }
    }
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    if (!cloneParts(m_actions, parts)) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) Spawn(std::move(parts), duration()));
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    // Each cycle must use some time, or one step would restart it endlessly.
    if (action == nullptr || !(action->duration() >= 1e-3)) {
        // The negated comparison also refuses a NaN duration, which a plain "less than" test would
        // let through.
        return nullptr;
    }
    return autoreleased(new (std::nothrow) RepeatForever(action));
}

void RepeatForever::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// With an inner action of 0.5 s, a step of 1.2 finishes two cycles and puts 0.2 into the third.
// The result is 0 while running, since the repetition takes all the time it gets.
double RepeatForever::step(double dt) {
    if (target() == nullptr) {
        return dt;
    }
    double left = m_inner->step(dt);
    while (target() != nullptr && m_inner->isDone()) {
        // A fresh run with the time the last one left over: no drift across cycles.
        m_inner->stop();
        // Restarting reads the node again, so a MoveBy goes on from where the last cycle ended,
        // while a MoveTo already at its target has nothing left to move.
        m_inner->startWithTarget(target());
        left = m_inner->step(left);
    }
    return 0;
}

void RepeatForever::stop() {
    if (m_inner->target() != nullptr) {
        m_inner->stop();
    }
    Action::stop();
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* inner = m_inner->clone();
    return inner != nullptr ? create(inner) : nullptr;
}

// ---------------------------------------------------------------- easing

EaseAction* EaseAction::create(ActionInterval* action, Ease curve) {
    if (action == nullptr) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) EaseAction(action, curve));
}

void EaseAction::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// The inner action is not stepped; it gets its progress directly, and this action's own clock
// decides when it ends. Groups inside an easing therefore depend on their update methods.
void EaseAction::update(float t) {
    m_inner->update(ease(m_curve, t));
}

void EaseAction::stop() {
    if (m_inner->target() != nullptr) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

EaseAction* EaseAction::clone() const {
    ActionInterval* inner = m_inner->clone();
    return inner != nullptr ? create(inner, m_curve) : nullptr;
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    if (action == nullptr) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) EaseBackOut(action));
}

// Overridden so that a copy keeps this type instead of becoming a plain EaseAction.
EaseBackOut* EaseBackOut::clone() const {
    ActionInterval* in = inner()->clone();
    return in != nullptr ? create(in) : nullptr;
}

// ---------------------------------------------------------------- instants

Hide* Hide::create() {
    return autoreleased(new (std::nothrow) Hide());
}
void Hide::execute(ActionTarget* target) {
    target->setVisible(false);
}

Show* Show::create() {
    return autoreleased(new (std::nothrow) Show());
}
void Show::execute(ActionTarget* target) {
    target->setVisible(true);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    // Calling an empty std::function throws, so it is refused here rather than failing later in
    // the middle of a frame.
    if (!fn) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) CallFunc(std::move(fn)));
}

void CallFunc::execute(ActionTarget* /*target*/) {
    // The function may stop the very action that is running it, which is why the groups check
    // their target after each part's step. During the manager's update a removal only marks the
    // entry, so this object outlives the call.
    m_fn();
}

} // namespace eng
