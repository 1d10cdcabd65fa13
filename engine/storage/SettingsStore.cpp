// The settings store: its file format, memory, lazy loading, and flushes now or on a writer thread.
#include "storage/SettingsStore.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"
#include "storage/detail/SettingsFile.hpp"

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

namespace {

// Where the file itself is not the end of the road (a browser copies it to its own storage).
void (*g_onSaved)() = nullptr;

// A function-local static is built on first use, so a directory can be set from another static's
// constructor without depending on initialization order.
std::string& dataDirOverride() {
    static std::string dir;
    return dir;
}

// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME falls through to
// HOME in dataDir().
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Escapes what would break a line apart: '%' starts an escape, '=' ends the key, and a newline is
// among the control bytes. The parameter must be unsigned: as a signed char, bytes from 0x80 up
// would be negative and pass the < 0x20 test, so UTF-8 keys would be escaped too.
bool mustEscape(unsigned char c) {
    return c == '%' || c == '=' || c < 0x20 || c == 0x7f;
}

void logResult(const settings_file::WriteResult& r) {
    if (!r.message.empty()) {
        log::write("settings: %s", r.message.c_str());
    }
}

} // namespace

// --- the background writer --------------------------------------------------------------------------

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TRELVASK_STORE_THREADS 0
#else
// With 0, setBackgroundWrites(true) leaves m_background null and each flush writes on the calling
// thread.
#define TRELVASK_STORE_THREADS 1
#endif

/// One thread that runs the flushes handed to it, in order, through the store's Writer.
struct SettingsStore::Background {
    // A snapshot taken at flush time, directory included, so later changes to the store or its
    // data directory do not reach a write already queued.
    struct Job {
        std::string dir;
        Map values;
        std::set<std::string, std::less<>> changed;
    };

    explicit Background(settings_file::Writer& writer) : writer(writer) {}

    // The thread's loop. The mutex is released while the file is written, so flush() can queue
    // more jobs during a slow write. Stop is obeyed only once the queue is empty: with two jobs
    // waiting, both are written before it returns.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (jobs.empty()) {
                return; // stopping, and nothing is left to write
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // Set under the same lock as the pop; otherwise a waiter could see an empty queue
            // while the last job was still being written.
            busy = true;
            lock.unlock();
            settings_file::WriteResult r = writer.write(job.dir, job.values, job.changed);
            lock.lock();
            busy = false;
            results.push_back(std::move(r));
            idle.notify_all();
        }
    }

    // Not guarded by the mutex. While this thread runs, others may use the writer only after
    // waitForWrites() and before the next flush.
    settings_file::Writer& writer;
    // Guards jobs, results, busy and stop.
    std::mutex mutex;
    std::condition_variable wake;
    // Notified after each job, not only the last, so waiters must recheck that the queue is empty
    // and busy is false.
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<settings_file::WriteResult> results;
    bool busy = false;
    bool stop = false;
#if TRELVASK_STORE_THREADS
    std::thread thread;
#endif
};

SettingsStore::SettingsStore() : m_writer(std::make_unique<settings_file::Writer>()) {}

SettingsStore::~SettingsStore() {
    // Nothing handed over is lost at exit; the log may already be gone, so nothing is reported.
    setBackgroundWrites(false);
}

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

// --- format ---------------------------------------------------------------------------------------

unsigned SettingsStore::crc32(std::string_view bytes) {
    // Built once, on the first call. Each entry is the effect of one byte value shifted out over
    // eight steps, which lets the loop below take a byte at a time. Empty input gives 0, since the
    // start value and the final xor cancel.
    static const auto table = [] {
        struct Table {
            unsigned v[256];
        } t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t.v[i] = c;
        }
        return t;
    }();
    unsigned crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc = table.v[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Escapes by byte, with upper-case hex: " a=b" becomes "%20a%3Db". Spaces inside a key stay as
// they are; a key of nothing but spaces has first == size, so all of it is escaped.
std::string SettingsStore::escapeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    // Leading and trailing spaces are escaped so that trimming editors cannot change a key.
    std::size_t first = 0;
    while (first < key.size() && key[first] == ' ') {
        ++first;
    }
    std::size_t last = key.size();
    while (last > first && key[last - 1] == ' ') {
        --last;
    }
    std::string out;
    out.reserve(key.size() + 8);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (mustEscape(c) || i < first || i >= last) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reverses escapeKey and also takes lower-case hex: "%3D" gives 3 * 16 + 13 = 61, which is '='. A
// raw byte that should have been escaped is refused. On false, out holds the part decoded so far,
// and it must not be the storage behind text, because it is cleared first.
bool SettingsStore::unescapeKey(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must be there: "%4" has size 2, so 0 + 2 >= 2 fails it.
            if (i + 2 >= text.size()) {
                return false;
            }
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (mustEscape(c)) {
            return false;
        } else {
            out += static_cast<char>(c);
        }
    }
    return true;
}

std::string SettingsStore::serialize(const Map& values) {
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, value] : values) {
        text += escapeKey(key);
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    // The longest line fits: 4 for "end ", up to 20 digits for a 64-bit count, a space, 8 hex
    // digits, the newline and the terminator make 35.
    char end[48];
    // The checksum is taken before the end line is appended, so it covers the header and the key
    // lines but not the end line itself.
    std::snprintf(end, sizeof end, "end %zu %08x\n", values.size(), crc32(text));
    text += end;
    return text;
}

// Strict reader: one bad line fails the whole file. The end line and checksum are checked before
// any key is read. On failure out may hold the keys read so far, so callers must discard it; error
// may be null.
bool SettingsStore::parse(std::string_view text, Map& out, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    out.clear();
    if (text.empty()) {
        return fail("empty file");
    }
    if (text.back() != '\n') {
        return fail("cut short");
    }
    // The end line is the last line; it seals everything before it.
    const std::size_t lastNl = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    // With no earlier newline the whole text is the end line and body is empty.
    const std::size_t endStart = lastNl == std::string_view::npos ? 0 : lastNl + 1;
    const std::string_view body = text.substr(0, endStart);
    const std::string_view endLine = text.substr(endStart, text.size() - 1 - endStart);

    std::size_t count = 0;
    unsigned crc = 0;
    {
        constexpr std::string_view kEnd = "end ";
        if (endLine.substr(0, kEnd.size()) != kEnd) {
            return fail("no end line");
        }
        std::string_view rest = endLine.substr(kEnd.size());
        const auto space = rest.find(' ');
        if (space == std::string_view::npos || space == 0) {
            return fail("bad end line");
        }
        const std::string_view countText = rest.substr(0, space);
        const std::string_view crcText = rest.substr(space + 1);
        auto [p1, e1] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (e1 != std::errc() || p1 != countText.data() + countText.size() || crcText.size() != 8) {
            return fail("bad end line");
        }
        for (char c : crcText) {
            const int d = hexDigit(c);
            // serialize() writes the checksum in lower case, so upper-case digits are refused
            // although hexDigit takes them.
            if (d < 0 || (c >= 'A' && c <= 'F')) {
                return fail("bad end line");
            }
            crc = crc * 16u + static_cast<unsigned>(d);
        }
    }
    if (crc32(body) != crc) {
        return fail("checksum mismatch");
    }

    std::size_t pos = 0;
    bool header = true;
    std::string key;
    while (pos < body.size()) {
        // The body is empty or ends in a newline, since it was cut just after one, so this search
        // always finds one.
        const std::size_t nl = body.find('\n', pos);
        const std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        if (header) {
            if (line != kHeader) {
                return fail("bad header");
            }
            header = false;
            continue;
        }
        // The first '=' is the separator, as one inside a key is written as %3D.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return fail("bad line");
        }
        if (!unescapeKey(line.substr(0, eq), key)) {
            return fail("bad key");
        }
        const std::string_view valueText = line.substr(eq + 1);
        int value = 0;
        auto [p, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        // The number must fill the rest of the line: "12x" stops early and is a bad value, while
        // "3000000000" does not fit a 32-bit int and is out of range.
        if (valueText.empty() || ec != std::errc() || p != valueText.data() + valueText.size()) {
            return fail(ec == std::errc::result_out_of_range ? "value out of range" : "bad value");
        }
        // Keys are compared after unescaping, so "a" and "%61" are duplicates.
        if (!out.emplace(key, value).second) {
            return fail("duplicate key");
        }
    }
    // Reached with an empty body: "end 0 00000000" alone passes the checksum, as the CRC of
    // nothing is 0, but has no header.
    if (header) {
        return fail("bad header");
    }
    if (out.size() != count) {
        return fail("wrong key count");
    }
    return true;
}

// --- memory ---------------------------------------------------------------------------------------

int SettingsStore::getInteger(std::string_view key, int defaultValue) {
    ensureLoaded();
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

// Changes memory only; flush() writes it. The key is marked as changed even when the value is the
// same. Loading must come first, because load() clears both the values and the marks.
void SettingsStore::setInteger(std::string_view key, int value) {
    ensureLoaded();
    trace::storeSet(key, value);
    if (m_changed.find(key) == m_changed.end()) {
        m_changed.emplace(key);
    }
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        it->second = value;
    } else {
        m_values.emplace(std::string(key), value);
    }
}

bool SettingsStore::hasKey(std::string_view key) {
    ensureLoaded();
    return m_values.find(key) != m_values.end();
}

std::size_t SettingsStore::size() {
    ensureLoaded();
    return m_values.size();
}

// Unflushed changes are dropped.
void SettingsStore::reset() {
    // What was handed to the writer is still written, but before memory is forgotten.
    waitForWrites();
    m_values.clear();
    m_changed.clear();
    m_loaded = false;
}

void SettingsStore::reload() {
    reset();
    load();
}

// --- file -----------------------------------------------------------------------------------------

void SettingsStore::setDataDir(std::string dir) {
    // Values already in memory stay; the next flush or load uses the new directory.
    dataDirOverride() = std::move(dir);
}

// Worked out afresh on each call, first match wins: the override, TRELVASK_DATA_DIR,
// XDG_DATA_HOME, HOME, then a folder relative to the working directory.
std::string SettingsStore::dataDir() {
    if (!dataDirOverride().empty()) {
        return dataDirOverride();
    }
    if (const char* d = env("TRELVASK_DATA_DIR")) {
        return d;
    }
    if (const char* xdg = env("XDG_DATA_HOME")) {
        return std::string(xdg) + "/trelvask";
    }
    if (const char* home = env("HOME")) {
        return std::string(home) + "/.local/share/trelvask";
    }
    return ".trelvask";
}

std::string SettingsStore::filePath() const {
    return dataDir() + "/" + kFileName;
}

void SettingsStore::load() {
    // Stays true whatever the read brings, so a missing or unreadable file leaves an empty store
    // in use.
    m_loaded = true;
    ++m_reads;
    m_values.clear();
    m_changed.clear();
    settings_file::FolderRead r = settings_file::readFolder(dataDir());
    m_values = std::move(r.values);
    switch (r.status) {
    case settings_file::ReadStatus::Ok:
    case settings_file::ReadStatus::Damaged:
        if (r.damaged) {
            // What was recovered goes back to disk at once, the damaged file aside: a run that never
            // saves must not leave the next launch with less. No flush is in flight here (the first
            // access, or reload() after waiting), so the writer is this thread's.
            const settings_file::WriteResult w = m_writer->write(dataDir(), m_values, {});
            if (w.status != settings_file::WriteStatus::Ok) {
                log::write("settings: %s", r.note.c_str());
            }
            logResult(w);
        } else if (!r.note.empty()) {
            log::write("settings: %s", r.note.c_str());
        }
        break;
    case settings_file::ReadStatus::Missing:
        log::write("settings: no saved settings at %s, starting empty", filePath().c_str());
        break;
    case settings_file::ReadStatus::Unreadable:
        // It may be the player's progress that only this user may not read: never write over it.
        log::write("settings: cannot read %s (%s), playing from memory and leaving the file alone",
                   r.path.c_str(), r.reason.c_str());
        break;
    }
}

// Waits first because takeIn() runs the shared writer on this thread. Memory is reloaded when the
// file was written or the merged values differ from it; on failure it is left untouched. True can
// also mean there was nothing new.
bool SettingsStore::mergeCopy(const std::string& basePath, const std::string& storedPath) {
    waitForWrites();
    ensureLoaded();
    Map merged;
    bool written = false;
    const settings_file::WriteResult r =
        m_writer->takeIn(dataDir(), settings_file::read(basePath).values,
                         settings_file::read(storedPath).values, m_values, &merged, &written);
    logResult(r);
    if (r.status != settings_file::WriteStatus::Ok) {
        return false;
    }
    if (written || merged != m_values) {
        reload();
    }
    return true;
}

// In background mode true means only that the job was queued; a failure is logged by a later
// reportWrites(). Otherwise it tells whether the write succeeded.
bool SettingsStore::flush() {
    trace::storeFlush();
    ensureLoaded();
    if (m_background) {
        reportWrites(false);
        {
            std::lock_guard<std::mutex> lock(m_background->mutex);
            m_background->jobs.push_back({dataDir(), m_values, std::move(m_changed)});
        }
        m_background->wake.notify_one();
        // A moved-from set is valid but its content is unspecified, so it is emptied explicitly.
        m_changed.clear();
        return true;
    }
    const settings_file::WriteResult r = m_writer->write(dataDir(), m_values, m_changed);
    m_changed.clear(); // the writer keeps what it could not save for its next write
    logResult(r);
    const bool ok = r.status == settings_file::WriteStatus::Ok;
    if (ok && g_onSaved) {
        g_onSaved();
    }
    return ok;
}

void SettingsStore::setBackgroundWrites(bool on) {
    if (on == static_cast<bool>(m_background)) {
        return;
    }
    if (!on) {
        {
            // Setting stop under the mutex keeps the thread from missing it between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_background->mutex);
            m_background->stop = true;
        }
        m_background->wake.notify_one();
#if TRELVASK_STORE_THREADS
        // Returns only after run() has written every queued job. Results not yet reported go away
        // with the Background, so call waitForWrites() first if they should be logged.
        m_background->thread.join();
#endif
        m_background.reset();
        return;
    }
#if TRELVASK_STORE_THREADS
    auto background = std::make_unique<Background>(*m_writer);
    try {
        // The raw pointer stays valid when the unique_ptr is moved below, as the object itself
        // does not move. m_background is set only once the thread exists, so a failed start leaves
        // flushes direct.
        background->thread = std::thread([b = background.get()] { b->run(); });
    } catch (const std::system_error&) {
        log::write("settings: no writer thread, flushes write at once");
        return;
    }
    m_background = std::move(background);
#endif
}

bool SettingsStore::backgroundWrites() const {
    return static_cast<bool>(m_background);
}

void SettingsStore::waitForWrites() {
    reportWrites(true);
}

// Logs finished writes on the calling thread; with wait set, it first blocks until the queue is
// empty and no write is running.
void SettingsStore::reportWrites(bool wait) {
    if (!m_background) {
        return;
    }
    std::vector<settings_file::WriteResult> done;
    {
        std::unique_lock<std::mutex> lock(m_background->mutex);
        if (wait) {
            m_background->idle.wait(lock,
                                    [this] { return m_background->jobs.empty() && !m_background->busy; });
        }
        // Results are taken out under the lock and logged after it, so logging does not hold up
        // the writer thread.
        done.swap(m_background->results);
    }
    for (const settings_file::WriteResult& r : done) {
        logResult(r);
    }
}

// Holds one callback; a later call replaces it and null turns it off.
void SettingsStore::setOnSaved(void (*fn)()) {
    g_onSaved = fn;
}

} // namespace eng
