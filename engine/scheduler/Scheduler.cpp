// Timers on the virtual frame clock; see the timing rule in Scheduler.hpp.
#include "scheduler/Scheduler.hpp"

#include <algorithm>

namespace eng {

namespace {
// Slack in seconds for the due check in update(): a due time such as t + 0.5 can round a hair
// above the time of the frame 30 frames later, and without the slack the timer would slip by a
// whole frame.
constexpr double kTolerance = 1e-6;
} // namespace

void Scheduler::setClock(std::int64_t frame, double now) {
    m_frame = frame;
    m_now = now;
}

// Looks in both lists, so a timer added by a callback in the running update() is found too. Dead
// entries are skipped, which lets a key be scheduled again before compact() has erased the old
// one. The pointer goes stale at the next push or erase.
Scheduler::Timer* Scheduler::findLive(const Ref* target, CallbackKey key) {
    for (auto* list : {&m_timers, &m_added}) {
        for (Timer& t : *list) {
            if (!t.dead && t.target == target && t.key == key) {
                return &t;
            }
        }
    }
    return nullptr;
}

void Scheduler::schedule(const Ref* target, CallbackKey key, Callback fn, double interval, bool repeat,
                         double delay, bool paused) {
    interval = std::max(0.0, interval);
    delay = std::max(0.0, delay);
    if (Timer* old = findLive(target, key)) {
        if (!old->repeat && !repeat) {
            return; // the earlier once stands
        }
        if (old->repeat && repeat) {
            old->interval = interval; // keeps its phase
            return;
        }
        // A once replaces a repeat under the same key and the other way round, so a key has at
        // most one live timer. The old entry is marked instead of erased, because update() may be
        // walking the list.
        old->dead = true;
    }
    Timer t;
    t.target = target;
    t.key = key;
    t.fn = std::move(fn);
    t.interval = interval;
    t.delay = delay;
    t.repeat = repeat;
    if (!paused) {
        t.started = true;
        t.base = m_now;
        t.lastFire = m_now;
        t.madeInFrame = m_frame;
        // A repeat without a delay waits one interval first: made at 2.0 with interval 0.5, it is
        // due at 2.5. With delay 2 it is due at 4.0, then at 4.5.
        t.nextDue = m_now + ((repeat && delay == 0) ? interval : delay);
    } else {
        // started stays false, so base and nextDue mean nothing until resumeTarget() sets them.
        t.paused = true;
        t.pausedAt = m_now;
    }
    add(std::move(t));
}

void Scheduler::add(Timer t) {
    // Pushing into m_timers here could move the very Timer whose callback is running.
    if (m_updating) {
        m_added.push_back(std::move(t));
    } else {
        m_timers.push_back(std::move(t));
    }
}

void Scheduler::unschedule(const Ref* target, CallbackKey key) {
    if (Timer* t = findLive(target, key)) {
        t->dead = true;
        // Does nothing during update(), so a callback that unschedules itself keeps its function
        // object until the loop is over.
        compact();
    }
}

void Scheduler::unscheduleAll(const Ref* target) {
    bool any = false;
    for (auto* list : {&m_timers, &m_added}) {
        for (Timer& t : *list) {
            if (t.target == target && !t.dead) {
                t.dead = true;
                any = true;
            }
        }
    }
    if (any) {
        compact();
    }
}

bool Scheduler::isScheduled(const Ref* target, CallbackKey key) const {
    return const_cast<Scheduler*>(this)->findLive(target, key) != nullptr;
}

void Scheduler::pauseTarget(const Ref* target) {
    for (auto* list : {&m_timers, &m_added}) {
        for (Timer& t : *list) {
            // A second pause must not move pausedAt, or the time away before it would count as
            // running time.
            if (t.target == target && !t.paused) {
                t.paused = true;
                t.pausedAt = m_now;
            }
        }
    }
}

void Scheduler::resumeTarget(const Ref* target) {
    for (auto* list : {&m_timers, &m_added}) {
        for (Timer& t : *list) {
            if (t.target != target || !t.paused) {
                continue;
            }
            t.paused = false;
            if (!t.started) {
                // Counts from the frame the target starts running, and may fire in it.
                t.started = true;
                t.base = m_now;
                t.lastFire = m_now;
                // One frame back, so the test against madeInFrame in update() lets the timer fire
                // in the current frame.
                t.madeInFrame = m_frame - 1;
                t.nextDue = m_now + ((t.repeat && t.delay == 0) ? t.interval : t.delay);
            } else {
                // Shifts the times by the length of the pause: due at 5.0, paused at 4.0 and
                // resumed at 10.0, the timer is due at 11.0. Moving lastFire as well keeps the
                // pause out of the dt passed to the callback.
                const double away = m_now - t.pausedAt;
                t.base += away;
                t.lastFire += away;
                t.nextDue += away;
            }
        }
    }
}

void Scheduler::update(std::int64_t frame, double now) {
    m_frame = frame;
    m_now = now;
    m_updating = true;
    // Timers added by callbacks wait in m_added, so indices stay valid.
    const std::size_t n = m_timers.size();
    for (std::size_t i = 0; i < n; ++i) {
        Timer& t = m_timers[i];
        if (t.dead || t.paused || !t.started || frame <= t.madeInFrame || now + kTolerance < t.nextDue) {
            continue;
        }
        const auto dt = static_cast<float>(now - t.lastFire);
        t.lastFire = now;
        t.madeInFrame = frame;
        if (t.repeat) {
            t.nextDue += t.interval;
            // Missed firings are dropped, not caught up in a burst: due at 1.00 with interval 0.01
            // and run at 1.05, the next due time becomes 1.06, not 1.01.
            if (t.nextDue + kTolerance < now) {
                t.nextDue = now + t.interval; // fell behind (interval shorter than a frame)
            }
        } else {
            // Marked before the call, so the callback can schedule its own key again: findLive()
            // no longer sees this entry.
            t.dead = true;
        }
        t.fn(dt);
    }
    m_updating = false;
    // Must follow the reset of m_updating, since compact() returns early while that is set.
    compact();
    if (!m_added.empty()) {
        for (Timer& t : m_added) {
            if (!t.dead) {
                m_timers.push_back(std::move(t));
            }
        }
        m_added.clear();
    }
}

void Scheduler::compact() {
    if (m_updating) {
        return;
    }
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.dead; }),
                   m_timers.end());
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto* list : {&m_timers, &m_added}) {
        for (const Timer& t : *list) {
            n += t.dead ? 0 : 1;
        }
    }
    return n;
}

void Scheduler::clear() {
    if (m_updating) {
        // The running callback lives in this list, so entries are marked here and erased by
        // compact() after the loop.
        for (Timer& t : m_timers) {
            t.dead = true;
        }
        m_added.clear();
        return;
    }
    m_timers.clear();
    m_added.clear();
}

} // namespace eng
