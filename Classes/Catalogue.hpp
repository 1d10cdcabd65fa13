// The game's catalogue: its levels, languages and screens, each written once. The screens read
// these rows (and go to each other through `scaffold::go`); nothing else lists them.
#pragma once

#include "ScreenScaffold.hpp"

#include "core/Math.hpp"

#include <span>
#include <string>

namespace catalogue {

/// A scene builder: `C::createScene`.
using SceneBuilder = eng::Scene* (*)();

/// One level: its thumbnail on the level map and the play area it opens.
struct Level {
    int number;
    const char* thumbnail;
    /// Design point of the thumbnail on the level map.
    eng::Vec2 mapPoint;
    SceneBuilder createScene;
    /// The play area's class name.
    const char* name;
    /// Closed behind the padlock until the player rates the game.
    bool lockedUntilRated = false;
};

/// One language, known to the game by its stored number ("set_language").
struct Language {
    int stored;
    /// Two-letter code of the language.
    const char* code;
    /// A device reporting `code` gets this title when no choice is stored; false: only a stored
    /// choice reaches it.
    bool fromDevice;
    const char* title;
    /// The language popup's button.
    const char* button;
    /// The language's own name, as its button shows it.
    const char* name;
};

/// A screen that is not a level's play area.
struct ScreenEntry {
    Screen id;
    const char* idName;
    SceneBuilder createScene;
    /// The screen's class name.
    const char* name;
};

[[nodiscard]] std::span<const Level> levels();
/// Null when no level has this number.
[[nodiscard]] const Level* level(int number);
/// The highest level number (the level map keeps one thumbnail slot per number up to it).
[[nodiscard]] int lastLevel();

[[nodiscard]] std::span<const Language> languages();
/// Null when `stored` is no language's number.
[[nodiscard]] const Language* language(int stored);
/// The language a device reporting `code` gets: its row, or English when the device's language is
/// none of those the title picks from the device.
[[nodiscard]] const Language& forDevice(const std::string& code);

[[nodiscard]] std::span<const ScreenEntry> screens();
[[nodiscard]] const ScreenEntry& screen(Screen id);

/// Every screen's class name: the screens, then the levels' play areas.
[[nodiscard]] std::span<const char* const> screenNames();

/// The rows as one JSON object ("screens", "levels", "languages").
[[nodiscard]] std::string json();

} // namespace catalogue
