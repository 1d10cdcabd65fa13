// Input gating and its mend: a screen that leaves while its own switch-on helper still waits runs
// it as it leaves, so the next screen does not start with input off for good.
#include "game/support/GameFixture.hpp"

#include "ScreenScaffold.hpp"

/// The screen that comes next; counts the taps it gets.
class GateNextProbe : public ScreenLayer {
public:
    static inline int taps = 0;
    static inline bool gates_at_half_second = false;

    static GateNextProbe* create() { return scaffold::create<GateNextProbe>(); }
    static eng::Scene* createScene() { return scaffold::createScene<GateNextProbe>(); }
    GateNextProbe() : ScreenLayer(rows::kLevel) {}
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        listenTouches(this);
        if (gates_at_half_second) {
            scheduleOnce(&GateNextProbe::pause_input, 0.5);
        }
        return true;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++taps;
        return true;
    }
    /// Its own gate: off at 0.5 s, on again at 2.0 s.
    void pause_input(float) { inputOffFor(1.5f, &GateNextProbe::set_touch_enable); }
    void set_touch_enable(float) { scaffold::setInput(true); }
};

enum class GatePlan {
    GateThenWipe,      ///< the tap gates input for 1.7 s and starts a 1 s wipe
    WipeThenGateLater, ///< the tap starts the wipe; 0.2 s later the outgoing screen gates for 1.5 s
    Unmended,          ///< like GateThenWipe, but the switch-on is a plain timer (the fault)
};

/// The screen that leaves: on a tap it starts a 1 s radial wipe to GateNextProbe and gates input.
class GateLeavingProbe : public ScreenLayer {
public:
    static inline GatePlan plan = GatePlan::GateThenWipe;
    static inline int switched_on = 0;

    static GateLeavingProbe* create() { return scaffold::create<GateLeavingProbe>(); }
    static eng::Scene* createScene() { return scaffold::createScene<GateLeavingProbe>(); }
    GateLeavingProbe() : ScreenLayer(rows::kMainScreen) {}
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        listenTouches(this);
        return true;
    }
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        scaffold::replace(GateNextProbe::createScene(), Transition::RadialCW, 1.0f);
        switch (plan) {
        case GatePlan::GateThenWipe:
            inputOffFor(1.7f, &GateLeavingProbe::set_touch_enable);
            break;
        case GatePlan::WipeThenGateLater:
            scheduleOnce(&GateLeavingProbe::pause_input, 0.2);
            break;
        case GatePlan::Unmended:
            scaffold::setInput(false);
            scheduleOnce(&GateLeavingProbe::set_touch_enable, 1.7);
            break;
        }
        return true;
    }
    void pause_input(float) { inputOffFor(1.5f, &GateLeavingProbe::set_touch_enable); }
    void gate_for(float seconds) { inputOffFor(seconds, &GateLeavingProbe::set_touch_enable); }
    void set_touch_enable(float) {
        ++switched_on;
        scaffold::setInput(true);
    }
};

namespace {

class InputGate : public game_test::GameFixture {
protected:
    void SetUp() override {
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        GateNextProbe::taps = 0;
        GateNextProbe::gates_at_half_second = false;
        GateLeavingProbe::switched_on = 0;
        director().runWithScene(GateLeavingProbe::createScene());
        runtime().runFrames(18); // 0.3 s
    }
    bool input_on() { return director().eventDispatcher().isEnabled(); }
    /// Tap on the gate screen, then run until the wipe is over and the next screen runs.
    void tap_and_wipe(GatePlan plan) {
        GateLeavingProbe::plan = plan;
        runtime().tap({512, 384});
        ASSERT_TRUE(director().isInTransition());
        ASSERT_TRUE(advanceTo("GateNextProbe", 2.0));
    }
};

TEST_F(InputGate, AGateStillWaitingWhenItsScreenLeavesIsReleasedAsItLeaves) {
    for (GatePlan plan : {GatePlan::GateThenWipe, GatePlan::WipeThenGateLater}) {
        SCOPED_TRACE(plan == GatePlan::GateThenWipe ? "gate then wipe" : "wipe then gate");
        SetUp();
        tap_and_wipe(plan);
        EXPECT_TRUE(input_on()) << "input is back on once the old screen has left";
        EXPECT_EQ(GateLeavingProbe::switched_on, 1);
        runtime().tap({300, 300});
        EXPECT_EQ(GateNextProbe::taps, 1) << "the next screen takes a tap";
        const auto inputs = records(eng::TraceKind::Input);
        ASSERT_EQ(inputs.size(), 2u);
        EXPECT_FALSE(inputs[0].flag);
        EXPECT_TRUE(inputs[1].flag);
        EXPECT_LT(inputs[1].t, 1.5) << "released at the end of the wipe, before its own time";
    }
}

// What the mend is for: without it the game never takes input again.
TEST_F(InputGate, APlainTimerDiesWithItsScreenAndInputStaysOffForGood) {
    tap_and_wipe(GatePlan::Unmended);
    runtime().runSeconds(5);
    EXPECT_FALSE(input_on());
    runtime().tap({300, 300});
    EXPECT_EQ(GateNextProbe::taps, 0);
    EXPECT_EQ(GateLeavingProbe::switched_on, 0);
}

TEST_F(InputGate, AGateThatFiredInTimeIsNotRunAgainOnExit) {
    auto* gate = screen<GateLeavingProbe>();
    ASSERT_NE(gate, nullptr);
    gate->gate_for(0.5f);
    gate->gate_for(0.5f); // still waiting: the first stands
    EXPECT_EQ(gate->pendingInputGates(), 1);
    runtime().runSeconds(0.6);
    EXPECT_EQ(GateLeavingProbe::switched_on, 1);
    EXPECT_TRUE(input_on());
    EXPECT_EQ(gate->pendingInputGates(), 0);
    director().replaceScene(GateNextProbe::createScene());
    runtime().runFrames(2);
    EXPECT_EQ(GateLeavingProbe::switched_on, 1);
}

TEST_F(InputGate, AnIncomingScreensOwnGateKeepsItsTimeline) {
    GateNextProbe::gates_at_half_second = true;
    GateLeavingProbe::plan = GatePlan::GateThenWipe;
    runtime().tap({512, 384}); // frame 18: wipe from frame 19 to about 79; the next screen gates at 0.5 s
    ASSERT_TRUE(advanceTo("GateNextProbe", 2.0));
    EXPECT_FALSE(input_on()) << "the leaving screen must not cut the incoming screen's pause short";
    EXPECT_EQ(GateLeavingProbe::switched_on, 0);
    // The incoming gate opened at 0.5 s of its own time and closes at 2.0 s.
    runtime().runSeconds(1.0);
    EXPECT_TRUE(input_on());
    runtime().tap({300, 300});
    EXPECT_EQ(GateNextProbe::taps, 1);
}

} // namespace
