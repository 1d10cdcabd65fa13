// BathRoomDecoration: a bathroom as data (items in the order added, categories in k order).
#include "BathRoomDecoration.hpp"

namespace {

using R4 = BathRoomDecoration;

// Only the floor row, `k` = 3, passes this; the other ten rows leave `factor` at its default.
constexpr double kFloor = 1.1;  // the floor picture is widened on top of the window factors
// Set on the last three rows, `k` = 8 to 10; the eight rows before them leave `z` at its default.
constexpr int kOverItemsZ = 20; // the light, the towel and the window stand over the other items

// An item's `k` is the index of its category in `categories`, and the handler there must call
// `tap` with that same number: the floor item has `k` = 3, `categories[3]` names Floor_clicked,
// and that calls `tap(3)`. Moving a category row therefore means renumbering its item and its
// handler too, while items can be reordered freely as far as this link goes. `panelGlobal` holds
// the global's address, so a panel assigned later is still seen. The first nine buttons stand 110
// apart on one row, 80 + 8 * 110 = 960; the last two go above the first, at x = 80.
const decoration::Room<R4> kBathroom{
    .panelGlobal = &setting_BathRoomDecoration,
    .items = {{
        {.k = 3, .defaultPicture = "BathRoom_floor_5.png", .x = 513, .y = 187, .factor = kFloor},
        {.k = 7, .defaultPicture = "BathRoom_wall_5.png", .x = 511, .y = 478},
        {.k = 6, .defaultPicture = "BathRoom_carpet_5.png", .x = 716, .y = 200},
        {.k = 0, .defaultPicture = "BathRoom_chair_5.png", .x = 903, .y = 231},
        {.k = 1, .defaultPicture = "BathRoom_spa_5.png", .x = 527, .y = 456},
        {.k = 4, .defaultPicture = "BathRoom_mirror_5.png", .x = 802, .y = 618},
        {.k = 5, .defaultPicture = "BathRoom_tub_5.png", .x = 366, .y = 198},
        {.k = 2, .defaultPicture = "BathRoom_gendy_5.png", .x = 802, .y = 385},
        {.k = 8, .defaultPicture = "BathRoom_light_5.png", .x = 397, .y = 705, .z = kOverItemsZ},
        {.k = 9, .defaultPicture = "BathRoom_towel_5.png", .x = 941, .y = 517, .z = kOverItemsZ},
        {.k = 10, .defaultPicture = "BathRoom_window_5.png", .x = 251, .y = 532, .z = kOverItemsZ},
    }},
    .categories = {{
        {.handler = &R4::Chair_clicked,
         .name = "Chair_clicked",
         .buttonPicture = "BathRoom_chair_btn.png",
         .variantFormat = "BathRoom_chair_%d.png",
         .x = 80,
         .y = 100,
         .gatesInput = false},
        {.handler = &R4::SpaRoom_clicked,
         .name = "SpaRoom_clicked",
         .buttonPicture = "BathRoom_spa_btn.png",
         .variantFormat = "BathRoom_spa_%d.png",
         .x = 190,
         .y = 100},
        {.handler = &R4::Gendi_clicked,
         .name = "Gendi_clicked",
         .buttonPicture = "BathRoom_gendy_btn.png",
         .variantFormat = "BathRoom_gendy_%d.png",
         .x = 300,
         .y = 100},
        {.handler = &R4::Floor_clicked,
         .name = "Floor_clicked",
         .buttonPicture = "BathRoom_floor_btn.png",
         .variantFormat = "BathRoom_floor_%d.png",
         .x = 410,
         .y = 100},
        {.handler = &R4::Mirror_clicked,
         .name = "Mirror_clicked",
         .buttonPicture = "BathRoom_mirror_btn.png",
         .variantFormat = "BathRoom_mirror_%d.png",
         .x = 520,
         .y = 100},
        {.handler = &R4::Tub_clicked,
         .name = "Tub_clicked",
         .buttonPicture = "BathRoom_tub_btn.png",
         .variantFormat = "BathRoom_tub_%d.png",
         .x = 630,
         .y = 100},
        {.handler = &R4::Carpet_clicked,
         .name = "Carpet_clicked",
         .buttonPicture = "BathRoom_carpet_btn.png",
         .variantFormat = "BathRoom_carpet_%d.png",
         .x = 740,
         .y = 100},
        {.handler = &R4::Wall_clicked,
         .name = "Wall_clicked",
         .buttonPicture = "BathRoom_wall_btn.png",
         .variantFormat = "BathRoom_wall_%d.png",
         .x = 850,
         .y = 100},
        {.handler = &R4::Light_clicked,
         .name = "Light_clicked",
         .buttonPicture = "BathRoom_light_btn.png",
         .variantFormat = "BathRoom_light_%d.png",
         .x = 960,
         .y = 100},
        {.handler = &R4::Towel_clicked,
         .name = "Towel_clicked",
         .buttonPicture = "BathRoom_towel_btn.png",
         .variantFormat = "BathRoom_towel_%d.png",
         .x = 80,
         .y = 300},
        {.handler = &R4::Window_clicked,
         .name = "Window_clicked",
         .buttonPicture = "BathRoom_window_btn.png",
         .variantFormat = "BathRoom_window_%d.png",
         .x = 80,
         .y = 200},
    }},
};

} // namespace

// This full specialisation is how the shared decoration code, which knows only the class, reaches
// this room's data. The header declares it so that other units use this definition instead of
// instantiating the general template. It is an ordinary function, not an inline one, so its body
// has to stay in a single .cpp, and outside the unnamed namespace that keeps `kBathroom` private.
template <> const decoration::Room<BathRoomDecoration>& decoration::room<BathRoomDecoration>() {
    return kBathroom;
}
