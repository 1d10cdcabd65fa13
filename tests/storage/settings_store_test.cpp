// The settings store: round trips, lazy loading, damaged files, atomic flush and where the file lives.
#include "storage/SettingsStore.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"
#include "support/Child.hpp"
#include "support/Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::readText;

// The bytes go out exactly as given, since binary mode and a sized write carry carriage returns
// and NULs through. The stream closes on return, so a store that opens the path next finds the
// whole text there.
void writeText(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

/// A body with a correct end line, so only the body's own fault is tested.
std::string seal(const std::string& body, std::size_t count) {
    // 48 bytes hold the longest line there can be: "end ", a 20-digit count, a space, 8 hex
    // digits, the newline and the NUL come to 35. The checksum covers the body with its header
    // line, but not the end line itself.
    char end[48];
    std::snprintf(end, sizeof end, "end %zu %08x\n", count, eng::SettingsStore::crc32(body));
    return body + end;
}

/// A temp folder that is the data folder while the test runs.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. A failed ASSERT here keeps the test body from running in a folder
        // that does not exist.
        char tmpl[] = "/tmp/trelvask-store-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The data folder is static state shared by all stores, so a second store made inside a
        // test reads and writes this same folder.
        eng::SettingsStore::setDataDir(m_dir.string());
    }
    void TearDown() override {
        // The override is cleared so that the next test does not inherit a deleted folder. The
        // rights are put back before the removal because a test that stops early can leave the
        // folder read-only, and its entries could then not be deleted.
        eng::SettingsStore::setDataDir("");
        ::chmod(m_dir.c_str(), 0700);
        // With an error code, a failed clean-up does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    [[nodiscard]] fs::path file() const { return m_dir / "settings.txt"; }
    [[nodiscard]] fs::path backup() const { return m_dir / "settings.backup.txt"; }
    /// Temporary files of the store left in the folder.
    [[nodiscard]] int tempFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            // rfind with position 0 tests for a prefix, so both "settings.txt.tmp" and longer
            // names such as "settings.txt.tmp.1.0" count.
            n += e.path().filename().string().rfind("settings.txt.tmp", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    /// The folder as the other user's own, so that only the file's rights stand in the way.
    void giveFolderToOtherUser() const {
        ASSERT_EQ(::chown(m_dir.c_str(), test_support::otherUser(), test_support::otherUser()), 0);
    }

    fs::path m_dir;
    // Built before SetUp has chosen the folder and destroyed after TearDown has removed it. The
    // tests therefore depend on the store finding its file at first access and not at
    // construction, and those that turn on background writes wait for them before they end.
    eng::SettingsStore store;
};

// --- round trips -----------------------------------------------------------------------------------

struct KeyCase {
    const char* label;
    // A std::string and not a char pointer, because one case holds a NUL in the middle of the key.
    std::string key;
    int value;
};
// Named by label, so test output never dumps the raw bytes (padding included).
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.label;
}

// Joins the temp folder with a parameter, so each key case runs against an empty folder of its
// own.
class StoreRoundTrip : public StoreFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StoreRoundTrip, KeyAndValueSurviveFlushAndReloadExactly) {
    const KeyCase& c = GetParam();
    store.setInteger(c.key, c.value);
    // A second, ordinary key shows that the odd one neither swallows the line after it nor spoils
    // it.
    store.setInteger("neighbour", 7);
    ASSERT_TRUE(store.flush());

    // A new store has nothing in memory, so what it returns must have come from the file.
    eng::SettingsStore fresh;
    EXPECT_EQ(fresh.size(), 2u);
    EXPECT_TRUE(fresh.hasKey(c.key));
    // The default 12345 is not the value of any case, so a lost key cannot pass as a found one.
    EXPECT_EQ(fresh.getInteger(c.key, 12345), c.value);
    EXPECT_EQ(fresh.getInteger("neighbour"), 7);

    // One line per key whatever its bytes: header, two keys, end line.
    const std::string text = readText(file());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

// The keys are chosen to clash with the format: separators, line ends, escapes, and whole lines
// that look like the header or the end line. "%41" must have its percent sign escaped, giving
// "%2541"; written raw it would read back as "A". The NUL case passes its length of 7, since a
// plain literal would stop after "nul". INT_MIN and INT_MAX hold the value range at both ends.
INSTANTIATE_TEST_SUITE_P(
    OddKeys, StoreRoundTrip,
    ::testing::Values(KeyCase{"plain", "temp", 1}, KeyCase{"space_inside", "two words", -5},
                      KeyCase{"leading_space", " lead", 3}, KeyCase{"trailing_space", "trail ", 4},
                      KeyCase{"only_spaces", "   ", 5}, KeyCase{"equals", "a=b", 6},
                      KeyCase{"only_equals", "=", 8}, KeyCase{"newline", "line\nbreak", 9},
                      KeyCase{"carriage_return", "cr\r", 10}, KeyCase{"nul", std::string("nul\0mid", 7), 11},
                      KeyCase{"percent", "100%", 12}, KeyCase{"percent_escape_lookalike", "%41", 13},
                      KeyCase{"unicode", "\xC3\xBC\xC3\xB1\xC3\xAF \xD0\xBA\xD0\xBB\xE6\x97\xA5", 14},
                      KeyCase{"empty", "", 15}, KeyCase{"controls", "\t\x01\x7f", 16},
                      KeyCase{"looks_like_end_line", "end 1 00000000", 17},
                      KeyCase{"looks_like_header", "trelvask-settings 1", 18},
                      KeyCase{"int_min", "lo", INT_MIN}, KeyCase{"int_max", "hi", INT_MAX},
                      KeyCase{"zero", "z", 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST_F(StoreFixture, FileIsSortedReadableTextWithHeaderAndSealedEnd) {
    store.setInteger("level_open", 1);
    store.setInteger("chack_lock_level", 2);
    store.setInteger("a=b", -3);
    ASSERT_TRUE(store.flush());
    // Keys come out in sorted order whatever order they were set in, and "a=b" has its equals sign
    // escaped so that the first '=' on a line is the one before the value. The sealed count is 3:
    // keys are counted, the header is not.
    const std::string body = "trelvask-settings 1\na%3Db=-3\nchack_lock_level=2\nlevel_open=1\n";
    EXPECT_EQ(readText(file()), seal(body, 3));
}

TEST(StoreFormat, KeysAreEscapedOnlyWhereALineWouldChangeThem) {
    // Each pair is checked in both directions. A space is escaped at the ends of a key but not
    // inside it, so " x " becomes "%20x%20" while "a b" stays. Control bytes, '=' and '%' are
    // escaped too, and bytes of UTF-8 letters pass through, which keeps the file readable in an
    // editor.
    const std::pair<std::string, std::string> table[] = {
        {"temp", "temp"},
        {"a b", "a b"},
        {" x ", "%20x%20"},
        {"  ", "%20%20"},
        {"a=b", "a%3Db"},
        {"100%", "100%25"},
        {"\n\r\t", "%0A%0D%09"},
        {std::string("\0", 1), "%00"},
        {"\x7f", "%7F"},
        {"\xC3\xBC", "\xC3\xBC"},
        {"", ""},
    };
    for (const auto& [key, text] : table) {
        EXPECT_EQ(eng::SettingsStore::escapeKey(key), text);
        std::string back;
        ASSERT_TRUE(eng::SettingsStore::unescapeKey(text, back)) << text;
        EXPECT_EQ(back, key);
    }
    // The writer gives upper-case hex, as the table shows, so the lower-case form needs a check of
    // its own outside the round trip.
    std::string back;
    EXPECT_TRUE(eng::SettingsStore::unescapeKey("%3d", back)) << "lower-case hex is read too";
    EXPECT_EQ(back, "=");
}

TEST(StoreFormat, Crc32IsTheStandardOne) {
    // The customary check value of CRC-32 over the digits 1 to 9. It pins the algorithm itself,
    // because the files sealed by these tests use the store's own function and would agree with
    // any checksum.
    EXPECT_EQ(eng::SettingsStore::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(eng::SettingsStore::crc32(""), 0u);
}

// --- memory ----------------------------------------------------------------------------------------

TEST_F(StoreFixture, AbsentKeysReadTheDefault) {
    EXPECT_EQ(store.getInteger("temp"), 0);
    EXPECT_EQ(store.getInteger("temp", 42), 42);
    // From here the key exists with the value that the plain default would give as well, so only a
    // default of 42 can tell a stored 0 from a missing key.
    store.setInteger("temp", 0);
    EXPECT_EQ(store.getInteger("temp", 42), 0) << "a stored 0 is not absent";
}

TEST_F(StoreFixture, ReadsAreServedFromMemoryAfterTheFileIsGone) {
    store.setInteger("chack_lock_level", 2);
    ASSERT_TRUE(store.flush());
    // reload has to read at once. If it put the read off to the next access, the loop below would
    // find the file already removed and get 0.
    store.reload();
    fs::remove(file());
    eng::log::Capture cap;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.getInteger("chack_lock_level"), 2);
    }
    EXPECT_TRUE(cap.lines().empty()) << "no file access, so nothing to report";
    EXPECT_FALSE(fs::exists(file())) << "reads never write";
}

TEST_F(StoreFixture, FirstWriteKeepsKeysAlreadyOnDisk) {
    // The file is in place before the store is touched for the first time. A set that skipped the
    // load would flush set_language alone and wipe out temp.
    writeText(file(), seal("trelvask-settings 1\ntemp=1\n", 1));
    store.setInteger("set_language", 3); // first access: the file is read before the write
    ASSERT_TRUE(store.flush());
    eng::SettingsStore fresh;
    EXPECT_EQ(fresh.getInteger("temp"), 1);
    EXPECT_EQ(fresh.getInteger("set_language"), 3);
}

TEST_F(StoreFixture, ReloadDropsUnflushedValuesAndResetTouchesNoFile) {
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    store.setInteger("temp", 5);
    // reload goes back to what the disk holds, so the unflushed 5 is dropped and the flushed 1
    // returns.
    store.reload();
    EXPECT_EQ(store.getInteger("temp"), 1);

    store.setInteger("temp", 9);
    fs::remove(file());
    // The backup has to go as well, or the store would recover the old value from it instead of
    // finding nothing.
    fs::remove(backup());
    eng::log::Capture cap;
    // reset forgets the values without touching the disk, so it has nothing to log. The single
    // line counted at the end comes from the read that the next getInteger sets off.
    store.reset();
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(store.getInteger("temp"), 0) << "after reset the next access reads the (now missing) file";
    EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(StoreFixture, MissingFileReadsEmptyWithOneLogLineAndIsNotCreated) {
    eng::log::Capture cap;
    // size is the first access and does the reading. The getInteger after it adds no second line,
    // so a missing file counts as loaded and is not looked for again.
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.getInteger("temp"), 0);
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(StoreFixture, SetAndFlushAreTracedButReadsAreNot) {
    eng::Trace t;
    eng::Trace::attach(&t);
    store.setInteger("temp", 1);
    (void)store.getInteger("temp");
    store.flush();
    // The trace is a local object reached through a global pointer, so it is detached before the
    // first ASSERT that could leave the test and destroy it.
    eng::Trace::attach(nullptr);
    const auto recs = t.ofKind(eng::TraceKind::Store);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].op, "set");
    EXPECT_EQ(recs[0].name, "temp");
    EXPECT_EQ(recs[0].value, 1.0);
    EXPECT_EQ(recs[1].op, "flush");
}

TEST(StoreInstance, IsOneSharedObject) {
    EXPECT_EQ(&eng::SettingsStore::instance(), &eng::SettingsStore::instance());
}

// --- damaged files ---------------------------------------------------------------------------------

/// Files named "<stem>.damaged-<n>.txt" in the folder, by name, with their bytes.
std::map<std::string, std::string> setAside(const fs::path& dir) {
    // The map sorts by name and carries the contents, so one comparison checks which files were
    // set aside, how many there are and that their bytes are unchanged.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".damaged-") != std::string::npos) {
            out[name] = readText(e.path());
        }
    }
    return out;
}

TEST_F(StoreFixture, FileCutShortAtAnyByteKeepsOnlyItsWholeLinesWithOneLogLine) {
    store.setInteger("temp", 1);
    store.setInteger("level_open", INT_MIN);
    store.setInteger("odd = key\n", 123456);
    ASSERT_TRUE(store.flush());
    const std::string full = readText(file());
    // A guard for the loop below: with a nearly empty file the cuts would prove little.
    ASSERT_GT(full.size(), 40u);
    const eng::SettingsStore::Map all = {{"level_open", INT_MIN}, {"odd = key\n", 123456}, {"temp", 1}};

    for (const bool withBackup : {false, true}) {
        // n runs from 0, an empty file, to one byte short of the whole. The last cut removes just
        // the final newline, and even that has to count as damage.
        for (std::size_t n = 0; n < full.size(); ++n) {
            writeText(file(), std::string_view(full).substr(0, n));
            if (withBackup) {
                writeText(backup(), full);
            } else {
                // Loading a damaged file writes a new backup, so the one left by the previous pass
                // must be removed for this pass to have none.
                fs::remove(backup());
            }
            eng::log::Capture cap;
            store.reload();
            EXPECT_EQ(cap.lines().size(), 1u) << "cut at " << n;
            if (withBackup) {
                EXPECT_EQ(store.size(), 3u) << "cut at " << n;
            }
            // "level_open=-2147483648" cut short would read as a smaller number: never kept.
            for (const auto& [key, value] : all) {
                // The expected value doubles as the default, so a key that was cut away passes,
                // while one that was kept with a wrong number fails.
                EXPECT_EQ(store.getInteger(key, value), value) << "cut at " << n;
            }
            // Set aside, and what was kept written whole at once.
            eng::SettingsStore::Map onDisk;
            std::string error;
            // The file is read back straight after reload, with no flush in between, so the load
            // itself must have written a whole file in place of the cut one.
            EXPECT_TRUE(eng::SettingsStore::parse(readText(file()), onDisk, &error)) << "cut at " << n;
            EXPECT_EQ(onDisk.size(), store.size()) << "cut at " << n;
        }
    }
    // Two rounds with one damaged file per cut. The total can only come out right if every cut got
    // a free number and none was written over.
    EXPECT_EQ(setAside(m_dir).size(), 2 * full.size());
}

// One damaged settings.txt together with what must come of it: the reason given in the log, and
// the keys that survive.
struct BadFile {
    const char* label;
    // A std::string, since one case holds NUL bytes that must reach the disk.
    std::string text;
    const char* reason; // named in the log line
    eng::SettingsStore::Map kept;
};
// Named by label, so test output never dumps the raw bytes (padding included).
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.label;
}

class StoreBadFile : public StoreFixture, public ::testing::WithParamInterface<BadFile> {};

// With no backup: the lines that still read are kept, the file is set aside byte for byte, and
// both files are written whole at once.
TEST_P(StoreBadFile, KeepsWhatStillReadsSetsItAsideWithOneLogLine) {
    writeText(file(), GetParam().text);
    {
        eng::log::Capture cap;
        // This first access does the whole job: it reads, sets the file aside and writes the new
        // pair. It has to fall inside the capture for its log line to be counted.
        EXPECT_EQ(store.size(), GetParam().kept.size());
        // An ASSERT, because the checks after it index the first line when they fail.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.countContaining("settings:"), 1);
        EXPECT_EQ(cap.countContaining(GetParam().reason), 1) << cap.lines()[0];
        EXPECT_EQ(cap.countContaining("kept as"), 1) << cap.lines()[0];
    }
    for (const auto& [key, value] : GetParam().kept) {
        EXPECT_EQ(store.getInteger(key, -1), value) << key;
    }
    EXPECT_EQ(setAside(m_dir),
              (std::map<std::string, std::string>{{"settings.damaged-1.txt", GetParam().text}}));
    // The expected bytes come from serialize, so this pins that the rewritten file is an ordinary
    // one. The backup is then held to the same bytes.
    EXPECT_EQ(readText(file()), eng::SettingsStore::serialize(GetParam().kept));
    EXPECT_EQ(readText(backup()), readText(file()));
    // A second store reads the rewritten pair under a new capture. A line here would mean that the
    // damage is found again at every start.
    eng::SettingsStore fresh;
    eng::log::Capture cap;
    EXPECT_EQ(fresh.size(), GetParam().kept.size());
    EXPECT_TRUE(cap.lines().empty()) << "both files whole again";
}

const std::string kHead = "trelvask-settings 1\n";

// Most bodies carry a correct end line, so the named fault is the one found. Lines still count one
// by one: with temp=2147483648, one above INT_MAX, x=1 stays. Of duplicates the first wins, also
// when "%61" unescapes to "a". "changed_by_hand" swaps the digit 5 bytes after the header, '1' for
// '7'; these differ in two bits, so it is no single flipped bit to put right. "end_line_twice"
// fails because the last checksum covers the second half, while the body now includes the first.
INSTANTIATE_TEST_SUITE_P(
    Damaged, StoreBadFile,
    ::testing::Values(
        BadFile{"empty", "", "empty file", {}},
        BadFile{"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0garbage", 18), "cut short", {}},
        BadFile{"other_program", "[settings]\ntemp=1\n", "no end line", {{"temp", 1}}},
        BadFile{"bad_header", seal("trelvask-settings 2\ntemp=1\n", 1), "bad header", {{"temp", 1}}},
        BadFile{"no_header", seal("temp=1\n", 1), "bad header", {{"temp", 1}}},
        BadFile{"header_only_no_end", kHead, "no end line", {}},
        BadFile{"duplicate_key", seal(kHead + "temp=1\ntemp=2\n", 2), "duplicate key", {{"temp", 1}}},
        BadFile{"duplicate_after_unescape", seal(kHead + "%61=1\na=2\n", 2), "duplicate key", {{"a", 1}}},
        BadFile{
            "value_above_int", seal(kHead + "temp=2147483648\nx=1\n", 2), "value out of range", {{"x", 1}}},
        BadFile{"value_below_int", seal(kHead + "temp=-2147483649\n", 1), "value out of range", {}},
        BadFile{"value_not_number", seal(kHead + "temp=12a\n", 1), "bad value", {}},
        BadFile{"value_empty", seal(kHead + "temp=\n", 1), "bad value", {}},
        BadFile{"value_plus", seal(kHead + "temp=+1\n", 1), "bad value", {}},
        BadFile{"line_without_equals", seal(kHead + "temp\nx=2\n", 2), "bad line", {{"x", 2}}},
        BadFile{"blank_line", seal(kHead + "\ntemp=1\n", 1), "bad line", {{"temp", 1}}},
        BadFile{"bad_escape", seal(kHead + "te%4=1\n", 1), "bad key", {}},
        BadFile{"bad_escape_hex", seal(kHead + "t%GG=1\n", 1), "bad key", {}},
        BadFile{"raw_control_in_key", seal(kHead + "t\tx=1\n", 1), "bad key", {}},
        BadFile{"wrong_count", seal(kHead + "temp=1\n", 2), "wrong key count", {{"temp", 1}}},
        BadFile{"checksum_mismatch", kHead + "temp=1\nend 1 00000000\n", "checksum mismatch", {{"temp", 1}}},
        BadFile{"changed_by_hand",
                seal(kHead + "temp=1\n", 1).replace(kHead.size() + 5, 1, "7"),
                "checksum mismatch",
                {{"temp", 7}}},
        BadFile{
            "data_after_end", seal(kHead + "temp=1\n", 1) + "x=1\n", "no end line", {{"temp", 1}, {"x", 1}}},
        BadFile{"end_line_twice",
                seal(kHead + "temp=1\n", 1) + seal(kHead + "temp=1\n", 1),
                "checksum mismatch",
                {{"temp", 1}}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.label); });

// What a player's folder may hold after a fault: a first run's progress with level 2 unlocked,
// written by this build (both files) or by one that wrote settings.txt alone, then damaged.
struct Damage {
    const char* label;
    /// Changes the files' bytes; nullopt is no file.
    std::function<void(std::optional<std::string>& main, std::optional<std::string>& backup)> apply;
    /// Names of the files expected set aside ("settings" and/or "settings.backup").
    std::vector<std::string> aside;
};
void PrintTo(const Damage& c, std::ostream* os) {
    *os << c.label;
}

/// `text` with bit `bit` of byte `at` flipped.
std::string flipped(std::string text, std::size_t at, int bit) {
    // The text is taken by value, so the caller's copy stays whole. The XOR is done in int and
    // cast back to char.
    text[at] = static_cast<char>(text[at] ^ (1 << bit));
    return text;
}
/// The offset of `part` in `text`.
std::size_t at(const std::string& text, const char* part) {
    // The part must be in the text. Otherwise find gives npos, and the offset built from it would
    // lie outside the string.
    return text.find(part);
}
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each newline grows by one byte, so offsets found in the original text do not fit the
        // result.
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

class StoreDamage : public StoreFixture, public ::testing::WithParamInterface<Damage> {};

// The keys sort with chack_lock_level first, so its value is the first "=2" in the file. The
// faults below find the unlock line that way.
const eng::SettingsStore::Map kProgress = {
    {"chack_lock_level", 2}, {"level_open", 1}, {"set_language", 4}, {"temp", 1}};

TEST_P(StoreDamage, TheUnlockStaysAndTheDamagedFileIsKeptAside) {
    for (const auto& [key, value] : kProgress) {
        store.setInteger(key, value);
    }
    ASSERT_TRUE(store.flush());
    std::optional<std::string> main = readText(file());
    std::optional<std::string> copy = readText(backup());
    // Both files start out equal, so a case may damage either one and the other is known to be
    // good.
    ASSERT_EQ(main, copy);
    GetParam().apply(main, copy);
    // Both files go first and only those that the case kept are written back. A file reset to
    // nullopt is thereby really missing and not left over from the flush.
    fs::remove(file());
    fs::remove(backup());
    if (main) {
        writeText(file(), *main);
    }
    if (copy) {
        writeText(backup(), *copy);
    }
    std::map<std::string, std::string> expectAside;
    for (const std::string& stem : GetParam().aside) {
        // Each set-aside file must hold the damaged bytes, not a repaired form. A case may name a
        // stem only if it leaves that file in place, since the optional is dereferenced here.
        expectAside[stem + ".damaged-1.txt"] = stem == "settings" ? *main : *copy;
    }

    eng::SettingsStore next; // the next launch
    eng::log::Capture cap;
    EXPECT_EQ(next.getInteger("chack_lock_level"), 2);
    // Silence is right when settings.txt is there and nothing had to be set aside, as with changed
    // line ends. A missing settings.txt gives one line even though nothing is set aside.
    EXPECT_EQ(cap.lines().size(), expectAside.empty() && main ? 0u : 1u);
    EXPECT_EQ(setAside(m_dir), expectAside);
    // The launch's first-run seeding flushes at once: the files it writes hold the unlock.
    if (next.getInteger("temp") != 1) {
        next.setInteger("temp", 1);
        next.setInteger("level_open", 1);
    }
    ASSERT_TRUE(next.flush());
    eng::SettingsStore::Map onDisk;
    std::string error;
    // The flushed file is parsed directly and not read through a store, so a recovery at load time
    // cannot hide a bad write.
    ASSERT_TRUE(eng::SettingsStore::parse(readText(file()), onDisk, &error)) << error;
    EXPECT_EQ(onDisk.at("chack_lock_level"), 2);
    EXPECT_EQ(readText(backup()), readText(file()));
    EXPECT_EQ(setAside(m_dir), expectAside) << "a set-aside file is never written over";
}

using Files = std::optional<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreDamage,
    ::testing::Values(
        Damage{"bit_flipped_in_the_unlock_line",
               [](Files& m, Files&) { m = flipped(*m, at(*m, "=2") + 1, 0); }, // 2 reads 3
               {"settings"}},
        Damage{"bit_flipped_in_the_temp_line",
               [](Files& m, Files&) { m = flipped(*m, at(*m, "temp") + 1, 3); },
               {"settings"}},
        Damage{"truncated", [](Files& m, Files&) { m = m->substr(0, m->size() / 2); }, {"settings"}},
        Damage{"truncated_to_nothing", [](Files& m, Files&) { m = ""; }, {"settings"}},
        Damage{"crlf_line_ends", [](Files& m, Files&) { m = crlf(*m); }, {}},
        Damage{"editor_resave_crlf_no_last_newline",
               [](Files& m, Files&) {
                   m = crlf(*m);
                   // crlf turned the last newline into two bytes, so two come off to leave the end
                   // line without any line end.
                   m->resize(m->size() - 2);
               },
               {"settings"}},
        Damage{"editor_resave_with_bom", [](Files& m, Files&) { m = "\xEF\xBB\xBF" + *m; }, {"settings"}},
        Damage{"backup_damaged",
               [](Files&, Files& b) { b = flipped(*b, at(*b, "level_open"), 6); },
               {"settings.backup"}},
        Damage{"backup_missing_main_damaged_old_build",
               [](Files& m, Files& b) {
                   m = flipped(*m, at(*m, "=2") + 1, 1);
                   b.reset();
               },
               {"settings"}},
        Damage{"old_build_editor_resave",
               [](Files& m, Files& b) {
                   // The extra CRLF leaves a blank line after the end line. With the backup gone,
                   // the keys have to come from this file.
                   m = crlf(*m) + "\r\n";
                   b.reset();
               },
               {"settings"}},
        Damage{"main_missing", [](Files& m, Files&) { m.reset(); }, {}},
        Damage{"main_missing_backup_truncated",
               [](Files& m, Files& b) {
                   m.reset();
                   // The cut falls right before level_open and leaves the header and the unlock
                   // line, 39 bytes in all. The unlock is then the single key that survives.
                   b = b->substr(0, at(*b, "level_open"));
               },
               {"settings.backup"}},
        // Two bits each, so neither file can be put right whole: their lines together still hold.
        Damage{"both_damaged",
               [](Files& m, Files& b) {
                   // Both flips hit the '=' itself, which becomes '<' (0x3D to 0x3C), so the temp
                   // and level_open lines no longer read. Flipping a bit moves nothing, so offsets
                   // taken from the undamaged text stay right for the second flip.
                   m = flipped(flipped(*m, at(*m, "temp=") + 4, 0), at(*m, "level_open=") + 10, 0);
                   // The backup loses its set_language line in the same way, and its end line
                   // starts with "End" because bit 5 changes the case of the letter. temp and
                   // level_open have to come from here, and set_language from the other file.
                   b = flipped(flipped(*b, at(*b, "set_language=") + 12, 0), at(*b, "end "), 5);
               },
               {"settings", "settings.backup"}},
        Damage{"both_replaced_by_another_program",
               [](Files& m, Files& b) {
                   // The foreign file happens to hold a line that reads as the unlock, and that
                   // line is enough to keep it. The backup, four NUL bytes, adds nothing.
                   m = "[settings]\nchack_lock_level=2\n";
                   b = std::string("\0\0\0\0", 4);
               },
               {"settings", "settings.backup"}}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.label); });

// Wherever one bit flips, in the file of either build, the whole file is put right: its CRC-32 says
// which bit it was.
TEST_F(StoreFixture, AFlippedBitAnywhereInSettingsTxtCostsNothing) {
    for (const auto& [key, value] : kProgress) {
        store.setInteger(key, value);
    }
    ASSERT_TRUE(store.flush());
    const std::string full = readText(file());
    // The text is 89 bytes long, so the loops try 712 damaged files. The flips reach the header,
    // keys, values, newlines, the count and the checksum digits themselves.
    for (std::size_t i = 0; i < full.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each repair writes a backup again. Without this removal, later passes could recover
            // from it and would prove nothing about putting the file itself right.
            fs::remove(backup());
            const std::string damaged = flipped(full, i, bit);
            writeText(file(), damaged);
            eng::log::Capture cap;
            store.reload();
            const auto aside = setAside(m_dir);
            ASSERT_EQ(cap.lines().size(), 1u) << i << ":" << bit;
            EXPECT_EQ(store.size(), kProgress.size()) << i << ":" << bit;
            for (const auto& [key, value] : kProgress) {
                EXPECT_EQ(store.getInteger(key, -1), value) << key << " " << i << ":" << bit;
            }
            ASSERT_EQ(aside.size(), 1u) << i << ":" << bit;
            EXPECT_EQ(aside.begin()->second, damaged) << i << ":" << bit;
            // Removing the set-aside file keeps the expected number at one for each pass, so the
            // check above sees just the file from its own flip.
            fs::remove(m_dir / aside.begin()->first);
        }
    }
}

TEST_F(StoreFixture, ANewBuildsFileIsTodaysFormatAndItsBackupTheSameBytes) {
    store.setInteger("chack_lock_level", 2);
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    const std::string text = readText(file());
    EXPECT_EQ(text, seal(kHead + "chack_lock_level=2\ntemp=1\n", 2));
    EXPECT_EQ(readText(backup()), text);
    // What a build that writes settings.txt alone saved later is read as it is: a backup is read
    // only when settings.txt fails its check.
    const std::string older = seal(kHead + "chack_lock_level=2\nset_language=3\ntemp=1\n", 3);
    // The backup from the flush above is still there and lacks set_language. Reading 3 without a
    // log line shows that a sound settings.txt is taken alone, even where the two files differ.
    writeText(file(), older);
    eng::SettingsStore next;
    eng::log::Capture cap;
    EXPECT_EQ(next.getInteger("set_language"), 3);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(StoreFixture, ADirectoryInPlaceOfTheFileReadsEmptyWithOneLogLine) {
    // Something exists under the name but cannot be read as a file, which is a different path from
    // a missing one. It still has to end in an empty store and one line.
    fs::create_directory(file());
    eng::log::Capture cap;
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(cap.lines().size(), 1u);
}

// --- flush -----------------------------------------------------------------------------------------

TEST_F(StoreFixture, FlushLeavesNoTempFileAndReplacesAStaleOne) {
    // The leftover sits beside a good settings.txt. Reading temp as 1 shows that the leftover is
    // not taken for newer data, and the flush must clear it away as well as save.
    writeText(fs::path(file().string() + ".tmp"), "half-written by a crash");
    writeText(file(), seal(kHead + "temp=1\n", 1));
    EXPECT_EQ(store.getInteger("temp"), 1) << "a leftover temp file is never read";
    store.setInteger("level_open", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    EXPECT_EQ(readText(file()), seal(kHead + "level_open=1\ntemp=1\n", 2));
}

TEST_F(StoreFixture, FlushIntoMissingFoldersCreatesThem) {
    const fs::path deep = m_dir / "a" / "b" / "c";
    // The folder changes after the store object was made, so this also checks that the path is
    // worked out when it is needed and not fixed at construction.
    eng::SettingsStore::setDataDir(deep.string());
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(fs::is_regular_file(deep / "settings.txt"));
    EXPECT_EQ(store.filePath(), (deep / "settings.txt").string());
}

TEST_F(StoreFixture, FlushFailsWithOneLogLineWhenTheFolderCannotExistAndKeepsMemory) {
    // A regular file in the middle of the path stops the folder from being created even for root,
    // where taking away rights would not.
    writeText(m_dir / "plainfile", "x");
    eng::SettingsStore::setDataDir((m_dir / "plainfile" / "sub").string());
    // This first access comes before the capture, so what the load has to say about the missing
    // file is not counted with the flush.
    store.setInteger("temp", 1);
    eng::log::Capture cap;
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(store.getInteger("temp"), 1) << "the game goes on with what it has";

    eng::SettingsStore::setDataDir(m_dir.string());
    // Nothing is set again in between, so the value from the failed flush must still have been
    // waiting to be saved.
    EXPECT_TRUE(store.flush()) << "a later flush to a good folder works";
    EXPECT_EQ(eng::SettingsStore().getInteger("temp"), 1);
}

TEST_F(StoreFixture, FlushThatCannotWriteItsTempFileLeavesTheOldFileIntact) {
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readText(file());

    // A full disk: not one byte of the temp file can be written, even as root.
    const int status = test_support::inChild([&] {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once
        // it is ignored, the write fails with an error that flush has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        store.setInteger("temp", 2);
        eng::log::Capture cap;
        const bool saved = store.flush();
        return !saved && cap.countContaining("settings: could not save") == 1 && cap.lines().size() == 1 ? 0
                                                                                                         : 1;
    });
    EXPECT_EQ(status, 0);
    // The parent looks at the disk after the child has ended: the old bytes must be whole and no
    // temp file may be left behind.
    EXPECT_EQ(readText(file()), before);
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(StoreFixture, FlushIntoReadOnlyFolderFailsAndLeavesOldFileAndNoTemp) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readText(file());
    // Only the folder loses its write right; settings.txt keeps its own mode. A flush that gave up
    // on the temp file and wrote in place would therefore show up as changed bytes below.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
    store.setInteger("temp", 2);
    eng::log::Capture cap;
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(cap.lines().size(), 1u);
    ::chmod(m_dir.c_str(), 0700);
    EXPECT_EQ(readText(file()), before);
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
}

// --- hostile names in the folder --------------------------------------------------------------------

struct Plant {
    // One obstacle: what kind of file lies under which name, and whether saving should still work.
    const char* label;
    const char* name; ///< planted in the data folder
    enum Kind { Symlink, HardLink, DanglingSymlink, Fifo } kind;
    bool flushSaves; ///< whether the flush can still save (it never writes through the plant)
};
void PrintTo(const Plant& c, std::ostream* os) {
    *os << c.label;
}

class StorePlanted : public StoreFixture, public ::testing::WithParamInterface<Plant> {};

// Whatever sits at the store's names, not a byte of another file changes, and the flush never
// blocks (the whole case runs in a child with a deadline).
TEST_P(StorePlanted, NoOtherFileChangesAndNothingBlocks) {
    const Plant& p = GetParam();
    const fs::path victim = m_dir / "victim";
    const fs::path nowhere = m_dir / "nowhere";
    writeText(victim, "KEEP\n");
    const fs::path at = m_dir / p.name;
    switch (p.kind) {
    case Plant::Symlink:
        fs::create_symlink(victim, at);
        break;
    case Plant::HardLink:
        fs::create_hard_link(victim, at);
        break;
    case Plant::DanglingSymlink:
        fs::create_symlink(nowhere, at);
        break;
    case Plant::Fifo:
        // Opening a FIFO waits by default until the other end is opened too. No one opens it here,
        // so a careless open would hang, and the deadline turns that into a failure.
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        break;
    }
    const int status = test_support::inChild(
        [&] {
            // The load happens in this call, before the capture, so a line about a planted file
            // that was found while reading does not count against the flush.
            store.setInteger("temp", 1);
            eng::log::Capture cap;
            const bool saved = store.flush();
            if (saved != p.flushSaves) {
                return 1;
            }
            // A flush that saves must be silent, and one that fails must say so exactly once.
            return cap.countContaining("settings:") == (saved ? 0 : 1) ? 0 : 2;
        },
        10);
    EXPECT_EQ(status, 0) << "1: flush result, 2: log lines, -1: it blocked";
    EXPECT_EQ(readText(victim), "KEEP\n");
    EXPECT_FALSE(fs::exists(nowhere)) << "a file was made through the link";
    if (p.flushSaves) {
        // Read in the parent by a new store, since memory set in the child is not shared. The
        // value must have reached the disk.
        EXPECT_EQ(eng::SettingsStore().getInteger("temp"), 1);
    }
}

// A link or FIFO under a temp name is cleared or avoided, and a link under a file name is
// replaced, so these still save. The lock differs: a hard link will do, since locking changes no
// bytes, but a symlink or FIFO there stops the flush. So does a FIFO in place of settings.txt or
// its backup.
INSTANTIATE_TEST_SUITE_P(
    Names, StorePlanted,
    ::testing::Values(Plant{"symlink_as_old_temp", "settings.txt.tmp", Plant::Symlink, true},
                      Plant{"hard_link_as_old_temp", "settings.txt.tmp", Plant::HardLink, true},
                      Plant{"dangling_symlink_as_old_temp", "settings.txt.tmp", Plant::DanglingSymlink, true},
                      Plant{"fifo_as_old_temp", "settings.txt.tmp", Plant::Fifo, true},
                      Plant{"symlink_as_a_temp_name", "settings.txt.tmp.1.0", Plant::Symlink, true},
                      Plant{"hard_link_as_lock", "settings.lock", Plant::HardLink, true},
                      Plant{"symlink_as_lock", "settings.lock", Plant::Symlink, false},
                      Plant{"fifo_as_lock", "settings.lock", Plant::Fifo, false},
                      Plant{"fifo_as_file", "settings.txt", Plant::Fifo, false},
                      Plant{"hard_link_as_file", "settings.txt", Plant::HardLink, true},
                      Plant{"symlink_as_backup", "settings.backup.txt", Plant::Symlink, true},
                      Plant{"dangling_symlink_as_backup", "settings.backup.txt", Plant::DanglingSymlink,
                            true},
                      Plant{"hard_link_as_backup", "settings.backup.txt", Plant::HardLink, true},
                      Plant{"fifo_as_backup", "settings.backup.txt", Plant::Fifo, false},
                      Plant{"symlink_as_a_damaged_name", "settings.damaged-1.txt", Plant::Symlink, true}),
    [](const ::testing::TestParamInfo<Plant>& info) { return std::string(info.param.label); });

TEST_F(StoreFixture, AFifoAsTheFileIsReadAsUnreadableAtOnceAndLeftAlone) {
    const fs::path fifo = file();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int status = test_support::inChild(
        [&] {
            eng::log::Capture cap;
            // The three checks share one result: nothing was read, the reason was logged in a
            // single line, and that line says the file stays as it is.
            if (store.size() != 0 || cap.lines().size() != 1 ||
                cap.countContaining("not a regular file") != 1 ||
                cap.countContaining("leaving the file alone") != 1) {
                return 1;
            }
            store.setInteger("chack_lock_level", 2);
            // The flush must refuse and not replace the FIFO, while the value set just before
            // stays readable from memory.
            return !store.flush() && store.getInteger("chack_lock_level") == 2 ? 0 : 2;
        },
        10);
    EXPECT_EQ(status, 0) << "1: the read, 2: the flush, -1: it blocked";
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Another user's progress (or ours, when this user may not read it) is never replaced: the game
// plays from memory.
TEST_F(StoreFixture, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string progress = seal(kHead + "chack_lock_level=2\ntemp=1\n", 2);
    writeText(file(), progress);
    ASSERT_EQ(::chmod(file().c_str(), 0), 0);
    // The other user now owns the folder and could rename a new file over settings.txt without
    // being able to read it. The rights alone do not prevent the loss, so the store itself has to
    // refuse.
    giveFolderToOtherUser();
    const int status = test_support::asOtherUser([&] {
        eng::log::Capture cap;
        // The first-run seeding, as the launch does it.
        if (store.getInteger("temp") == 1) {
            return 1;
        }
        if (cap.lines().size() != 1 || cap.countContaining("cannot read") != 1 ||
            cap.countContaining("leaving the file alone") != 1) {
            return 2;
        }
        store.setInteger("temp", 1);
        const bool first = store.flush();
        store.setInteger("level_open", 1);
        const bool second = store.flush();
        // Two flushes, two failures, two lines: the refusal has to hold for later flushes and not
        // just for the first one after the load.
        if (first || second || cap.countContaining("settings: could not save") != 2) {
            return 3;
        }
        return store.getInteger("temp") == 1 ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "1: read it anyway, 2: load line, 3: flushes, 4: memory";
    ::chmod(file().c_str(), 0600);
    EXPECT_EQ(readText(file()), progress);
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(StoreFixture, AStaleReadOnlyTempFileOfAnotherUserDoesNotBlockSaving) {
    const fs::path stale = m_dir / "settings.txt.tmp";
    writeText(stale, "half-written by a crash");
    // The other user cannot open this leftover for writing, but owning the folder they may delete
    // it. Saving works if the store removes the name or picks another one instead of opening it.
    ASSERT_EQ(::chmod(stale.c_str(), 0444), 0);
    giveFolderToOtherUser();
    const int status = test_support::asOtherUser([&] {
        store.setInteger("temp", 1);
        return store.flush() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(eng::SettingsStore().getInteger("temp"), 1);
    EXPECT_EQ(tempFiles(), 0);
}

// Reading refuses a file over the limit, so writing one would lose everything at the next start.
TEST_F(StoreFixture, AStoreTooBigToReadBackIsNotWrittenAndTheOldFileStays) {
    store.setInteger("temp", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readText(file());
    const std::string big(1u << 20, 'k');
    // Each key is 1 MiB plus its first letter, which keeps the 17 keys distinct. Together they
    // pass 17 MiB, and the test holds only while that lies above the store's limit.
    for (char c = 'a'; c <= 'q'; ++c) { // 17 keys of 1 MiB
        store.setInteger(std::string(1, c) + big, 1);
    }
    eng::log::Capture cap;
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.countContaining("more than a settings file may hold"), 1);
    EXPECT_EQ(readText(file()), before);
    EXPECT_EQ(tempFiles(), 0);
    // The 17 long keys and temp, which was saved earlier.
    EXPECT_EQ(store.size(), 18u) << "memory keeps them";
}

// --- two games on one folder ------------------------------------------------------------------------

struct TwoGames {
    const char* label;
    /// Keys game A sets and flushes, then game B; both read the file first.
    std::vector<std::pair<std::string, int>> a, b;
    std::vector<std::pair<std::string, int>> expected;
};
void PrintTo(const TwoGames& c, std::ostream* os) {
    *os << c.label;
}

class StoreTwoGames : public StoreFixture, public ::testing::WithParamInterface<TwoGames> {};

TEST_P(StoreTwoGames, AFlushKeepsWhatTheOtherWroteToKeysItDidNotSet) {
    writeText(file(), seal(kHead + "level_open=6\ntemp=1\n", 2));
    eng::SettingsStore a;
    eng::SettingsStore b;
    // Both stores must load before either one writes. From then on each holds an old picture of
    // the file, and that is the situation under test.
    ASSERT_EQ(a.getInteger("temp"), 1);
    ASSERT_EQ(b.getInteger("temp"), 1);
    for (const auto& [k, v] : GetParam().a) {
        a.setInteger(k, v);
        ASSERT_TRUE(a.flush());
    }
    for (const auto& [k, v] : GetParam().b) {
        b.setInteger(k, v);
        ASSERT_TRUE(b.flush());
    }
    eng::SettingsStore next; // the next launch
    for (const auto& [k, v] : GetParam().expected) {
        EXPECT_EQ(next.getInteger(k, -1), v) << k;
    }
    // The size check catches a key that came back or was added without being expected.
    EXPECT_EQ(next.size(), GetParam().expected.size());
}

// In the second case both games read level_open=6, A saves 7, and then B saves a language. B still
// remembers 6 but did not set it, so the 7 on disk must survive. Where both set the same key, the
// later flush decides, so 9 beats 2.
INSTANTIATE_TEST_SUITE_P(
    Folder, StoreTwoGames,
    ::testing::Values(
        TwoGames{"rate_then_language",
                 {{"chack_lock_level", 2}},
                 {{"set_language", 4}},
                 {{"chack_lock_level", 2}, {"level_open", 6}, {"set_language", 4}, {"temp", 1}}},
        TwoGames{"a_raised_level_open_b_did_not_touch_it",
                 {{"level_open", 7}},
                 {{"set_language", 2}, {"set_language", 3}},
                 {{"level_open", 7}, {"set_language", 3}, {"temp", 1}}},
        TwoGames{"same_key_later_flush_wins",
                 {{"set_language", 2}},
                 {{"set_language", 9}},
                 {{"level_open", 6}, {"set_language", 9}, {"temp", 1}}},
        TwoGames{"both_seed_the_same_values",
                 {{"temp", 1}, {"level_open", 1}},
                 {{"temp", 1}, {"level_open", 1}},
                 {{"level_open", 1}, {"temp", 1}}}),
    [](const ::testing::TestParamInfo<TwoGames>& info) { return std::string(info.param.label); });

// A key whose flush failed still counts as this game's change at its next flush.
TEST_F(StoreFixture, AKeyWhoseFlushFailedStillWinsAtTheNextFlush) {
    writeText(file(), seal(kHead + "temp=1\n", 1));
    eng::SettingsStore a;
    eng::SettingsStore b;
    ASSERT_EQ(a.getInteger("temp"), 1);
    ASSERT_EQ(b.getInteger("temp"), 1);
    const fs::path lock = m_dir / "settings.lock";
    // The link's target does not exist. A symlink under the lock's name makes the flush fail
    // without any change of rights, and removing it clears the way again.
    fs::create_symlink(m_dir / "elsewhere", lock); // makes a's flush fail
    a.setInteger("set_language", 5);
    EXPECT_FALSE(a.flush());
    fs::remove(lock);
    b.setInteger("set_language", 8);
    ASSERT_TRUE(b.flush());
    // a sets just level_open here, but its set_language=5 from the failed flush is still waiting.
    // This flush must write both, so 5 replaces the 8 that b saved in the meantime.
    a.setInteger("level_open", 1);
    ASSERT_TRUE(a.flush());
    EXPECT_EQ(eng::SettingsStore().getInteger("set_language"), 5);
}

// --- a copy kept elsewhere (a browser's storage) ------------------------------------------------------

struct CopyCase {
    const char* label;
    std::string own; ///< settings.txt's bytes
    std::optional<eng::SettingsStore::Map> base, stored;
    eng::SettingsStore::Map expected;
    // False where the merge gives just what settings.txt already holds, so that no write is
    // needed.
    bool rewritten;
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.label;
}

class StoreCopy : public StoreFixture, public ::testing::WithParamInterface<CopyCase> {};

// A key this game changed since it last took the copy in is its own; every other key is the copy's;
// what the copy lacks is kept. Written by the same writer as a flush, both files, and memory follows.
TEST_P(StoreCopy, TakesInWhatTheCopyHoldsAndKeepsItsOwnChanges) {
    const CopyCase& c = GetParam();
    writeText(file(), c.own);
    const fs::path base = m_dir / "base";
    const fs::path stored = m_dir / "stored";
    if (c.base) {
        writeText(base, eng::SettingsStore::serialize(*c.base));
    }
    if (c.stored) {
        writeText(stored, eng::SettingsStore::serialize(*c.stored));
    }
    (void)store.size();
    // Counted after the size call above has done the first load. Any further read then comes from
    // the merge.
    const unsigned reads = store.reads();
    // Also taken after the load, because a damaged file has been rewritten by then, and it is the
    // repaired text that a merge without changes must leave alone.
    const std::string before = readText(file());
    // Both paths are passed even when the case wrote no such file. A missing copy is a normal
    // first visit and must not make the merge fail.
    ASSERT_TRUE(store.mergeCopy(base.string(), stored.string()));
    for (const auto& [key, value] : c.expected) {
        EXPECT_EQ(store.getInteger(key, -1), value) << key;
    }
    EXPECT_EQ(store.size(), c.expected.size());
    EXPECT_EQ(store.reads() != reads, c.rewritten) << "memory follows a rewritten file";
    if (c.rewritten) {
        EXPECT_EQ(readText(file()), eng::SettingsStore::serialize(c.expected));
        EXPECT_EQ(readText(backup()), readText(file()));
    } else {
        EXPECT_EQ(readText(file()), before);
    }
}

const eng::SettingsStore::Map kFirstRun = {{"level_open", 1}, {"temp", 1}};

// Comparing a key with its base value decides who wins. With own 2, base 2 and stored 5, this game
// changed nothing and takes 5. With own 7, base 2 and stored 5, it did change the key and keeps 7,
// which the file already holds, so nothing is rewritten. The damaged case has no base: its whole
// unlock line survives the load, and temp, cut to "tem", comes from the copy.
INSTANTIATE_TEST_SUITE_P(
    Merge, StoreCopy,
    ::testing::Values(
        CopyCase{"this_tab_rated",
                 eng::SettingsStore::serialize({{"chack_lock_level", 2}, {"level_open", 1}, {"temp", 1}}),
                 kFirstRun,
                 eng::SettingsStore::Map{{"level_open", 1}, {"set_language", 2}, {"temp", 1}},
                 {{"chack_lock_level", 2}, {"level_open", 1}, {"set_language", 2}, {"temp", 1}},
                 true},
        CopyCase{"another_tab_changed_a_key_this_one_did_not",
                 eng::SettingsStore::serialize({{"set_language", 2}}),
                 eng::SettingsStore::Map{{"set_language", 2}},
                 eng::SettingsStore::Map{{"set_language", 5}},
                 {{"set_language", 5}},
                 true},
        CopyCase{"both_changed_a_key_this_tab_keeps_its_own",
                 eng::SettingsStore::serialize({{"set_language", 7}}),
                 eng::SettingsStore::Map{{"set_language", 2}},
                 eng::SettingsStore::Map{{"set_language", 5}},
                 {{"set_language", 7}},
                 false},
        CopyCase{"first_visit_nothing_stored", eng::SettingsStore::serialize(kFirstRun), std::nullopt,
                 std::nullopt, kFirstRun, false},
        CopyCase{"the_copy_lacks_a_key",
                 eng::SettingsStore::serialize({{"chack_lock_level", 2}, {"temp", 1}}),
                 eng::SettingsStore::Map{{"chack_lock_level", 2}, {"temp", 1}},
                 eng::SettingsStore::Map{{"temp", 1}},
                 {{"chack_lock_level", 2}, {"temp", 1}},
                 false},
        CopyCase{"own_file_damaged_its_lines_still_count",
                 "trelvask-settings 1\nchack_lock_level=2\ntem",
                 std::nullopt,
                 eng::SettingsStore::Map{{"temp", 1}},
                 {{"chack_lock_level", 2}, {"temp", 1}},
                 true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

// Another game holding the lock for 3 s: while it keeps replacing the file it is busy and the flush
// waits its turn; when it only sits on the lock, the folder is stuck and the flush gives up after 2 s.
struct LockHolder {
    const char* label;
    bool replacesTheFile;
    bool flushSaves;
};

class StoreLockHeld : public StoreFixture, public ::testing::WithParamInterface<LockHolder> {};

TEST_P(StoreLockHeld, TheFlushWaitsForAGameThatWritesAndNotForOneThatIsStuck) {
    writeText(file(), seal(kHead + "temp=1\n", 1));
    // This loads the store before the other process exists. The flush then starts from an old
    // picture and must pick up what the holder wrote later.
    ASSERT_EQ(store.getInteger("temp"), 1);
    // The pipe tells the parent that the lock is really taken. Without it the flush could win the
    // race and the wait would measure nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const bool replaces = GetParam().replacesTheFile;
    const fs::path dir = m_dir;
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves through _exit on all its paths, so it does not run the clean-up of the test
    // program it was copied from. Its lock goes when the process ends.
    if (holder == 0) {
        const int fd = ::open((dir / "settings.lock").c_str(), O_RDONLY | O_CREAT, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            ::_exit(2);
        }
        (void)!::write(ready[1], "x", 1);
        // 30 rounds of 100 ms make the 3 seconds. That is longer than the 2-second patience for a
        // stuck holder, so the two cases must end differently.
        for (int i = 1; i <= 30; ++i) {
            if (replaces) {
                writeText(dir / "other.tmp", seal(kHead + "other=" + std::to_string(i) + "\ntemp=1\n", 2));
                // The rename swaps in a whole file at once, so a reader does not meet a
                // half-written one, and each round visibly replaces settings.txt.
                fs::rename(dir / "other.tmp", dir / "settings.txt");
            }
            ::usleep(100 * 1000);
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    eng::log::Capture cap;
    store.setInteger("level_open", 4);
    // The steady clock does not jump when the system time is set, so the measured wait can be
    // trusted.
    const auto start = std::chrono::steady_clock::now();
    const bool saved = store.flush();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int st = 0;
    // Waiting for the holder's clean exit confirms that it kept the lock for its full time and
    // that its last write is on disk before the checks.
    ASSERT_EQ(::waitpid(holder, &st, 0), holder);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(saved, GetParam().flushSaves);
    EXPECT_GE(waited, 2.0) << "the lock was held";
    if (GetParam().flushSaves) {
        eng::SettingsStore again;
        EXPECT_EQ(again.getInteger("level_open"), 4);
        // The holder counted up to 30 while the flush waited. Finding 30 shows that the file was
        // read again once the lock was free, and not merged from an earlier state.
        EXPECT_EQ(again.getInteger("other"), 30) << "the other game's last write was dropped";
        EXPECT_EQ(cap.countContaining("could not save"), 0);
    } else {
        EXPECT_EQ(cap.countContaining("another program keeps the folder locked"), 1);
        // The value did not reach the disk, so a new store gives the default. Giving up must leave
        // the file as it was.
        EXPECT_EQ(eng::SettingsStore().getInteger("level_open"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, StoreLockHeld,
                         ::testing::Values(LockHolder{"busy_writing", true, true},
                                           LockHolder{"stuck", false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the background writer --------------------------------------------------------------------------

TEST_F(StoreFixture, BackgroundWritesLandInOrderWithTheSameTraceRecords) {
    eng::Trace t;
    eng::Trace::attach(&t);
    store.setBackgroundWrites(true);
    ASSERT_TRUE(store.backgroundWrites());
    for (int i = 1; i <= 20; ++i) {
        store.setInteger("level_open", i);
        // In this mode the call hands the work over, and true means accepted, not yet written.
        EXPECT_TRUE(store.flush());
    }
    // The wait must come before the trace is detached and the file is read. Otherwise the writer
    // could still be at work when the checks run.
    store.waitForWrites();
    eng::Trace::attach(nullptr);
    // 20 is the last value handed over, so a write that landed out of order would leave a smaller
    // number here.
    EXPECT_EQ(eng::SettingsStore().getInteger("level_open"), 20);
    int sets = 0;
    int flushes = 0;
    for (const auto& r : t.ofKind(eng::TraceKind::Store)) {
        sets += r.op == "set" ? 1 : 0;
        flushes += r.op == "flush" ? 1 : 0;
    }
    EXPECT_EQ(sets, 20);
    EXPECT_EQ(flushes, 20);
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(StoreFixture, BackgroundFailuresAreLoggedOnceEachWhenKnown) {
    writeText(m_dir / "plainfile", "x");
    // The path runs through a regular file, so every write must fail, and it fails in the
    // background after flush has already returned true.
    eng::SettingsStore::setDataDir((m_dir / "plainfile" / "sub").string());
    store.setBackgroundWrites(true);
    ASSERT_EQ(store.size(), 0u); // read before the capture: only the flushes' lines count
    eng::log::Capture cap;
    for (int i = 0; i < 3; ++i) {
        store.setInteger("temp", i);
        EXPECT_TRUE(store.flush()) << "handed over";
    }
    // The failures are known for certain only after this wait. Each of the three must have its own
    // line, and memory keeps the last value, 2.
    store.waitForWrites();
    EXPECT_EQ(cap.countContaining("settings: could not save"), 3);
    EXPECT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(store.getInteger("temp"), 2);
}

// What the game handed over is written even when it ends without waiting (exit runs the store's
// destructor).
TEST_F(StoreFixture, NothingHandedToTheBackgroundWriterIsLostAtExit) {
    const int status = test_support::inChild([&] {
        // The shared instance is used because std::exit destroys static objects but not the
        // fixture's store, and the destructor is what has to finish the writes.
        eng::SettingsStore& s = eng::SettingsStore::instance();
        // The instance outlives single tests and may have loaded from another folder, so it is
        // read again from this one.
        s.reload();
        s.setBackgroundWrites(true);
        for (int i = 1; i <= 50; ++i) {
            s.setInteger("level_open", i);
            s.flush();
        }
        std::exit(0);
        // Not reached. It gives the lambda its int result.
        return 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(eng::SettingsStore().getInteger("level_open"), 50);
    EXPECT_EQ(tempFiles(), 0);
}

// --- where the file lives --------------------------------------------------------------------------

struct DirCase {
    const char* label;
    // In these fields nullptr means not set at all, which one case needs to tell apart from an
    // empty string.
    const char* override; // setDataDir
    const char* trelvask; // TRELVASK_DATA_DIR
    const char* xdg;      // XDG_DATA_HOME
    const char* home;     // HOME
    const char* expected;
};
// Named by label, so test output never dumps the raw bytes (padding included).
void PrintTo(const DirCase& c, std::ostream* os) {
    *os << c.label;
}

// Works on the process environment and not on a folder, so it shares nothing with the other
// fixture and has to put back what it changes.
class StoreDataDir : public ::testing::TestWithParam<DirCase> {
protected:
    void SetUp() override {
        for (const char* n : kVars) {
            const char* v = std::getenv(n);
            // Copied into a string at once, because the pointer from getenv may no longer hold
            // after the variable is set. A variable that was not set is kept as nullopt, so that
            // it is unset again and not left empty.
            m_saved.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        // Values were saved in the order of kVars, so the same index belongs to both lists.
        for (std::size_t i = 0; i < std::size(kVars); ++i) {
            set(kVars[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
        }
        eng::SettingsStore::setDataDir("");
    }
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    static constexpr const char* kVars[] = {"TRELVASK_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> m_saved;
};

TEST_P(StoreDataDir, FollowsFlagThenEnvironmentThenXdgThenHome) {
    const DirCase& c = GetParam();
    set("TRELVASK_DATA_DIR", c.trelvask);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    // An empty string clears the override, so cases without a flag fall through to the
    // environment.
    eng::SettingsStore::setDataDir(c.override ? c.override : "");
    EXPECT_EQ(eng::SettingsStore::dataDir(), c.expected);
    // A new store builds its file path from the same rule, so the two cannot drift apart.
    EXPECT_EQ(eng::SettingsStore().filePath(), std::string(c.expected) + "/settings.txt");
}

// Each step up adds one stronger source while the weaker ones stay set. The flag and the store's
// own variable name the folder itself, so "/f" and "/t" come back unchanged. XDG_DATA_HOME and
// HOME name a parent and have the rest of the path added. With nothing set, the result is a
// relative folder, which depends on the current directory.
INSTANTIATE_TEST_SUITE_P(
    Order, StoreDataDir,
    ::testing::Values(DirCase{"home", nullptr, nullptr, nullptr, "/h", "/h/.local/share/trelvask"},
                      DirCase{"empty_xdg_is_unset", nullptr, nullptr, "", "/h", "/h/.local/share/trelvask"},
                      DirCase{"xdg_beats_home", nullptr, nullptr, "/x", "/h", "/x/trelvask"},
                      DirCase{"env_beats_xdg", nullptr, "/t", "/x", "/h", "/t"},
                      DirCase{"flag_beats_env", "/f", "/t", "/x", "/h", "/f"},
                      DirCase{"nothing_set", nullptr, nullptr, nullptr, nullptr, ".trelvask"}),
    [](const ::testing::TestParamInfo<DirCase>& info) { return std::string(info.param.label); });

} // namespace
