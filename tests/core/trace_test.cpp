// The trace's JSON lines and the log's capture.
#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TraceJson, RecordsCarryFrameTimeAndFields) {
    eng::Trace t;
    eng::Trace::attach(&t);
    eng::Trace::setClock(30, 0.5);
    eng::trace::scene("Main_Screen", "radial_cw", 1.0);
    eng::trace::effect("Tap sound.mp3");
    eng::trace::storeSet("temp", 1);
    eng::trace::bridge("extiDialog", false);
    eng::trace::logLine("say \"hi\"\n");
    eng::Trace::attach(nullptr);

    ASSERT_EQ(t.records().size(), 5u);
    EXPECT_EQ(
        eng::toJson(t.records()[0]),
        R"({"frame":30,"t":0.5,"ev":"scene","layer":"Main_Screen","transition":"radial_cw","duration":1})");
    EXPECT_EQ(eng::toJson(t.records()[1]), R"({"frame":30,"t":0.5,"ev":"effect","file":"Tap sound.mp3"})");
    EXPECT_EQ(eng::toJson(t.records()[2]),
              R"({"frame":30,"t":0.5,"ev":"store","op":"set","key":"temp","value":1})");
    EXPECT_EQ(eng::toJson(t.records()[3]),
              R"({"frame":30,"t":0.5,"ev":"bridge","method":"extiDialog","found":false})");
    EXPECT_EQ(eng::toJson(t.records()[4]), R"({"frame":30,"t":0.5,"ev":"log","text":"say \"hi\"\n"})");
}

TEST(TraceJson, NothingIsRecordedWithoutAnActiveTrace) {
    eng::Trace t;
    eng::trace::effect("x.mp3");
    EXPECT_TRUE(t.records().empty());
}

TEST(Log, CaptureSeesFormattedLinesAndTraceGetsThem) {
    eng::Trace t;
    eng::Trace::attach(&t);
    eng::log::Capture cap;
    eng::log::write("x= %f  y = %f", 1.5, 2.0);
    eng::Trace::attach(nullptr);
    EXPECT_TRUE(cap.contains("x= 1.500000  y = 2.000000"));
    ASSERT_EQ(t.count(eng::TraceKind::Log), 1);
    EXPECT_EQ(t.records()[0].name, "x= 1.500000  y = 2.000000");
}

} // namespace

namespace {

TEST(TraceJson, FloatValuesPrintInTheirShortestForm) {
    eng::Trace t;
    eng::Trace::attach(&t);
    eng::Trace::setClock(31, 31 / 60.0);
    eng::trace::musicVolume(0.3f);
    eng::Trace::setClock(600, 10.0);
    eng::trace::effectsVolume(1.0);
    eng::Trace::setClock(31, 31 / 60.0);
    eng::trace::particle("yanhua.plist", 450.149048f, 500.852509f);
    eng::Trace::attach(nullptr);
    EXPECT_EQ(eng::toJson(t.records()[0]),
              R"({"frame":31,"t":0.516666667,"ev":"music","op":"volume","value":0.3})");
    EXPECT_EQ(eng::toJson(t.records()[1]), R"({"frame":600,"t":10,"ev":"effects_volume","value":1})");
    EXPECT_EQ(
        eng::toJson(t.records()[2]),
        R"({"frame":31,"t":0.516666667,"ev":"particle","file":"yanhua.plist","x":450.14905,"y":500.8525})");
}

} // namespace
