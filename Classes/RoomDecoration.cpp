// RoomDecoration: a bedroom as data (items in the order added, categories in k order).
#include "RoomDecoration.hpp"

namespace {

using R3 = RoomDecoration;

// Only the floor row in the items below sets this factor; the other nine leave it at the default
// of their type.
constexpr double kFloor = 1.1; // the floor picture is widened on top of the window factors

// The two lists are joined by k: an item's k is the index of its category, and each handler calls
// tap with that same index. The first item has k 2, so it belongs to categories[2], whose
// Floor_clicked calls tap(2) and whose format yields RoomDecoration_floor_6.png for 6, the picture
// shown at the start. Items may be reordered freely as far as k goes, but moving a category row
// breaks the match with its handler and items. Buttons stand at x = 50 + 100 k, so k 6 is at 650.
// Only the bed row sets gatesInput and only the Locker row sets adWhenWraps.
const decoration::Room<R3> kBedroom{
    .panelGlobal = &setting_RoomDecoration,
    .items = {{
        {.k = 2, .defaultPicture = "RoomDecoration_floor_6.png", .x = 511, .y = 251, .factor = kFloor},
        {.k = 8, .defaultPicture = "RoomDecoration_wall_6.png", .x = 513, .y = 522},
        {.k = 5, .defaultPicture = "RoomDecoration_karpet_6.png", .x = 542, .y = 165},
        {.k = 0, .defaultPicture = "RoomDecoration_bed_6.png", .x = 679, .y = 418},
        {.k = 7, .defaultPicture = "RoomDecoration_dressing-table_6.png", .x = 144, .y = 379},
        {.k = 3, .defaultPicture = "RoomDecoration_juomer_6.png", .x = 517, .y = 709},
        {.k = 4, .defaultPicture = "RoomDecoration_kabet_6.png", .x = 446, .y = 511},
        {.k = 6, .defaultPicture = "RoomDecoration_Locker_6.png", .x = 949, .y = 428},
        {.k = 1, .defaultPicture = "RoomDecoration_cher_6.png", .x = 860, .y = 187},
        {.k = 9, .defaultPicture = "RoomDecoration_windo_6.png", .x = 782, .y = 670},
    }},
    .categories = {{
        {.handler = &R3::Bed_clicked,
         .name = "Bed_clicked",
         .buttonPicture = "RoomDecoration_bed_btn.png",
         .variantFormat = "RoomDecoration_bed_%d.png",
         .x = 50,
         .y = 100,
         .gatesInput = false},
        {.handler = &R3::Chair_clicked,
         .name = "Chair_clicked",
         .buttonPicture = "RoomDecoration_cher_btn.png",
         .variantFormat = "RoomDecoration_cher_%d.png",
         .x = 150,
         .y = 100},
        {.handler = &R3::Floor_clicked,
         .name = "Floor_clicked",
         .buttonPicture = "RoomDecoration_floor_btn.png",
         .variantFormat = "RoomDecoration_floor_%d.png",
         .x = 250,
         .y = 100},
        {.handler = &R3::zoomer_clicked,
         .name = "zoomer_clicked",
         .buttonPicture = "RoomDecoration_juomer_btn.png",
         .variantFormat = "RoomDecoration_juomer_%d.png",
         .x = 350,
         .y = 100},
        {.handler = &R3::CupBoard_clicked,
         .name = "CupBoard_clicked",
         .buttonPicture = "RoomDecoration_kabet_btn.png",
         .variantFormat = "RoomDecoration_kabet_%d.png",
         .x = 450,
         .y = 100},
        {.handler = &R3::Carpet_clicked,
         .name = "Carpet_clicked",
         .buttonPicture = "RoomDecoration_karpet_btn.png",
         .variantFormat = "RoomDecoration_karpet_%d.png",
         .x = 550,
         .y = 100},
        {.handler = &R3::Table_clicked,
         .name = "Table_clicked",
         .buttonPicture = "RoomDecoration_Locker_btn.png",
         .variantFormat = "RoomDecoration_Locker_%d.png",
         .x = 650,
         .y = 100,
         .adWhenWraps = false},
        {.handler = &R3::Mirror_clicked,
         .name = "Mirror_clicked",
         .buttonPicture = "RoomDecoration_dressing-table_btn.png",
         .variantFormat = "RoomDecoration_dressing-table_%d.png",
         .x = 750,
         .y = 100},
        {.handler = &R3::Wall_clicked,
         .name = "Wall_clicked",
         .buttonPicture = "RoomDecoration_wall_btn.png",
         .variantFormat = "RoomDecoration_wall_%d.png",
         .x = 850,
         .y = 100},
        {.handler = &R3::Window_clicked,
         .name = "Window_clicked",
         .buttonPicture = "RoomDecoration_windo_btn.png",
         .variantFormat = "RoomDecoration_windo_%d.png",
         .x = 950,
         .y = 100},
    }},
};

} // namespace

// This full specialisation is how the shared decoration code gets this room's data from the class
// name alone. It is an ordinary function, not a template, so its body belongs in one source file,
// while the header declares it so that users do not instantiate the general version.
template <> const decoration::Room<RoomDecoration>& decoration::room<RoomDecoration>() {
    // The table has static storage, so the returned reference does not dangle when a screen is
    // destroyed.
    return kBedroom;
}
