// The game's touch ids for a backend's pointers: the lowest free, as a phone numbers them.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

/// Backends name their pointers as they like (SDL's finger ids, a browser's touch identifiers,
/// some of them huge); the game gets small ids: each pointer pressed takes the lowest id no
/// pointer down holds and keeps it until it lifts. A pointer is its kind (a finger, a mouse)
/// and the backend's own number.
class TouchIds {
public:
    enum class Kind { Finger, Mouse };
    /// At most `maxIds` pointers down at once; one more gets no id.
    explicit TouchIds(int maxIds);

    /// The id the pointer takes at its press: -1 when it is down already or every id is held.
    int press(Kind kind, std::int64_t pointer);
    /// The id the pointer holds, -1 when it is not down.
    [[nodiscard]] int find(Kind kind, std::int64_t pointer) const;
    /// The pointer lifted: its id, now free again (-1 when it was not down).
    int lift(Kind kind, std::int64_t pointer);
    /// Every id free (every touch ended or cancelled).
    void clear();
    /// Whether `id` is held now.
    [[nodiscard]] bool held(int id) const;
    /// The kind of pointer holding `id` (a finger when none does).
    [[nodiscard]] Kind kindOf(int id) const;
    [[nodiscard]] int maxIds() const { return static_cast<int>(m_slots.size()); }

private:
    struct Slot {
        bool used = false;
        Kind kind = Kind::Finger;
        std::int64_t pointer = 0;
    };
    std::vector<Slot> m_slots; // index = id
};

} // namespace eng
