#include "platform/web/BufferGovernor.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

/// The side a step gives: rounded down, a hair over so that exact steps stay whole.
float side(float budget, float floor, double factor) {
    const double v = std::floor(static_cast<double>(budget) * factor + 1e-6);
    return static_cast<float>(std::max(static_cast<double>(floor), v));
}

} // namespace

void BufferGovernor::setRange(Size budget, Size floor) {
    m_budget = budget;
    m_floor = {std::min(floor.width, budget.width), std::min(floor.height, budget.height)};
    // The first step whose width reaches the floor's is the lowest one.
    m_lowest = 0;
    const double perStep = std::sqrt(kStepArea);
    for (double f = 1.0; m_budget.width * f > m_floor.width + 1e-6 && m_lowest < 64; f *= perStep) {
        ++m_lowest;
    }
    m_step = std::min(m_step, m_lowest);
    restart();
}

void BufferGovernor::restart() {
    m_start = -1;
    m_frames.clear();
}

double BufferGovernor::rateOver(double window, double now) const {
    const auto from = std::upper_bound(m_frames.begin(), m_frames.end(), now - window);
    return static_cast<double>(m_frames.end() - from) / window;
}

bool BufferGovernor::frameDrawn(double seconds) {
    if (m_start < 0 || seconds < m_start) {
        // This frame opens the window; it is the first of none.
        restart();
        m_start = seconds;
        return false;
    }
    m_frames.push_back(seconds);
    while (!m_frames.empty() && m_frames.front() <= seconds - kFastWindow) {
        m_frames.pop_front();
    }
    const double measured = seconds - m_start;
    int next = m_step;
    if (measured >= kSlowWindow && m_step < m_lowest && rateOver(kSlowWindow, seconds) < kSlowRate) {
        next = m_step + 1;
    } else if (measured >= kFastWindow && m_step > 0 && rateOver(kFastWindow, seconds) > kFastRate) {
        next = m_step - 1;
    }
    if (next == m_step) {
        return false;
    }
    m_step = next;
    // The frames drawn at the old size say nothing about the new one.
    restart();
    m_start = seconds;
    return true;
}

Size BufferGovernor::buffer() const {
    const double factor = std::pow(kStepArea, m_step / 2.0);
    return {side(m_budget.width, m_floor.width, factor), side(m_budget.height, m_floor.height, factor)};
}

} // namespace eng
