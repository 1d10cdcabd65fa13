// The monkey: a seeded stream of random taps, drags, multi-touches, Back keys and background
// switches played on the headless game, checking the game's invariants as it goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace eng {
class HeadlessRuntime;
}

namespace app {

/// Exit status of a monkey run that found a fault (0 done, 1 could not run, 2 bad flags).
inline constexpr int kExitMonkeyFault = 3;

struct MonkeyOptions {
    long long events = 0;
    std::uint32_t seed = 0;
    /// Simulated seconds on one screen after which the monkey looks for its way out on purpose.
    double stuckSeconds = 60;
};

/// What a run saw.
struct MonkeyReport {
    long long events = 0;
    long long frames = 0;
    /// Screen class -> events sent while it was shown; visits -> times it was entered.
    std::map<std::string, long long> screenEvents;
    std::map<std::string, long long> screenVisits;
    /// Popup or panel class -> events sent while it was open.
    std::map<std::string, long long> popupEvents;
    long long backChecked = 0;
    long long escapes = 0;
    /// Empty when every invariant held; else what broke.
    std::string fault;
};

/// Plays `options.events` events on a launched runtime. The game's random source is the
/// caller's; the monkey draws from its own generator seeded with `options.seed`, so a seed
/// replays the same run. Stops at the first broken invariant.
[[nodiscard]] MonkeyReport runMonkey(eng::HeadlessRuntime& runtime, const MonkeyOptions& options);

/// The report as text: events, frames, screens and popups with their event counts, and on a
/// fault the seed and the last events. False when it could not be written (errno tells why).
[[nodiscard]] bool printMonkeyReport(std::FILE* out, const MonkeyOptions& options,
                                     const MonkeyReport& report);

} // namespace app
