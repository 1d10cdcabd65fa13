// The audio facade: music state rules, volume clamping, tracing and the paths handed to the backend.
#include "audio/AudioEngine.hpp"

#include "core/Assets.hpp"
#include "core/Trace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Op = eng::RecordingAudioBackend::Op;
using Music = eng::AudioEngine::MusicState;

/// A temp folder as the asset root and a fresh facade on its recording backend.
class AudioFixture : public ::testing::Test {
protected:
    // Points the global asset root at a new empty folder, keeping the old root for TearDown().
    void SetUp() override {
        // mkdtemp() overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/trelvask-audio-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_oldRoot = eng::Assets::root();
        eng::Assets::setRoot(m_dir.string());
    }
    // The attached trace and the asset root are static state that outlives the fixture, so both
    // are put back here. Detaching also covers a test that ends before its own detach call.
    void TearDown() override {
        eng::Trace::attach(nullptr);
        eng::Assets::setRoot(m_oldRoot);
        // With an error code, remove_all() reports a failed clean-up there instead of throwing a
        // filesystem error out of TearDown().
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The facade's built-in recorder. It receives calls while no other backend is set, so after
    // setBackend() a test has to look at its own backend instead.
    [[nodiscard]] const eng::RecordingAudioBackend& rec() { return audio.recordingBackend(); }
    // Reduces the recorded calls to their kinds, so a whole sequence can be compared with one
    // list.
    [[nodiscard]] std::vector<Op> ops() {
        std::vector<Op> out;
        for (const auto& c : rec().calls()) {
            out.push_back(c.op);
        }
        return out;
    }

    fs::path m_dir;
    std::string m_oldRoot;
    // GoogleTest builds a new fixture for each test, so music state and volumes start fresh. The
    // tests use this object and not the shared instance().
    eng::AudioEngine audio;
};

// --- music state machine ---------------------------------------------------------------------------

enum class Cmd { Play, Pause, Resume, Stop };

// One row of the state table. playingAfter needs one entry per command, while backendOps can be
// shorter, because the facade swallows commands that change nothing: Play, Pause, Pause gives
// three playing flags but two backend calls.
struct StateCase {
    const char* label;
    std::vector<Cmd> cmds;
    std::vector<bool> playingAfter; // isBackgroundMusicPlaying() after each command
    Music finalState;
    std::vector<Op> backendOps; // what reaches the backend
};
// Named by label, so test output never dumps the raw bytes (padding included).
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.label;
}

class AudioStateMachine : public AudioFixture, public ::testing::WithParamInterface<StateCase> {};

// Replays the row's commands on a fresh facade, checking the playing flag after each one and the
// full state and backend calls at the end.
TEST_P(AudioStateMachine, FollowsTheRules) {
    const StateCase& c = GetParam();
    // Stops a badly written row here, before the loop could index past the end of playingAfter.
    ASSERT_EQ(c.cmds.size(), c.playingAfter.size());
    for (std::size_t i = 0; i < c.cmds.size(); ++i) {
        switch (c.cmds[i]) {
        case Cmd::Play:
            audio.playBackgroundMusic("Baby_care.mp3", true);
            break;
        case Cmd::Pause:
            audio.pauseBackgroundMusic();
            break;
        case Cmd::Resume:
            audio.resumeBackgroundMusic();
            break;
        case Cmd::Stop:
            audio.stopBackgroundMusic();
            break;
        }
        // Checking inside the loop pins a failure to the command that caused it.
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.playingAfter[i]) << "after command " << i;
    }
    // The playing flag is false both when paused and when stopped, so only the state tells those
    // two apart.
    EXPECT_EQ(audio.backgroundMusicState(), c.finalState);
    EXPECT_EQ(ops(), c.backendOps);
    // The recorder's own state agrees with the facade's.
    EXPECT_EQ(static_cast<int>(rec().musicState()), static_cast<int>(c.finalState));
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores. Two rows are easy to misread: Play after Pause expects a second PlayMusic and
// not a ResumeMusic, and in "stop_while_paused" the last Pause comes after Stop, so four commands
// give three backend calls.
INSTANTIATE_TEST_SUITE_P(
    Music, AudioStateMachine,
    ::testing::Values(
        StateCase{"play", {Cmd::Play}, {true}, Music::Playing, {Op::PlayMusic}},
        StateCase{"pause_without_music_does_nothing", {Cmd::Pause}, {false}, Music::Stopped, {}},
        StateCase{"resume_without_music_does_nothing", {Cmd::Resume}, {false}, Music::Stopped, {}},
        StateCase{"stop_without_music_does_nothing", {Cmd::Stop}, {false}, Music::Stopped, {}},
        StateCase{"pause_then_resume",
                  {Cmd::Play, Cmd::Pause, Cmd::Resume},
                  {true, false, true},
                  Music::Playing,
                  {Op::PlayMusic, Op::PauseMusic, Op::ResumeMusic}},
        StateCase{"resume_while_playing_does_nothing",
                  {Cmd::Play, Cmd::Resume},
                  {true, true},
                  Music::Playing,
                  {Op::PlayMusic}},
        StateCase{"second_pause_does_nothing",
                  {Cmd::Play, Cmd::Pause, Cmd::Pause},
                  {true, false, false},
                  Music::Paused,
                  {Op::PlayMusic, Op::PauseMusic}},
        StateCase{"stop_then_resume_stays_stopped",
                  {Cmd::Play, Cmd::Stop, Cmd::Resume},
                  {true, false, false},
                  Music::Stopped,
                  {Op::PlayMusic, Op::StopMusic}},
        StateCase{"stop_while_paused",
                  {Cmd::Play, Cmd::Pause, Cmd::Stop, Cmd::Pause},
                  {true, false, false, false},
                  Music::Stopped,
                  {Op::PlayMusic, Op::PauseMusic, Op::StopMusic}},
        StateCase{"play_while_paused_restarts",
                  {Cmd::Play, Cmd::Pause, Cmd::Play},
                  {true, false, true},
                  Music::Playing,
                  {Op::PlayMusic, Op::PauseMusic, Op::PlayMusic}}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.label); });

// The second play comes with no stop between, and both the name and the loop flag must be
// replaced. The name kept by the facade is the one passed in, not the path the backend gets.
TEST_F(AudioFixture, PlayPassesLoopFlagAndKeepsThePlainName) {
    audio.playBackgroundMusic("Baby_care.mp3", false);
    EXPECT_EQ(audio.backgroundMusicFile(), "Baby_care.mp3");
    EXPECT_FALSE(rec().musicLoops());
    audio.playBackgroundMusic("Other.mp3", true);
    EXPECT_EQ(audio.backgroundMusicFile(), "Other.mp3");
    EXPECT_TRUE(rec().musicLoops());
}

// --- volumes ---------------------------------------------------------------------------------------

struct VolumeCase {
    // The input volume and the value expected everywhere after clamping.
    const char* label;
    float in;
    float out;
};
// Named by label, so test output never dumps the raw bytes (padding included).
void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.label;
}

class AudioVolume : public AudioFixture, public ::testing::WithParamInterface<VolumeCase> {};

// Sends one input through both setters and looks for the clamped value in three places: the
// facade's getters, the backend and the trace. A clamp applied too late would show up in one of
// them.
TEST_P(AudioVolume, ClampsToUnitRangeForMusicAndEffects) {
    const VolumeCase& c = GetParam();
    eng::Trace t;
    // The trace is attached around the two setters alone, so exactly two records are expected,
    // music first and effects second.
    eng::Trace::attach(&t);
    audio.setBackgroundMusicVolume(c.in);
    audio.setEffectsVolume(c.in);
    eng::Trace::attach(nullptr);

    // The comparisons are exact, so a value already in range, such as 0.3f, must come through
    // unchanged.
    EXPECT_EQ(audio.backgroundMusicVolume(), c.out);
    EXPECT_EQ(audio.effectsVolume(), c.out);
    EXPECT_EQ(rec().musicVolume(), c.out);
    EXPECT_EQ(rec().effectsVolume(), c.out);
    ASSERT_EQ(t.records().size(), 2u);
    // The trace holds doubles, so the float is widened first. 0.3f widened is about 0.30000001,
    // which is not equal to the double 0.3.
    EXPECT_EQ(t.records()[0].value, static_cast<double>(c.out));
    EXPECT_EQ(t.records()[1].value, static_cast<double>(c.out));
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// NaN compares false with both bounds, so a clamp made of plain comparisons can let it through;
// the row requires 0. The negative zero row accepts either sign of zero, because -0.0f == 0.0f.
INSTANTIATE_TEST_SUITE_P(
    Clamp, AudioVolume,
    ::testing::Values(VolumeCase{"zero", 0.0f, 0.0f}, VolumeCase{"music_on", 0.3f, 0.3f},
                      VolumeCase{"full", 1.0f, 1.0f}, VolumeCase{"negative", -0.5f, 0.0f},
                      VolumeCase{"above_one", 1.5f, 1.0f}, VolumeCase{"nan", std::nanf(""), 0.0f},
                      VolumeCase{"plus_inf", kInf, 1.0f}, VolumeCase{"minus_inf", -kInf, 0.0f},
                      VolumeCase{"negative_zero", -0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.label); });

TEST_F(AudioFixture, VolumesStartFullAndSilentMusicKeepsPlaying) {
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
    audio.playBackgroundMusic("Baby_care.mp3", true);
    // Volume 0 must leave the music state alone, so turning the sound up again needs no new play
    // call.
    audio.setBackgroundMusicVolume(0);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "sound off turns the volume down, it does not stop";
}

// --- effects ---------------------------------------------------------------------------------------

TEST_F(AudioFixture, EffectsGetDefaultsOrTheirArgumentsAndDistinctIds) {
    // The first call leaves out the optional arguments and the second sets each to a value other
    // than its default, so an argument dropped or swapped on the way to the backend shows. An id
    // of 0 is not accepted for a started effect.
    const unsigned a = audio.playEffect("Tap sound.mp3");
    const unsigned b = audio.playEffect("spa_glitter.mp3", true, 1.5f, -0.25f, 0.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Checked with ASSERT because the references below index both entries.
    ASSERT_EQ(rec().effects().size(), 2u);
    const auto& e0 = rec().effects()[0];
    EXPECT_FALSE(e0.loop);
    EXPECT_EQ(e0.pitch, 1.0f);
    EXPECT_EQ(e0.pan, 0.0f);
    EXPECT_EQ(e0.gain, 1.0f);
    const auto& e1 = rec().effects()[1];
    EXPECT_TRUE(e1.loop);
    EXPECT_EQ(e1.pitch, 1.5f);
    EXPECT_EQ(e1.pan, -0.25f);
    EXPECT_EQ(e1.gain, 0.5f);

    // One call reaches the backend once, not once per effect, and marks both as stopped, the
    // looping one included.
    audio.stopAllEffects();
    EXPECT_EQ(rec().stopAllCount(), 1);
    EXPECT_TRUE(rec().effects()[0].stopped && rec().effects()[1].stopped);
}

// --- trace -----------------------------------------------------------------------------------------

TEST_F(AudioFixture, EveryCallIsTracedInOrderWithItsFields) {
    eng::Trace t;
    eng::Trace::attach(&t);
    // A frame and time other than zero show that records take their stamp from the clock. 0.25 is
    // exact in binary, so it prints as 0.25 in the JSON below.
    eng::Trace::setClock(7, 0.25);
    audio.pauseBackgroundMusic(); // traced though it changes nothing
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0.3f);
    audio.setEffectsVolume(1.0f);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopAllEffects();
    audio.playEffect("Tap sound.mp3");
    audio.stopBackgroundMusic();
    eng::Trace::attach(nullptr);
    // The clock is static and TearDown() does not reset it, so later tests would otherwise inherit
    // frame 7.
    eng::Trace::setClock(0, 0);

    // Expected fields of one record. Text a kind does not use is expected empty, and unused flags
    // and values are false and 0.
    struct Want {
        eng::TraceKind kind;
        const char* op;
        const char* name;
        bool flag;
        double value;
    };
    // Rows follow the order of the nine calls above. The first row is the pause with no music: it
    // is traced, although the state table shows that such a pause never reaches the backend.
    const Want want[] = {
        {eng::TraceKind::Music, "pause", "", false, 0},
        {eng::TraceKind::Music, "play", "Baby_care.mp3", true, 0},
        {eng::TraceKind::Music, "volume", "", false, static_cast<double>(0.3f)},
        {eng::TraceKind::EffectsVolume, "", "", false, 1.0},
        {eng::TraceKind::Music, "pause", "", false, 0},
        {eng::TraceKind::Music, "resume", "", false, 0},
        {eng::TraceKind::StopEffects, "", "", false, 0},
        {eng::TraceKind::Effect, "", "Tap sound.mp3", false, 0},
        {eng::TraceKind::Music, "stop", "", false, 0},
    };
    // The sizes must match before the loop, which indexes the records by the length of the table.
    ASSERT_EQ(t.records().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const auto& r = t.records()[i];
        EXPECT_EQ(r.kind, want[i].kind) << i;
        EXPECT_EQ(r.op, want[i].op) << i;
        EXPECT_EQ(r.name, want[i].name) << i;
        EXPECT_EQ(r.flag, want[i].flag) << i;
        EXPECT_EQ(r.value, want[i].value) << i;
        EXPECT_EQ(r.frame, 7) << i;
    }
    // Spot checks of the JSON form. Record 1 is the play call and record 7 the effect; an effect
    // that does not loop is written without a loop field.
    EXPECT_EQ(eng::toJson(t.records()[1]),
              R"({"frame":7,"t":0.25,"ev":"music","op":"play","file":"Baby_care.mp3","loop":true})");
    EXPECT_EQ(eng::toJson(t.records()[7]), R"({"frame":7,"t":0.25,"ev":"effect","file":"Tap sound.mp3"})");
}

// --- paths -----------------------------------------------------------------------------------------

class AudioPaths : public AudioFixture, public ::testing::WithParamInterface<const char*> {};

// The same name takes two routes: resolved for the backend, unchanged for the trace. That keeps
// traces free of the machine's asset folder.
TEST_P(AudioPaths, BackendGetsTheAssetPathAndTheTraceThePlainName) {
    const std::string name = GetParam();
    eng::Trace t;
    eng::Trace::attach(&t);
    audio.playBackgroundMusic(name, true);
    audio.playEffect(name);
    eng::Trace::attach(nullptr);

    // The expected path comes from the same resolver, so this checks that the facade uses it, not
    // what it returns. RelativeNamesLandInTheAssetFolder pins an actual path.
    const std::string resolved = eng::Assets::path(name);
    EXPECT_EQ(rec().musicPath(), resolved);
    ASSERT_EQ(rec().effects().size(), 1u);
    EXPECT_EQ(rec().effects()[0].path, resolved);
    ASSERT_EQ(t.records().size(), 2u);
    EXPECT_EQ(t.records()[0].name, name);
    EXPECT_EQ(t.records()[1].name, name);
}

// Covers a plain name, a space, a subfolder, an absolute path and an empty name. No name generator
// is given, so the cases are numbered, which suits values that are not valid in test names.
INSTANTIATE_TEST_SUITE_P(Names, AudioPaths,
                         ::testing::Values("Baby_care.mp3", "Tap sound.mp3", "sounds/PLay_button.wav",
                                           "/abs/olute.mp3", ""));

// Builds the expected path from the temp folder itself, independently of Assets::path().
TEST_F(AudioFixture, RelativeNamesLandInTheAssetFolder) {
    audio.playEffect("Tap sound.mp3");
    EXPECT_EQ(rec().effects()[0].path, (m_dir / "Tap sound.mp3").string());
}

// --- backends --------------------------------------------------------------------------------------

TEST_F(AudioFixture, AnotherBackendTakesOverAndNullGoesBackToTheRecorder) {
    eng::RecordingAudioBackend other;
    // Set before the switch, so the new backend can only have 0.3 if setBackend() passes it on.
    audio.setBackgroundMusicVolume(0.3f);
    audio.setBackend(&other);
    EXPECT_EQ(other.musicVolume(), 0.3f) << "the new backend learns the volumes";
    audio.playEffect("Tap sound.mp3");
    EXPECT_EQ(other.effects().size(), 1u);
    // Effects go to the current backend alone; the recorder gets no copy.
    EXPECT_TRUE(rec().effects().empty());

    // Null selects the built-in recorder. It also lets go of the local backend before that goes
    // out of scope, which matters because audio outlives it.
    audio.setBackend(nullptr);
    EXPECT_EQ(&audio.backend(), &audio.recordingBackend());
    audio.playEffect("Tap sound.mp3");
    EXPECT_EQ(rec().effects().size(), 1u);
    // Still 1: the second effect went to the recorder and not to the replaced backend.
    EXPECT_EQ(other.effects().size(), 1u);
}

// The music is started and paused before the new backend exists, so path, loop flag and paused
// state can only come from the facade's own memory. The resume then has to work on the new backend
// without another play call.
TEST_F(AudioFixture, PausedMusicCarriesOverToANewBackend) {
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.pauseBackgroundMusic();
    eng::RecordingAudioBackend other;
    audio.setBackend(&other);
    EXPECT_EQ(other.musicPath(), eng::Assets::path("Baby_care.mp3"));
    EXPECT_TRUE(other.musicLoops());
    EXPECT_EQ(other.musicState(), eng::RecordingAudioBackend::MusicState::Paused);
    audio.resumeBackgroundMusic();
    EXPECT_EQ(other.musicState(), eng::RecordingAudioBackend::MusicState::Playing);
    // Detaches the local backend before it is destroyed at the end of the test.
    audio.setBackend(nullptr);
}

// Moves the backend, music and both volumes away from their defaults first, so that each later
// check can fail if reset() misses its part.
TEST_F(AudioFixture, ResetRestoresTheFreshState) {
    eng::RecordingAudioBackend other;
    audio.setBackend(&other);
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0);
    audio.setEffectsVolume(0);
    audio.reset();
    EXPECT_EQ(&audio.backend(), &audio.recordingBackend());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
    // The recorder is current again but its log must be empty, so reset() may not leave calls of
    // its own behind there.
    EXPECT_TRUE(rec().calls().empty());
}

// Compares addresses, so an instance() that returned a different object on the second call would
// fail.
TEST(AudioInstance, IsOneSharedObject) {
    EXPECT_EQ(&eng::AudioEngine::instance(), &eng::AudioEngine::instance());
}

} // namespace
