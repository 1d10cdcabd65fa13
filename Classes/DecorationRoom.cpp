// The parts of the decoration play that do not depend on the room: the praise table and the picture
// loading that leaves out what cannot be loaded.
#include "DecorationRoom.hpp"

#include "core/Random.hpp"

namespace decoration {

namespace {

// A repeated file weights the draw: "Fantastic!.mp3" fills three of the seven slots and so comes
// up in about three draws of seven. Shortening the list without lowering `kPraiseKinds` would
// leave null names at its end.
constexpr std::array<const char*, kPraiseKinds> kPraise{
    "I like it.mp3",  "Cool!.mp3", "Fantastic!.mp3", "Perfect.mp3",
    "Fantastic!.mp3", "nice.mp3",  "Fantastic!.mp3",
};

} // namespace

// The list counts from 0 and n from 1, so n = 4 reads slot 3, "Perfect.mp3". A number outside 1 to
// 7, such as 0 or 8, falls back to slot 0 instead of reading past the array.
const char* praiseSound(int n) {
    return kPraise[static_cast<std::size_t>((n >= 1 && n <= kPraiseKinds) ? n - 1 : 0)];
}

int drawPraise() {
    // The remainder is taken before the cast; casting a large 32-bit draw to int first could make
    // it negative and push the result below 1.
    return static_cast<int>(eng::Random::next() % kPraiseKinds) + 1;
}

// `out` is a reference to the array, so `sizeof out` is 96 and not the size of a pointer. A longer
// name is cut off and still terminated.
void variantName(char (&out)[96], const char* format, int n) {
    std::snprintf(out, sizeof out, format, n);
}

// Callers store the null too. A null item only loses its picture, but one null button makes
// `touchBegan` ignore the taps of the whole room.
eng::Sprite* picture(const char* file, const char* what, int k) {
    eng::Sprite* s = eng::Sprite::create(file);
    if (!s) {
        eng::log::write("decoration: %s %d left out, \"%s\" cannot be loaded", what, k, file);
    }
    return s;
}

// `item` must not be null; `tap` checks that first. The counter has already moved on, so if
// variant 3 fails to load, the next tap tries 4 rather than 3 again.
void showVariant(eng::Sprite* item, const char* file, int k) {
    if (!item->setTexture(file)) {
        eng::log::write("decoration: item %d keeps \"%s\", \"%s\" cannot be loaded", k,
                        item->pictureName().c_str(), file);
    }
}

// Multiplying in double rounds only once, at the end, whereas a float 1.1 would already carry its
// own rounding error. A factor of 1.0 returns s unchanged.
float widened(float s, double factor) {
    return static_cast<float>(static_cast<double>(s) * factor);
}

} // namespace decoration
