// The catalogue's rows, and the one place that knows every screen class.
#include "Catalogue.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Loading_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include "core/Trace.hpp"

#include <cstdio>
#include <vector>

namespace catalogue {

namespace {

// Names the trailing flag in a level row; rows without it get false from the struct's default.
constexpr bool kLocked = true;

// The macro, when defined, names a file whose rows are pasted in at the end, so each must be a
// complete initialiser followed by a comma. Code below loops over the array and never assumes four
// rows or consecutive numbers.
const Level kLevels[] = {
    {1,
     "LevelScreen_Level_1.png",
     {450.149048f, 500.852509f},
     &HotelRoomCleaning::createScene,
     "HotelRoomCleaning"},
    {2,
     "LevelScreen_Level_2.png",
     {770.575867f, 500.855774f},
     &RoomCleaning::createScene,
     "RoomCleaning",
     kLocked},
    {3,
     "LevelScreen_Level_3.png",
     {450.150726f, 300.118561f},
     &RoomDecoration::createScene,
     "RoomDecoration"},
    {4,
     "LevelScreen_Level_4.png",
     {776.565979f, 300.115265f},
     &BathRoomDecoration::createScene,
     "BathRoomDecoration"},
#ifdef TRELVASK_EXTRA_LEVEL_ROWS
#include TRELVASK_EXTRA_LEVEL_ROWS
#endif
};

constexpr bool kDevice = true;
constexpr bool kStoredOnly = false;

// `stored` is the number saved as the player's choice, so renumbering a row would change what
// existing saves mean.
const Language kLanguages[] = {
    {1, "ar", kDevice, "Language_title_1.png", "Language_1.png", "العربية"},
    {2, "zh", kDevice, "Language_title_2.png", "Language_2.png", "中文"},
    {3, "en", kDevice, "Language_title_3.png", "Language_3.png", "English"},
    {4, "fr", kDevice, "Language_title_4.png", "Language_4.png", "Français"},
    {5, "de", kDevice, "Language_title_5.png", "Language_5.png", "Deutsch"},
    {6, "hi", kStoredOnly, "Language_title_6.png", "Language_6.png", "हिन्दी"},
    {7, "id", kStoredOnly, "Language_title_7.png", "Language_7.png", "Bahasa Indonesia"},
    {8, "ja", kDevice, "Language_title_8.png", "Language_8.png", "日本語"},
    {9, "ko", kDevice, "Language_title_9.png", "Language_9.png", "한국어"},
    {10, "ru", kDevice, "Language_title_10.png", "Language_10.png", "Русский"},
    {11, "es", kDevice, "Language_title_11.png", "Language_11.png", "Español"},
};
/// A device whose language the title does not pick from the device gets this one.
constexpr int kDeviceFallback = 3;

// `screen` falls back to the first row, so Loading should stay there.
const ScreenEntry kScreens[] = {
    {Screen::Loading, "Loading", &Loading_Screen::createScene, "Loading_Screen"},
    {Screen::MainScreen, "MainScreen", &Main_Screen::createScene, "Main_Screen"},
    {Screen::LevelMap, "LevelMap", &Level_Screen::createScene, "Level_Screen"},
};

/// The row whose `field` is `n`, or null.
template <class Row, std::size_t N> const Row* rowWith(const Row (&rows)[N], int Row::*field, int n) {
    // The first match wins: a pasted level row that reuses number 2 would never be found by
    // number, though it would still be listed.
    for (const Row& row : rows) {
        if (row.*field == n) {
            return &row;
        }
    }
    return nullptr;
}

// Nine significant digits are enough to read back the same float: 450.149048f is written as
// 450.149048.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

} // namespace

std::span<const Level> levels() {
    return kLevels;
}

const Level* level(int number) {
    return rowWith(kLevels, &Level::number, number);
}

// The highest number, not the row count: an added level 7 makes this 7, while `level(5)` and
// `level(6)` stay null.
int lastLevel() {
    int last = 0;
    for (const Level& l : kLevels) {
        last = l.number > last ? l.number : last;
    }
    return last;
}

std::span<const Language> languages() {
    return kLanguages;
}

// Stored numbers start at 1, so a 0 gives null.
const Language* language(int stored) {
    return rowWith(kLanguages, &Language::stored, stored);
}

// The code must match exactly. "fr" gives row 4; "hi" has a row, but it is stored-only, so the
// loop passes over it and the result is English, as for an unknown code.
const Language& forDevice(const std::string& code) {
    for (const Language& l : kLanguages) {
        if (l.fromDevice && code == l.code) {
            return l;
        }
    }
    // Dereferenced unchecked, so the row numbered `kDeviceFallback` must stay in the table.
    return *language(kDeviceFallback);
}

std::span<const ScreenEntry> screens() {
    return kScreens;
}

const ScreenEntry& screen(Screen id) {
    for (const ScreenEntry& s : kScreens) {
        if (s.id == id) {
            return s;
        }
    }
    return kScreens[0]; // every id has its row (tested)
}

std::span<const char* const> screenNames() {
    // Built once, on the first call, and static because the returned span does not own its
    // elements; the list must not change afterwards.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> all;
        for (const ScreenEntry& s : kScreens) {
            all.push_back(s.name);
        }
        for (const Level& l : kLevels) {
            all.push_back(l.name);
        }
        return all;
    }();
    return names;
}

std::string json() {
    using eng::jsonString;
    std::string out = "{\"screens\":[";
    for (const ScreenEntry& s : kScreens) {
        // The row's address tells whether it is the first, which takes no comma before it.
        out += (&s == kScreens ? "" : ",");
        out += "{\"id\":" + jsonString(s.idName) + ",\"name\":" + jsonString(s.name) + "}";
    }
    out += "],\"levels\":[";
    for (const Level& l : kLevels) {
        out += (&l == kLevels ? "" : ",");
        // The parentheses around the conditional are needed, since + binds tighter than ?:.
        out += "{\"number\":" + std::to_string(l.number) + ",\"name\":" + jsonString(l.name) +
               ",\"thumbnail\":" + jsonString(l.thumbnail) + ",\"x\":" + number(l.mapPoint.x) +
               ",\"y\":" + number(l.mapPoint.y) + ",\"locked\":" + (l.lockedUntilRated ? "true" : "false") +
               "}";
    }
    out += "],\"languages\":[";
    for (const Language& l : kLanguages) {
        out += (&l == kLanguages ? "" : ",");
        out += "{\"stored\":" + std::to_string(l.stored) + ",\"code\":" + jsonString(l.code) +
               ",\"device\":" + (l.fromDevice ? "true" : "false") + ",\"title\":" + jsonString(l.title) +
               ",\"button\":" + jsonString(l.button) + ",\"name\":" + jsonString(l.name) + "}";
    }
    // The fallback is written as a stored number, 3, to be matched against "stored" in the
    // languages.
    out += "],\"deviceFallback\":" + std::to_string(kDeviceFallback) + "}";
    return out;
}

} // namespace catalogue

// Defined here because it needs the screen rows; callers name a `Screen` and need not include the
// target's header. The new scene is built before `replace` is called.
void scaffold::go(Screen screen, Transition how, float seconds) {
    replace(catalogue::screen(screen).createScene(), how, seconds);
}
