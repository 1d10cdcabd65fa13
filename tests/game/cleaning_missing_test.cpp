// A cleaning level on a pack missing a picture or effect: it builds, leaves the missing part out and
// plays on; without the drop zone, the probe, the tool or level 2's spot its phase cannot finish.
#include "cleaning_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int level;
    std::vector<const char*> missing;
    const char* log_line; // the one line that says what cannot be finished, or null
    bool trash_done;      // every piece that is there can be binned and the tool wakes
    bool finishes;        // the room can be completed
};

void PrintTo(const Case& k, std::ostream* os) {
    *os << k.name;
}

const char* const kNoZone = "cleaning: no drop zone, the trash cannot be binned";
const char* const kNoTool = "cleaning: no cleaning tool, the dirt cannot be wiped";
const char* const kNoProbe = "cleaning: no touch probe, nothing can be binned or wiped";
const char* const kNoSpot = "cleaning: no dirt spot, the room cannot be finished";

const Case kCases[] = {
    {"L1DropZone", 1, {"Cleaning_view_Trash 3.png"}, kNoZone, false, false},
    {"L2DropZoneAndPiece3", 2, {"Cleaning_view_Trash 3.png"}, kNoZone, false, false},
    {"L1Probe", 1, {"Care_View_Snot.png"}, kNoProbe, false, false},
    {"L2Probe", 2, {"Care_View_Snot.png"}, kNoProbe, false, false},
    {"L1Broom", 1, {"HotelCleaning_Broom.png"}, kNoTool, true, false},
    {"L2Mop", 2, {"Cleaning_view_Mop.png"}, kNoTool, true, false},
    {"L2Spot", 2, {"Cleaning_view_Dust.png"}, kNoSpot, true, false},
    {"L1Piece4", 1, {"Hotel_Cleaning_view_Trash_4.png"}, nullptr, true, true},
    {"L2Piece6", 2, {"Cleaning_view_Trash 6.png"}, nullptr, true, true},
    {"L1Spot2", 1, {"Hotel_Cleaning_view_Dust2.png"}, nullptr, true, true},
    {"L1Markers", 1, {"Surgery_hint.png"}, nullptr, true, true},
    {"L1RoomHandLid",
     1,
     {"HotelRoomDecoration.png", "Indication_Hand.png", "Cleaning_view_Dusbin-Cap.png"},
     nullptr,
     true,
     true},
    {"L2BinBodyAndEffects",
     2,
     {"Cleaning_view_Dustbin.png", "Cleaning_view_Dustbin_Back.png", "Orlix_bg.plist", "yanhua.plist",
      "dress.plist", "ExplodingRing.plist", "Tool_Completion.plist"},
     nullptr,
     true,
     true},
    {"L1StripButtons", 1, {"Setting_Setting.png", "Setting_Menu.png"}, nullptr, true, true},
};

/// Builds the level on a pack without the case's files, plays every part that is there as far as it
/// goes, and checks what could and could not be finished.
template <class C>
class Missing : public cleaning_test::Level<C>, public ::testing::WithParamInterface<Case> {
protected:
    void play(const Case& k) {
        this->pack_without(std::vector<std::string>(k.missing.begin(), k.missing.end()));
        this->store().setInteger("level_open", 6);
        C* c = this->open();
        ASSERT_NE(c, nullptr) << "the level must build";
        for (const char* line : {kNoZone, kNoTool, kNoProbe, kNoSpot}) {
            const bool expected = k.log_line && std::string(line) == k.log_line;
            EXPECT_EQ(this->logCount(line), expected ? 1 : 0) << line;
        }
        // Every piece that is there, towards the opening as drawn in the real pack.
        const eng::Vec2 mouth{142.608932f, 192.151398f};
        for (int i = 1; i <= C::N; ++i) {
            if (!c->image_garbauge[i]) {
                continue;
            }
            const eng::Vec2 from = this->grip(i);
            this->runtime().touchDown(from);
            for (int s = 1; s <= 8; ++s) {
                this->runtime().touchMove(this->lerp(from, mouth, s / 8.0f));
            }
            this->runtime().runSeconds(1.0);
            this->runtime().touchUp(mouth);
        }
        const bool awake = c->clean_tool && c->clean_tool->opacity() == 255;
        if (c->clean_tool) {
            EXPECT_EQ(awake, k.trash_done);
        }
        this->runtime().runSeconds(2.6);
        if (awake) {
            this->pick_tool();
            for (eng::Sprite* spot : c->dust_spot) {
                if (spot) {
                    this->rub(spot, 50);
                }
            }
            // Rubbing where level 2's spot is drawn in the real pack.
            this->runtime().touchMove({516.993042f, 244.325485f});
        }
        this->runtime().runSeconds(1.2);
        EXPECT_EQ(this->logCount("dovrin level_open=7"), k.finishes ? 1 : 0);
        EXPECT_TRUE(this->director().eventDispatcher().isEnabled());
    }
};

using MissingInLevel1 = Missing<HotelRoomCleaning>;
using MissingInLevel2 = Missing<RoomCleaning>;

TEST_P(MissingInLevel1, TheLevelPlaysOnWithoutIt) {
    play(GetParam());
}
TEST_P(MissingInLevel2, TheLevelPlaysOnWithoutIt) {
    play(GetParam());
}

std::vector<Case> cases_of(int level) {
    std::vector<Case> out;
    for (const Case& k : kCases) {
        if (k.level == level) {
            out.push_back(k);
        }
    }
    return out;
}
std::string name_of(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Packs, MissingInLevel1, ::testing::ValuesIn(cases_of(1)), name_of);
INSTANTIATE_TEST_SUITE_P(Packs, MissingInLevel2, ::testing::ValuesIn(cases_of(2)), name_of);

} // namespace
