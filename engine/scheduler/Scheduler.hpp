// Timers keyed by (owner, member function), on the virtual frame clock.
#pragma once

#include "core/Ref.hpp"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace eng {

/// Identifies one scheduled callback of an owner (a node): the bytes of a member-function pointer
/// (or any other 16-byte key an engine facility chooses).
struct CallbackKey {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    bool operator==(const CallbackKey&) const = default;

    template <class T> static CallbackKey of(void (T::*fn)(float)) {
        static_assert(sizeof(fn) <= sizeof(CallbackKey), "member pointer wider than the key");
        CallbackKey k;
        std::memcpy(static_cast<void*>(&k), &fn, sizeof(fn)); // k is plain bytes
        return k;
    }
};

/// Timing rule: frames run at t = k/60 s. A request with delay d made in the frame at
/// time t fires in the first later frame whose time is at least t + d (1 µs tolerance), so
/// a 0.5 s request fires exactly 30 frames later and a 0 s request on the next frame.
/// An owner's timers count only while it runs (a node in the running scene): a request made
/// while it is paused counts from the frame in which it is resumed (and may fire in that frame
/// when d = 0). The owner says which at schedule(); pauseTarget / resumeTarget follow it.
/// Asking for a `once` that is still waiting changes nothing: the earlier request stands.
/// Repeating timers (interval 0 = every frame) run until unscheduled.
class Scheduler {
public:
    using Callback = std::function<void(float)>;

    /// `repeat` false: once after `delay`. `repeat` true: every `interval` (0 = every
    /// frame) after an initial wait of `delay`, until unscheduled. `paused`: the owner does not
    /// run yet (a node outside the running scene); the wait starts at resumeTarget.
    void schedule(const Ref* target, CallbackKey key, Callback fn, double interval, bool repeat, double delay,
                  bool paused = false);
    void unschedule(const Ref* target, CallbackKey key);
    void unscheduleAll(const Ref* target);
    [[nodiscard]] bool isScheduled(const Ref* target, CallbackKey key) const;

    /// Paused targets keep their timers without counting (node not running).
    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);

    /// Runs the timers due at time `now` (seconds) of frame `frame`. Callbacks may
    /// schedule, unschedule (themselves included) or replace the scene.
    void update(std::int64_t frame, double now);

    [[nodiscard]] std::size_t timerCount() const;
    void clear();
    /// The director stamps the frame about to run, so requests made outside update()
    /// (input handlers, scene entry) count from this frame's time.
    void setClock(std::int64_t frame, double now);

private:
    struct Timer {
        const Ref* target = nullptr;
        CallbackKey key;
        Callback fn;
        double interval = 0;
        double delay = 0;
        bool repeat = false;
        bool paused = false;
        bool dead = false;
        bool started = false;          // base time known
        double base = 0;               // time the wait counts from
        std::int64_t madeInFrame = -1; // fires only in later frames
        double lastFire = 0;
        double nextDue = 0;
        double pausedAt = 0;
    };
    void add(Timer t);
    [[nodiscard]] Timer* findLive(const Ref* target, CallbackKey key);
    void compact();
    std::vector<Timer> m_timers;
    std::vector<Timer> m_added; // added while update runs: joins afterwards
    bool m_updating = false;
    std::int64_t m_frame = 0;
    double m_now = 0;
};

} // namespace eng
