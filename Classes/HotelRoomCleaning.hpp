// HotelRoomCleaning: level 1, the hotel room: eight pulsing pieces of trash, a broom, three dirt spots with
// markers.
#pragma once

#include "CleaningPlay.hpp"

namespace cleaning {
inline constexpr Table kHotelRoom{
    .roomPicture = "HotelRoomDecoration.png",
    .panelGlobal = &setting_Hotelcleaning,
    .trashCount = 8,
    .trashHomes = {{{.x = 792.539795f, .y = 168.355057f},
                    {.x = 253.42662f, .y = 161.366562f},
                    {.x = 324.310028f, .y = 299.139923f},
                    {.x = 505.012726f, .y = 190.318909f},
                    {.x = 596.861694f, .y = 148.387878f},
                    {.x = 370.234467f, .y = 190.318909f},
                    {.x = 197.5186f, .y = 278.174408f},
                    {.x = 339.2854f, .y = 105.458519f}}},
    .trashFormat = "Hotel_Cleaning_view_Trash_%d.png",
    .trashPulse = true,
    .dirtCount = 3,
    .dirtPoints = {{{.x = 606, .y = 425}, {.x = 300.349426f, .y = 267.192444f}, {.x = 672, .y = 199}}},
    .dirtPictures = {"Hotel_Cleaning_view_Dust1.png", "Hotel_Cleaning_view_Dust2.png",
                     "Hotel_Cleaning_view_Dust3.png"},
    .markers = true,
    .toolPicture = "HotelCleaning_Broom.png",
    .handZ = kToolHeldZ, // level with the tool in the hand
};
} // namespace cleaning

class HotelRoomCleaning : public cleaning::Level<HotelRoomCleaning, cleaning::kHotelRoom> {};
