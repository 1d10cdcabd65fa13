// Reading particle files: good and bad inputs, the per-file cache and its log line.
#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "particles/ParticleConfig.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

using eng::ParticleConfig;

/// Keys of a well-formed file, as the XML of their values.
std::map<std::string, std::string> goodKeys() {
    // startSpin and endSpin are left out on purpose of the set: they are optional and read as 0
    // when absent. A value and its variance differ (life 1.25, lifeVariance 0.25), so mixing the
    // two up would show in the field checks.
    return {
        {"format", "<string>trelvask-particles-1</string>"},
        {"texture", "<string>spark.png</string>"},
        {"count", "<integer>120</integer>"},
        {"duration", "<real>0.5</real>"},
        {"rate", "<real>240</real>"},
        {"life", "<real>1.25</real>"},
        {"lifeVariance", "<real>0.25</real>"},
        {"speed", "<real>200</real>"},
        {"speedVariance", "<real>50</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>360</real>"},
        {"gravity", "<array><real>0</real><real>-300</real></array>"},
        {"spread", "<array><real>4</real><real>6</real></array>"},
        {"startSize", "<real>32</real>"},
        {"startSizeVariance", "<real>8</real>"},
        {"endSize", "<real>4</real>"},
        {"endSizeVariance", "<real>2</real>"},
        {"startColor", "<array><real>1</real><real>0.8</real><real>0.2</real><real>1</real></array>"},
        {"startColorVariance", "<array><real>0</real><real>0.1</real><real>0.1</real><real>0</real></array>"},
        {"endColor", "<array><real>1</real><real>0.2</real><real>0</real><real>0</real></array>"},
        {"endColorVariance", "<array><real>0</real><real>0</real><real>0</real><real>0</real></array>"},
        {"blend", "<string>additive</string>"},
    };
}

// Values go in as they are, without escaping, so each must be a complete XML element. The map
// yields its keys in alphabetical order, which puts "angle" first and "format" in the middle: the
// parser has to find the format wherever it stands.
std::string plistOf(const std::map<std::string, std::string>& keys) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : keys) {
        xml += "  <key>" + k + "</key>" + v + "\n";
    }
    return xml + "</dict>\n</plist>\n";
}

/// The good file with one key replaced (empty value: the key removed).
std::string withKey(const std::string& key, const std::string& value) {
    // Works on a fresh copy, so cases don't affect each other. Because "" means removal, an
    // element without content has to be passed as "<real></real>". A key that the good file lacks,
    // such as "comment", is added.
    auto keys = goodKeys();
    if (value.empty()) {
        keys.erase(key);
    } else {
        keys[key] = value;
    }
    return plistOf(keys);
}

TEST(ParticleConfigParse, GoodFileGivesEveryField) {
    // Starts non-empty so that the check below proves a successful parse clears the caller's error
    // text.
    std::string err = "stale";
    auto c = ParticleConfig::parse(plistOf(goodKeys()), &err);
    ASSERT_TRUE(c) << err;
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(c->texture, "spark.png");
    EXPECT_EQ(c->count, 120);
    EXPECT_FLOAT_EQ(c->duration, 0.5f);
    EXPECT_FALSE(c->endless());
    EXPECT_FLOAT_EQ(c->rate, 240);
    EXPECT_FLOAT_EQ(c->life, 1.25f);
    EXPECT_FLOAT_EQ(c->lifeVariance, 0.25f);
    EXPECT_FLOAT_EQ(c->speed, 200);
    EXPECT_FLOAT_EQ(c->speedVariance, 50);
    EXPECT_FLOAT_EQ(c->angle, 90);
    EXPECT_FLOAT_EQ(c->angleVariance, 360);
    EXPECT_EQ(c->gravity, eng::Vec2(0, -300));
    EXPECT_EQ(c->spread, eng::Vec2(4, 6));
    EXPECT_FLOAT_EQ(c->startSize, 32);
    EXPECT_FLOAT_EQ(c->startSizeVariance, 8);
    EXPECT_FLOAT_EQ(c->endSize, 4);
    EXPECT_FLOAT_EQ(c->endSizeVariance, 2);
    EXPECT_FLOAT_EQ(c->startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(c->startColorVariance.b, 0.1f);
    EXPECT_FLOAT_EQ(c->endColor.r, 1);
    EXPECT_FLOAT_EQ(c->endColor.a, 0);
    EXPECT_EQ(c->blend, eng::BlendMode::Additive);
    // Neither spin key is in the good file, so these two check the defaults.
    EXPECT_FLOAT_EQ(c->startSpin, 0);
    EXPECT_FLOAT_EQ(c->endSpin, 0);
}

// One row of the accepting table: a label for failure messages, the input, and the checks to run
// on the parsed result.
struct GoodCase {
    const char* what;
    std::string xml;
    std::function<void(const ParticleConfig&)> check;
};

// The parameter is a row index into goodCases(), not the row itself.
class ParticleConfigAccepts : public ::testing::TestWithParam<int> {};

// Each row starts from the good file and changes only what its label says, so a failure points at
// that change. The row for unknown keys has an empty check: parsing successfully is all it asks.
// The count of 10000 is the highest one accepted; its counterpart in badCases() is 10001.
std::vector<GoodCase> goodCases() {
    return {
        {"integer where a real is expected", withKey("life", "<integer>2</integer>"),
         [](const ParticleConfig& c) { EXPECT_FLOAT_EQ(c.life, 2); }},
        {"integers inside an array",
         withKey("gravity", "<array><integer>3</integer><real>-1.5</real></array>"),
         [](const ParticleConfig& c) { EXPECT_EQ(c.gravity, eng::Vec2(3, -1.5f)); }},
        {"endless duration", withKey("duration", "<real>-1</real>"),
         [](const ParticleConfig& c) { EXPECT_TRUE(c.endless()); }},
        {"normal blend", withKey("blend", "<string>normal</string>"),
         [](const ParticleConfig& c) { EXPECT_EQ(c.blend, eng::BlendMode::Normal); }},
        {"spin given",
         [] {
             // withKey() changes a single key, and this row needs two, so a lambda called on the
             // spot builds the text.
             auto k = goodKeys();
             k["startSpin"] = "<real>-45</real>";
             k["endSpin"] = "<integer>720</integer>";
             return plistOf(k);
         }(),
         [](const ParticleConfig& c) {
             EXPECT_FLOAT_EQ(c.startSpin, -45);
             EXPECT_FLOAT_EQ(c.endSpin, 720);
         }},
        {"unknown keys ignored", withKey("comment", "<string>made by hand</string>"),
         [](const ParticleConfig&) {}},
        {"whitespace around numbers", withKey("rate", "<real>\n  12.5 \n</real>"),
         [](const ParticleConfig& c) { EXPECT_FLOAT_EQ(c.rate, 12.5f); }},
        {"zero count", withKey("count", "<integer>0</integer>"),
         [](const ParticleConfig& c) { EXPECT_EQ(c.count, 0); }},
        {"count at the limit", withKey("count", "<integer>10000</integer>"),
         [](const ParticleConfig& c) { EXPECT_EQ(c.count, 10000); }},
        {"exponent notation", withKey("speed", "<real>1.5e2</real>"),
         [](const ParticleConfig& c) { EXPECT_FLOAT_EQ(c.speed, 150); }},
    };
}

TEST_P(ParticleConfigAccepts, Case) {
    // Copies the row: goodCases() returns a temporary vector that is gone after this statement,
    // and a reference into it would dangle.
    const GoodCase gc = goodCases()[static_cast<std::size_t>(GetParam())];
    std::string err;
    auto c = ParticleConfig::parse(gc.xml, &err);
    // Stops here on a failed parse, since the row's check dereferences the result.
    ASSERT_TRUE(c) << gc.what << ": " << err;
    gc.check(*c);
}
// The range takes its end from the table, so a row added there becomes a test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Table, ParticleConfigAccepts,
                         ::testing::Range(0, static_cast<int>(goodCases().size())));

// One row of the rejecting table. It lists fragments of the error rather than the whole message,
// so wording may change around them.
struct BadCase {
    const char* what;
    std::string xml;
    /// Words the error must contain.
    std::vector<std::string> says;
};

// The first rows break the XML or the plist structure and are written out whole; most later ones
// damage one key of the good file. Key names are searched with their quotes, so "'startSize'" is
// not satisfied by a message about 'startSizeVariance'. Text that is no number must be reported as
// "not a number", while nan, inf and 1e39 must be reported as not finite: 1e39 fits a double but
// exceeds the largest float, about 3.4e38.
std::vector<BadCase> badCases() {
    // A valid colour of four numbers. The five-number row cuts off its last 8 characters, the
    // length of "</array>", then appends a fifth number and closes the array again.
    const std::string num4 = "<array><real>1</real><real>1</real><real>1</real><real>1</real></array>";
    return {
        {"empty input", "", {"not XML"}},
        {"not XML", "this is { not xml", {"not XML"}},
        {"unclosed tag", "<plist><dict><key>count</key><integer>3</integer></dict>", {"not XML"}},
        {"other root", "<root><dict/></root>", {"plist"}},
        {"plist holds an array", "<plist><array/></plist>", {"dict"}},
        {"empty plist", "<plist/>", {"dict"}},
        {"missing rate", withKey("rate", ""), {"'rate'", "missing"}},
        {"missing texture", withKey("texture", ""), {"'texture'", "missing"}},
        {"empty texture", withKey("texture", "<string>  </string>"), {"'texture'", "empty"}},
        {"missing format", withKey("format", ""), {"'format'", "missing"}},
        {"other format", withKey("format", "<string>trelvask-particles-2</string>"), {"'format'"}},
        {"format not a string", withKey("format", "<integer>1</integer>"), {"'format'", "<string>"}},
        {"count as real", withKey("count", "<real>12.0</real>"), {"'count'", "<integer>"}},
        {"count negative", withKey("count", "<integer>-5</integer>"), {"'count'", "negative"}},
        {"count over limit", withKey("count", "<integer>10001</integer>"), {"'count'", "limit"}},
        {"count huge", withKey("count", "<integer>99999999999999999999</integer>"), {"'count'"}},
        {"count garbage", withKey("count", "<integer>12abc</integer>"), {"'count'", "whole number"}},
        {"rate as string", withKey("rate", "<string>10</string>"), {"'rate'", "<real>"}},
        {"rate empty", withKey("rate", "<real></real>"), {"'rate'", "not a number"}},
        {"rate garbage", withKey("rate", "<real>fast</real>"), {"'rate'", "not a number"}},
        {"rate negative", withKey("rate", "<real>-3</real>"), {"'rate'", "negative"}},
        {"life NaN", withKey("life", "<real>nan</real>"), {"'life'", "finite"}},
        {"speed inf", withKey("speed", "<real>inf</real>"), {"'speed'", "finite"}},
        {"speed overflows float", withKey("speed", "<real>1e39</real>"), {"'speed'", "finite"}},
        {"angle -infinity", withKey("angle", "<real>-infinity</real>"), {"'angle'", "finite"}},
        {"duration -2", withKey("duration", "<real>-2</real>"), {"'duration'"}},
        {"gravity scalar", withKey("gravity", "<real>1</real>"), {"'gravity'", "<array>"}},
        {"gravity one number", withKey("gravity", "<array><real>1</real></array>"), {"'gravity'", "2"}},
        {"gravity three numbers",
         withKey("gravity", "<array><real>1</real><real>1</real><real>1</real></array>"),
         {"'gravity'", "2"}},
        {"gravity holds a string",
         withKey("gravity", "<array><string>a</string><real>1</real></array>"),
         {"'gravity'"}},
        {"spread negative",
         withKey("spread", "<array><real>-1</real><real>1</real></array>"),
         {"'spread'", "negative"}},
        {"colour three numbers",
         withKey("startColor", "<array><real>1</real><real>1</real><real>1</real></array>"),
         {"'startColor'", "4"}},
        {"colour over 1",
         withKey("endColor", "<array><real>1</real><real>2</real><real>1</real><real>1</real></array>"),
         {"'endColor'", "0..1"}},
        {"colour NaN",
         withKey("endColorVariance",
                 "<array><real>nan</real><real>0</real><real>0</real><real>0</real></array>"),
         {"'endColorVariance'", "finite"}},
        {"startSize negative", withKey("startSize", "<real>-1</real>"), {"'startSize'", "negative"}},
        {"blend unknown", withKey("blend", "<string>multiply</string>"), {"'blend'"}},
        {"spin garbage", withKey("startSpin", "<real>x</real>"), {"'startSpin'"}},
        {"key without value", "<plist><dict><key>count</key></dict></plist>", {"'count'", "no value"}},
        {"two keys in a row",
         "<plist><dict><key>count</key><key>rate</key><real>1</real></dict></plist>",
         {"'count'", "no value"}},
        {"value without key", "<plist><dict><real>1</real></dict></plist>", {"<real>"}},
        {"key twice",
         [&] {
             // A map can't hold the same key twice, so the second "rate" is spliced into the
             // finished text. Replacing 0 characters at the position of "</dict>" inserts in front
             // of it, which leaves the first "rate" in place.
             std::string x = plistOf(goodKeys());
             return x.replace(x.find("</dict>"), 0, "<key>rate</key><real>1</real>");
         }(),
         {"'rate'", "twice"}},
        {"colour five numbers",
         withKey("startColor", num4.substr(0, num4.size() - 8) + "<real>1</real></array>"),
         {"'startColor'", "4"}},
    };
}

// As in the accepting suite, the parameter is a row index, here into badCases().
class ParticleConfigRejects : public ::testing::TestWithParam<int> {};

TEST_P(ParticleConfigRejects, Case) {
    // A copy again, because the table is a temporary.
    const BadCase bc = badCases()[static_cast<std::size_t>(GetParam())];
    std::string err;
    EXPECT_FALSE(ParticleConfig::parse(bc.xml, &err)) << bc.what;
    // Every fragment must occur, in any order; the label and the full message are printed for the
    // one that is lacking.
    for (const auto& word : bc.says) {
        EXPECT_NE(err.find(word), std::string::npos) << bc.what << ": \"" << err << "\" lacks " << word;
    }
    // No error sink: still null, no crash.
    EXPECT_FALSE(ParticleConfig::parse(bc.xml, nullptr)) << bc.what;
}
// Sized from the table, so new rows are picked up here as well.
INSTANTIATE_TEST_SUITE_P(Table, ParticleConfigRejects,
                         ::testing::Range(0, static_cast<int>(badCases().size())));

TEST(ParticleConfigParse, ErrorNamesTheLine) {
    std::string err;
    // plistOf() puts each key on a line of its own, so the line helps to find the fault. Only the
    // presence of a line number is checked, not its value.
    ASSERT_FALSE(ParticleConfig::parse(withKey("rate", "<real>fast</real>"), &err));
    EXPECT_NE(err.find("(line "), std::string::npos) << err;
}

/// An asset folder of its own for each test.
class ParticleConfigLoad : public ::testing::Test {
protected:
    // The old root is saved before it is replaced, since TearDown() puts it back. The cache
    // outlives a single test, so it is emptied here to make the first load of each test read from
    // the new folder.
    void SetUp() override {
        m_oldRoot = eng::Assets::root();
        // The test's name is part of the path, so the tests of this fixture get separate folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("trelvask_particles_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        eng::Assets::setRoot(m_dir.string());
        ParticleConfig::clearCache();
    }
    // Clearing the cache again keeps results read from this folder, failures included, from
    // reaching later tests in the same process.
    void TearDown() override {
        eng::Assets::setRoot(m_oldRoot);
        ParticleConfig::clearCache();
        std::filesystem::remove_all(m_dir);
    }
    // Replaces a file that already exists. The stream is a temporary and closes with the
    // statement, so a load() right after it sees the full text.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    std::filesystem::path m_dir;
    std::string m_oldRoot;
};

TEST_F(ParticleConfigLoad, GoodFileLogsNothing) {
    // The folder holds no spark.png, so this also shows that loading the settings doesn't complain
    // about an absent texture.
    write("good.plist", plistOf(goodKeys()));
    eng::log::Capture cap;
    auto c = ParticleConfig::load("good.plist");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count, 120);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(ParticleConfigLoad, FailuresLogOneLineNamingFileAndFault) {
    // One file for each stage that can fail: "absent.plist" is never written, "broken.plist" is
    // not well-formed XML, and "norate.plist" is sound XML without a required key.
    write("broken.plist", "<plist><dict>");
    write("norate.plist", withKey("rate", ""));
    struct Case {
        const char* file;
        const char* fault;
    } cases[] = {{"absent.plist", "not found"}, {"broken.plist", "not XML"}, {"norate.plist", "'rate'"}};
    for (const auto& tc : cases) {
        // A new capture for each file, so the count of exactly one line applies to that file
        // alone.
        eng::log::Capture cap;
        EXPECT_FALSE(ParticleConfig::load(tc.file)) << tc.file;
        // Has to be an ASSERT: the lines below index the first entry, which must exist.
        ASSERT_EQ(cap.lines().size(), 1u) << tc.file;
        EXPECT_NE(cap.lines()[0].find(tc.file), std::string::npos) << cap.lines()[0];
        EXPECT_NE(cap.lines()[0].find(tc.fault), std::string::npos) << cap.lines()[0];
    }
}

TEST_F(ParticleConfigLoad, FileIsReadOncePerRun) {
    write("once.plist", plistOf(goodKeys()));
    ASSERT_TRUE(ParticleConfig::load("once.plist"));
    // Changing the file on disk changes nothing: the first reading stands.
    write("once.plist", "garbage");
    // Starts after the first load, so it covers the repeat only. Had the garbage been read, load()
    // would have failed instead of returning the count of 120.
    eng::log::Capture cap;
    auto again = ParticleConfig::load("once.plist");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->count, 120);
    EXPECT_TRUE(cap.lines().empty());
    // A failure is remembered too, and logged once per failed load.
    std::filesystem::remove(m_dir / "gone.plist");
    EXPECT_FALSE(ParticleConfig::load("gone.plist"));
    // The file is valid from here on, yet the next load must still fail, because the earlier
    // failure stands until the cache is cleared.
    write("gone.plist", plistOf(goodKeys()));
    EXPECT_FALSE(ParticleConfig::load("gone.plist"));
    // Two failed loads, two lines: the remembered failure is logged again although the file is not
    // read again.
    EXPECT_EQ(cap.countContaining("gone.plist"), 2);
    // Forgets the remembered failure, so the next load reads the file that is now there.
    ParticleConfig::clearCache();
    EXPECT_TRUE(ParticleConfig::load("gone.plist"));
}

} // namespace
