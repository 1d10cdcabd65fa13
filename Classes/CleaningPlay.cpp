// The parts of the cleaning play that do not depend on the level: praise table, random draw, progress rule.
#include "CleaningPlay.hpp"

#include "core/Random.hpp"
#include "storage/SettingsStore.hpp"

namespace cleaning {

namespace {
// Holds what the cleaning levels share without needing their class: a praise table with a random
// draw over it, a one-step change of the stored progress, and a picture loader.
struct Praise {
    const char* particle;
    const char* sound;
};
constexpr std::array<Praise, kPraiseKinds> kPraise{{
    {"yanhua.plist", "I like it.mp3"},
    {"dress.plist", "good.mp3"},
    {"ExplodingRing.plist", "nice.mp3"},
    {"ExplodingRing.plist", "nice1.mp3"},
    {"Tool_Completion.plist", "owsome.mp3"},
}};
const Praise& praise(int n) {
    // Numbers run from 1, so 5 reads entry 4. Anything outside 1 to 5, such as 0 or 6, falls back
    // to the first entry instead of reading past the array.
    return kPraise[static_cast<std::size_t>((n >= 1 && n <= kPraiseKinds) ? n - 1 : 0)];
}
} // namespace

const char* praiseParticle(int n) {
    return praise(n).particle;
}

const char* praiseSound(int n) {
    return praise(n).sound;
}

int drawPraise() {
    return static_cast<int>(eng::Random::next() % kPraiseKinds) + 1;
}

void applyLevelOpenRule() {
    eng::SettingsStore& store = eng::SettingsStore::instance();
    if (store.getInteger("level_open") != 6) {
        return;
    }
    store.setInteger("level_open", 7);
    store.flush();
    eng::log::write("dovrin level_open=%d", store.getInteger("level_open"));
}

eng::Sprite* picture(const char* file) {
    return eng::Sprite::create(file);
}

} // namespace cleaning
