// RoomCleaning: level 2, the bedroom: seven pieces of trash, a mop, one dirt spot without a marker.
#pragma once

#include "CleaningPlay.hpp"

namespace cleaning {
inline constexpr Table kBedroom{
    .roomPicture = "RoomCleaning_BG.png",
    .panelGlobal = &setting_cleaning,
    .trashCount = 7,
    .trashHomes = {{{.x = 788.546326f, .y = 272, .offset = 100},
                    {.x = 339.2854f, .y = 274, .offset = 100},
                    {.x = 251.429916f, .y = 180, .offset = 80},
                    {.x = 445.111267f, .y = 227, .offset = 100},
                    {.x = 604.848511f, .y = 220, .offset = 100},
                    {.x = 580.887939f, .y = 299, .offset = 100},
                    {.x = 760.592346f, .y = 171, .offset = 80}}},
    .trashFormat = "Cleaning_view_Trash %d.png",
    .trashPulse = false,
    .dirtCount = 1,
    .dirtPoints = {{{.x = 516.993042f, .y = 144.325485f}}},
    .dirtPictures = {"Cleaning_view_Dust.png"},
    .markers = false,
    .toolPicture = "Cleaning_view_Mop.png",
    .handZ = kTrashZ, // level with the trash
};
} // namespace cleaning

class RoomCleaning : public cleaning::Level<RoomCleaning, cleaning::kBedroom> {};
