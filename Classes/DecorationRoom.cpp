// The two decoration rooms as data (items in the order added, categories in k order), the praise table,
// and the picture loading that leaves out what cannot be loaded.
#include "DecorationRoom.hpp"

#include "BathRoomDecoration.hpp"
#include "RoomDecoration.hpp"

#include "core/Random.hpp"

namespace decoration {

namespace {

// Supplies the data and the small helpers that the shared decoration play runs on. `Play` fetches
// a room through `room<C>()`, builds sprites from its item rows with `picture`, and places one
// button per category. A tap raises the counter of category k, turns it into a file name with
// `variantName` and puts that on the item with `showVariant`. The number k ties an item row, its
// category, its counter and its button together. A picture that fails to load costs one log line
// and leaves the scene running.
constexpr double kFloor = 1.1;

using R3 = RoomDecoration;
// Item rows stand in the order they are added, and since all ten share `kItemZ`, nothing else in
// the table orders them. Row position is not k: the first row has k 2, so it belongs to
// `Floor_clicked`. The categories are indexed by k directly, so they must not be reordered. Each k
// must occur once among the items, because a second row with the same k would overwrite the first
// sprite pointer. A row too few still compiles and leaves a zeroed entry with null names.
const Room<R3> kBedroom{
    &setting_RoomDecoration,
    {{
        {2, "RoomDecoration_floor_6.png", 511, 251, kFloor, kItemZ},
        {8, "RoomDecoration_wall_6.png", 513, 522, 1.0, kItemZ},
        {5, "RoomDecoration_karpet_6.png", 542, 165, 1.0, kItemZ},
        {0, "RoomDecoration_bed_6.png", 679, 418, 1.0, kItemZ},
        {7, "RoomDecoration_dressing-table_6.png", 144, 379, 1.0, kItemZ},
        {3, "RoomDecoration_juomer_6.png", 517, 709, 1.0, kItemZ},
        {4, "RoomDecoration_kabet_6.png", 446, 511, 1.0, kItemZ},
        {6, "RoomDecoration_Locker_6.png", 949, 428, 1.0, kItemZ},
        {1, "RoomDecoration_cher_6.png", 860, 187, 1.0, kItemZ},
        {9, "RoomDecoration_windo_6.png", 782, 670, 1.0, kItemZ},
    }},
    {{
        {&R3::Bed_clicked, "Bed_clicked", "RoomDecoration_bed_btn.png", "RoomDecoration_bed_%d.png", 50, 100,
         false, true},
        {&R3::Chair_clicked, "Chair_clicked", "RoomDecoration_cher_btn.png", "RoomDecoration_cher_%d.png",
         150, 100, true, true},
        {&R3::Floor_clicked, "Floor_clicked", "RoomDecoration_floor_btn.png", "RoomDecoration_floor_%d.png",
         250, 100, true, true},
        {&R3::zoomer_clicked, "zoomer_clicked", "RoomDecoration_juomer_btn.png",
         "RoomDecoration_juomer_%d.png", 350, 100, true, true},
        {&R3::CupBoard_clicked, "CupBoard_clicked", "RoomDecoration_kabet_btn.png",
         "RoomDecoration_kabet_%d.png", 450, 100, true, true},
        {&R3::Carpet_clicked, "Carpet_clicked", "RoomDecoration_karpet_btn.png",
         "RoomDecoration_karpet_%d.png", 550, 100, true, true},
        {&R3::Table_clicked, "Table_clicked", "RoomDecoration_Locker_btn.png", "RoomDecoration_Locker_%d.png",
         650, 100, true, false},
        {&R3::Mirror_clicked, "Mirror_clicked", "RoomDecoration_dressing-table_btn.png",
         "RoomDecoration_dressing-table_%d.png", 750, 100, true, true},
        {&R3::Wall_clicked, "Wall_clicked", "RoomDecoration_wall_btn.png", "RoomDecoration_wall_%d.png", 850,
         100, true, true},
        {&R3::Window_clicked, "Window_clicked", "RoomDecoration_windo_btn.png", "RoomDecoration_windo_%d.png",
         950, 100, true, true},
    }},
};

using R4 = BathRoomDecoration;
// Light, towel and window use z 20, the same value as `kButtonZ`, while the other items stay at
// `kItemZ`. Nine buttons fill the bottom line from x 80 in steps of 110 up to 960; towel and
// window (k 9 and 10) stand above the first one at y 300 and 200. The hit test takes the first k
// whose box holds the point, so moved buttons should not overlap.
const Room<R4> kBathroom{
    &setting_BathRoomDecoration,
    {{
        {3, "BathRoom_floor_5.png", 513, 187, kFloor, kItemZ},
        {7, "BathRoom_wall_5.png", 511, 478, 1.0, kItemZ},
        {6, "BathRoom_carpet_5.png", 716, 200, 1.0, kItemZ},
        {0, "BathRoom_chair_5.png", 903, 231, 1.0, kItemZ},
        {1, "BathRoom_spa_5.png", 527, 456, 1.0, kItemZ},
        {4, "BathRoom_mirror_5.png", 802, 618, 1.0, kItemZ},
        {5, "BathRoom_tub_5.png", 366, 198, 1.0, kItemZ},
        {2, "BathRoom_gendy_5.png", 802, 385, 1.0, kItemZ},
        {8, "BathRoom_light_5.png", 397, 705, 1.0, 20},
        {9, "BathRoom_towel_5.png", 941, 517, 1.0, 20},
        {10, "BathRoom_window_5.png", 251, 532, 1.0, 20},
    }},
    {{
        {&R4::Chair_clicked, "Chair_clicked", "BathRoom_chair_btn.png", "BathRoom_chair_%d.png", 80, 100,
         false, true},
        {&R4::SpaRoom_clicked, "SpaRoom_clicked", "BathRoom_spa_btn.png", "BathRoom_spa_%d.png", 190, 100,
         true, true},
        {&R4::Gendi_clicked, "Gendi_clicked", "BathRoom_gendy_btn.png", "BathRoom_gendy_%d.png", 300, 100,
         true, true},
        {&R4::Floor_clicked, "Floor_clicked", "BathRoom_floor_btn.png", "BathRoom_floor_%d.png", 410, 100,
         true, true},
        {&R4::Mirror_clicked, "Mirror_clicked", "BathRoom_mirror_btn.png", "BathRoom_mirror_%d.png", 520, 100,
         true, true},
        {&R4::Tub_clicked, "Tub_clicked", "BathRoom_tub_btn.png", "BathRoom_tub_%d.png", 630, 100, true,
         true},
        {&R4::Carpet_clicked, "Carpet_clicked", "BathRoom_carpet_btn.png", "BathRoom_carpet_%d.png", 740, 100,
         true, true},
        {&R4::Wall_clicked, "Wall_clicked", "BathRoom_wall_btn.png", "BathRoom_wall_%d.png", 850, 100, true,
         true},
        {&R4::Light_clicked, "Light_clicked", "BathRoom_light_btn.png", "BathRoom_light_%d.png", 960, 100,
         true, true},
        {&R4::Towel_clicked, "Towel_clicked", "BathRoom_towel_btn.png", "BathRoom_towel_%d.png", 80, 300,
         true, true},
        {&R4::Window_clicked, "Window_clicked", "BathRoom_window_btn.png", "BathRoom_window_%d.png", 80, 200,
         true, true},
    }},
};

// A repeated file weights the draw: "Fantastic!.mp3" fills three of the seven slots and so comes
// up in about three draws of seven. Shortening the list without lowering `kPraiseKinds` would
// leave null names at its end.
constexpr std::array<const char*, kPraiseKinds> kPraise{
    "I like it.mp3",  "Cool!.mp3", "Fantastic!.mp3", "Perfect.mp3",
    "Fantastic!.mp3", "nice.mp3",  "Fantastic!.mp3",
};

} // namespace

// The general template has no body, so a further room class needs its own specialization, declared
// in the header and defined here. The reference is to a constant that lives for the whole run.
template <> const Room<RoomDecoration>& room<RoomDecoration>() {
    return kBedroom;
}

template <> const Room<BathRoomDecoration>& room<BathRoomDecoration>() {
    return kBathroom;
}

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
