// The trace's JSON lines and the log's capture.
#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TraceJson, RecordsCarryFrameTimeAndFields) {
    eng::Trace t;
    eng::Trace::attach(&t);
    // The clock is shared by the records that follow: all five below carry frame 30 and time 0.5,
    // though none of the calls passes a time.
    eng::Trace::setClock(30, 0.5);
    eng::trace::scene("Main_Screen", "radial_cw", 1.0);
    eng::trace::effect("Tap sound.mp3");
    eng::trace::storeSet("temp", 1);
    eng::trace::bridge("extiDialog", false);
    eng::trace::logLine("say \"hi\"\n");
    // Detaching comes before the assertions, so a failed ASSERT that returns early cannot leave
    // the global pointer aimed at a destroyed local.
    eng::Trace::attach(nullptr);

    // ASSERT rather than EXPECT, because the lines below index the records directly.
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
    // This trace is never attached, so the test also relies on earlier tests having detached
    // theirs.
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

TEST(Log, WarnAndErrorReachStderrWithoutTheEchoAndEveryPriorityReachesCaptures) {
    using eng::log::Priority;
    struct Case {
        Priority prio;
        bool echo;
        const char* stderrText;
    };
    // Without the echo only Warn and Error reach stderr; with it Debug does too, and Error still
    // appears a single time.
    const Case cases[] = {
        {Priority::Verbose, false, ""},
        {Priority::Debug, false, ""},
        {Priority::Info, false, ""},
        {Priority::Warn, false, "[main] line 7\n"},
        {Priority::Error, false, "[main] line 7\n"},
        {Priority::Debug, true, "[main] line 7\n"},
        {Priority::Error, true, "[main] line 7\n"}, // once, not twice
    };
    for (const Case& c : cases) {
        eng::log::setEcho(c.echo);
        eng::log::Capture cap;
        testing::internal::CaptureStderr();
        eng::log::writeTagged(c.prio, "main", "line %d", 7);
        const std::string err = testing::internal::GetCapturedStderr();
        // The echo setting outlives the call, so it is put back before the next case and later
        // tests.
        eng::log::setEcho(false);
        EXPECT_EQ(err, c.stderrText) << static_cast<int>(c.prio) << " echo " << c.echo;
        EXPECT_TRUE(cap.contains("line 7")) << static_cast<int>(c.prio);
    }
}

} // namespace

namespace {

TEST(TraceJson, FloatValuesPrintInTheirShortestForm) {
    eng::Trace t;
    eng::Trace::attach(&t);
    // 31 / 60.0 is 0.51666..., which the record prints with nine significant digits as
    // 0.516666667.
    eng::Trace::setClock(31, 31 / 60.0);
    // 0.3f widened to double is about 0.3000000119; the expected 0.3 holds only if the value is
    // printed with float precision.
    eng::trace::musicVolume(0.3f);
    eng::Trace::setClock(600, 10.0);
    eng::trace::effectsVolume(1.0);
    eng::Trace::setClock(31, 31 / 60.0);
    // Floats near 450 lie about 0.00003 apart, so 450.14905 is already enough to identify
    // 450.149048f.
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

namespace {

/// Whether `s` is well-formed UTF-8 (RFC 3629).
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. Continuation bytes, C0, C1 and anything above
        // F4 cannot start a character and give 0.
        std::size_t n = c < 0x80                 ? 1
                        : c >= 0xC2 && c <= 0xDF ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        // The length check also keeps the continuation loop from reading past the end of a cut-off
        // sequence.
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        // The mask strips the length bits from the lead byte: 0x1F, 0x0F and 0x07 for two, three
        // and four bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        unsigned cp = n == 1 ? c : c & (0xFFu >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // Smallest code point that needs n bytes, indexed by n. E0 80 AF decodes to 0x2F, below
        // 0x800, so it is rejected as overlong; ED A0 80 gives the surrogate 0xD800.
        const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

struct Utf8Case {
    const char* label;
    std::string in;
    std::string out; ///< the JSON string's content
};

// Every trace line must be valid UTF-8 JSON whatever a log line carries: text that is not UTF-8
// becomes U+FFFD byte by byte, everything that is stays as it is.
TEST(TraceJson, StringsAreAlwaysValidUtf8) {
    // U+FFFD in UTF-8; a case expects one of these for each input byte that is replaced.
    const std::string r = "\xEF\xBF\xBD";
    // The last case passes its length explicitly, since a plain literal would end at the embedded
    // NUL.
    const Utf8Case cases[] = {
        {"ascii", "plain", "plain"},
        {"two_bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three_bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four_bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"java_nul", "a\xC0\x80z", "a" + r + r + "z"},
        {"lone_high_surrogate", "\xED\xA0\x80", r + r + r},
        {"lone_low_surrogate", "x\xED\xB0\x80", "x" + r + r + r},
        {"cesu_pair", "\xED\xA0\xBD\xED\xB8\x80", r + r + r + r + r + r},
        {"overlong_slash", "\xE0\x80\xAF", r + r + r},
        {"above_10ffff", "\xF4\x90\x80\x80", r + r + r + r},
        {"f5_lead", "\xF5\x80", r + r},
        {"stray_continuation", "\x80q", r + "q"},
        {"cut_short", "ok\xE2\x82", "ok" + r + r},
        {"latin1", "na\xEFve", "na" + r + "ve"},
        {"control_and_nul", std::string("a\0b\x01", 4), "a\\u0000b\\u0001"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string json = eng::jsonString(c.in);
        EXPECT_EQ(json, "\"" + c.out + "\"");
        EXPECT_TRUE(validUtf8(json));
        // The same text also goes through a whole Log record, so the path real log lines take is
        // checked as well as the string helper.
        eng::TraceRecord rec;
        rec.kind = eng::TraceKind::Log;
        rec.name = c.in;
        EXPECT_TRUE(validUtf8(eng::toJson(rec)));
    }
}

} // namespace
