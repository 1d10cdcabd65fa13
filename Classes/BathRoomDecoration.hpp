// BathRoomDecoration: level 4, a bathroom of eleven categories with five looks each, on the shared decoration
// play.
#pragma once

#include "DecorationRoom.hpp"

class BathRoomDecoration : public decoration::Level<BathRoomDecoration, 11, 5> {
public:
    // One per category, in k order.
    void Chair_clicked(float) { tap(0); }
    void SpaRoom_clicked(float) { tap(1); }
    void Gendi_clicked(float) { tap(2); }
    void Floor_clicked(float) { tap(3); }
    void Mirror_clicked(float) { tap(4); }
    void Tub_clicked(float) { tap(5); }
    void Carpet_clicked(float) { tap(6); }
    void Wall_clicked(float) { tap(7); }
    void Light_clicked(float) { tap(8); }
    void Towel_clicked(float) { tap(9); }
    void Window_clicked(float) { tap(10); }
};

namespace decoration {
template <> const Room<BathRoomDecoration>& room<BathRoomDecoration>();
} // namespace decoration
