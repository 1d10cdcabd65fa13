// RoomDecoration: level 3, a bedroom of ten categories with six looks each, on the shared decoration play.
#pragma once

#include "DecorationRoom.hpp"

class RoomDecoration : public decoration::Level<RoomDecoration, 10, 6> {
public:
    // One per category, in k order.
    void Bed_clicked(float) { tap(0); }
    void Chair_clicked(float) { tap(1); }
    void Floor_clicked(float) { tap(2); }
    void zoomer_clicked(float) { tap(3); }
    void CupBoard_clicked(float) { tap(4); }
    void Carpet_clicked(float) { tap(5); }
    void Table_clicked(float) { tap(6); }
    void Mirror_clicked(float) { tap(7); }
    void Wall_clicked(float) { tap(8); }
    void Window_clicked(float) { tap(9); }
};

namespace decoration {
template <> const Room<RoomDecoration>& room<RoomDecoration>();
} // namespace decoration
