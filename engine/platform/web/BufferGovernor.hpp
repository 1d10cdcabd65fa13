// The drawing buffer's size, following how fast the device draws.
#pragma once

#include "core/Math.hpp"

#include <deque>

namespace eng {

/// Steps the drawing buffer between its budget (the largest) and its floor (one device pixel per
/// CSS pixel): each step down is the area times kStepArea. Down one step when the drawn frames'
/// mean over kSlowWindow seconds is below kSlowRate a second, up one when their mean over
/// kFastWindow seconds is above kFastRate. Each window counts only frames drawn at the current
/// size, so a change waits for a whole window after the one before (never two in a second).
/// Only the renderer's scale follows: the frame the layout sees does not change.
///
///     governor.setRange(budget, floor);
///     if (governor.frameDrawn(now)) resizeCanvas(governor.buffer());
class BufferGovernor {
public:
    static constexpr double kStepArea = 0.7;
    static constexpr double kSlowRate = 45.0;
    static constexpr double kSlowWindow = 2.0;
    static constexpr double kFastRate = 55.0;
    static constexpr double kFastWindow = 4.0;

    /// The sizes the buffer moves between (same shape); the step stays, within the new range.
    void setRange(Size budget, Size floor);
    /// A frame drawn at `seconds`: true when the buffer changed size.
    bool frameDrawn(double seconds);
    /// The frames so far no longer count (a pause: the time without frames says nothing).
    void restart();

    /// The buffer at the current step: the budget scaled by sqrt(kStepArea) per step, each side
    /// rounded down, never below the floor.
    [[nodiscard]] Size buffer() const;
    /// Steps below the budget (0: the budget).
    [[nodiscard]] int step() const { return m_step; }
    /// The lowest step: the first one that reaches the floor.
    [[nodiscard]] int lowestStep() const { return m_lowest; }

private:
    [[nodiscard]] double rateOver(double window, double now) const;

    Size m_budget{0, 0};
    Size m_floor{0, 0};
    int m_step = 0;
    int m_lowest = 0;
    double m_start = -1; // when the measuring began, -1: at the next frame
    std::deque<double> m_frames;
};

} // namespace eng
