// Stepping rules shared by every action: elapsed time, exact landing, instants.
#include "actions/Action.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Frame times are summed in double; durations come in as float. 1 µs covers both
// roundings, as the scheduler's tolerance does.
constexpr double kTimeTolerance = 1e-6;
} // namespace

void Action::startWithTarget(ActionTarget* target) {
    m_target = target;
}

void Action::stop() {
    m_target = nullptr;
}

bool ActionInterval::reached(double elapsed, double duration) {
    return elapsed + kTimeTolerance >= duration;
}

bool ActionInterval::validDuration(double duration) {
    return std::isfinite(duration) && duration >= 0;
}

void ActionInterval::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

double ActionInterval::step(double dt) {
    if (m_done || target() == nullptr) {
        return dt;
    }
    m_elapsed += dt;
    if (reached(m_elapsed, duration())) {
        m_done = true;
        update(1.0f);
        return std::max(0.0, m_elapsed - duration());
    }
    update(static_cast<float>(m_elapsed / duration()));
    return 0;
}

void ActionInstant::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    m_done = false;
}

double ActionInstant::step(double dt) {
    if (!m_done && target() != nullptr) {
        m_done = true;
        execute(target());
    }
    return dt;
}

} // namespace eng
