// Lowest free id first: a pointer's id never changes while it is down.
#include "platform/TouchIds.hpp"

namespace eng {

// Keeps touch ids as indices into a table of slots whose size is fixed here; a negative maxIds
// gives an empty table, where each press returns -1. press() claims a slot, and find() matches on
// kind and number together. lift() and clear() only drop the used flag, so a slot's old kind and
// pointer stay behind and must not be read without checking it.
TouchIds::TouchIds(int maxIds) : m_slots(static_cast<std::size_t>(maxIds > 0 ? maxIds : 0)) {}

int TouchIds::find(Kind kind, std::int64_t pointer) const {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.used && s.kind == kind && s.pointer == pointer) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TouchIds::press(Kind kind, std::int64_t pointer) {
    if (find(kind, pointer) >= 0) {
        return -1;
    }
    // With 0, 1 and 2 down, lifting 1 makes the next press take 1, not 3.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (!s.used) {
            s = {true, kind, pointer};
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TouchIds::lift(Kind kind, std::int64_t pointer) {
    const int id = find(kind, pointer);
    if (id >= 0) {
        m_slots[static_cast<std::size_t>(id)].used = false;
    }
    return id;
}

void TouchIds::clear() {
    for (Slot& s : m_slots) {
        s.used = false;
    }
}

bool TouchIds::held(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < m_slots.size() &&
           m_slots[static_cast<std::size_t>(id)].used;
}

TouchIds::Kind TouchIds::kindOf(int id) const {
    return held(id) ? m_slots[static_cast<std::size_t>(id)].kind : Kind::Finger;
}

} // namespace eng
