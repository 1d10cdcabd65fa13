// The settings store: its file format, lazy loading and atomic flush.
#include "storage/SettingsStore.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace eng {

namespace {

// Where the file itself is not the end of the road (a browser copies it to its own storage).
void (*g_onSaved)() = nullptr;

// A settings file is a few hundred bytes; anything far bigger is not ours.
constexpr std::size_t kMaxFileSize = 16u << 20;

std::string& dataDirOverride() {
    static std::string dir;
    return dir;
}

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

bool mustEscape(unsigned char c) {
    return c == '%' || c == '=' || c < 0x20 || c == 0x7f;
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whole file into `out`; errno tells why on false.
bool readFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EISDIR;
    } else if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        err = EFBIG;
    }
    if (err != 0) {
        ::close(fd);
        errno = err;
        return false;
    }
    out.clear();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kMaxFileSize) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    return true;
}

} // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

// --- format ---------------------------------------------------------------------------------------

unsigned SettingsStore::crc32(std::string_view bytes) {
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

bool SettingsStore::unescapeKey(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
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
    char end[48];
    std::snprintf(end, sizeof end, "end %zu %08x\n", values.size(), crc32(text));
    text += end;
    return text;
}

bool SettingsStore::parse(std::string_view text, Map& out, std::string& error) {
    out.clear();
    if (text.empty()) {
        error = "empty file";
        return false;
    }
    if (text.back() != '\n') {
        error = "cut short";
        return false;
    }
    // The end line is the last line; it seals everything before it.
    const std::size_t lastNl = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    const std::size_t endStart = lastNl == std::string_view::npos ? 0 : lastNl + 1;
    const std::string_view body = text.substr(0, endStart);
    const std::string_view endLine = text.substr(endStart, text.size() - 1 - endStart);

    std::size_t count = 0;
    unsigned crc = 0;
    {
        constexpr std::string_view kEnd = "end ";
        if (endLine.substr(0, kEnd.size()) != kEnd) {
            error = "no end line";
            return false;
        }
        std::string_view rest = endLine.substr(kEnd.size());
        const auto space = rest.find(' ');
        if (space == std::string_view::npos || space == 0) {
            error = "bad end line";
            return false;
        }
        const std::string_view countText = rest.substr(0, space);
        const std::string_view crcText = rest.substr(space + 1);
        auto [p1, e1] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (e1 != std::errc() || p1 != countText.data() + countText.size() || crcText.size() != 8) {
            error = "bad end line";
            return false;
        }
        for (char c : crcText) {
            const int d = hexDigit(c);
            if (d < 0 || (c >= 'A' && c <= 'F')) {
                error = "bad end line";
                return false;
            }
            crc = crc * 16u + static_cast<unsigned>(d);
        }
    }
    if (crc32(body) != crc) {
        error = "checksum mismatch";
        return false;
    }

    std::size_t pos = 0;
    bool header = true;
    std::string key;
    while (pos < body.size()) {
        const std::size_t nl = body.find('\n', pos);
        const std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        if (header) {
            if (line != kHeader) {
                error = "bad header";
                return false;
            }
            header = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            error = "bad line";
            return false;
        }
        if (!unescapeKey(line.substr(0, eq), key)) {
            error = "bad key";
            return false;
        }
        const std::string_view valueText = line.substr(eq + 1);
        int value = 0;
        auto [p, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        if (valueText.empty() || ec != std::errc() || p != valueText.data() + valueText.size()) {
            error = ec == std::errc::result_out_of_range ? "value out of range" : "bad value";
            return false;
        }
        if (!out.emplace(key, value).second) {
            error = "duplicate key";
            return false;
        }
    }
    if (header) {
        error = "bad header";
        return false;
    }
    if (out.size() != count) {
        error = "wrong key count";
        return false;
    }
    return true;
}

// --- memory ---------------------------------------------------------------------------------------

int SettingsStore::getInteger(std::string_view key, int defaultValue) {
    ensureLoaded();
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void SettingsStore::setInteger(std::string_view key, int value) {
    ensureLoaded();
    trace::storeSet(key, value);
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

void SettingsStore::reset() {
    m_values.clear();
    m_loaded = false;
}

void SettingsStore::reload() {
    reset();
    load();
}

// --- file -----------------------------------------------------------------------------------------

void SettingsStore::setDataDir(std::string dir) {
    dataDirOverride() = std::move(dir);
}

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
    m_loaded = true;
    m_values.clear();
    const std::string path = filePath();
    std::string text;
    if (!readFile(path, text)) {
        if (errno == ENOENT) {
            log::write("settings: no saved settings at %s, starting empty", path.c_str());
        } else {
            log::write("settings: cannot read %s (%s), starting empty", path.c_str(), std::strerror(errno));
        }
        return;
    }
    std::string error;
    Map values;
    if (!parse(text, values, error)) {
        log::write("settings: ignoring %s (%s), starting empty", path.c_str(), error.c_str());
        return;
    }
    m_values = std::move(values);
}

bool SettingsStore::flush() {
    trace::storeFlush();
    ensureLoaded();
    const std::string dir = dataDir();
    const std::string path = dir + "/" + kFileName;
    const std::string tmp = path + ".tmp";
    const std::string text = serialize(m_values);

    const auto fail = [&](const char* what, int err) {
        log::write("settings: could not save %s: %s (%s)", path.c_str(), what, std::strerror(err));
        return false;
    };

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return fail("cannot create folder", ec.value());
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail("cannot create temp file", errno);
    }
    // The temp file must be complete on disk before it replaces the old one.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write temp file", err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot write temp file", err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace file", err);
    }
    // Makes the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        return fail("cannot open folder", errno);
    }
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int err = errno;
    ::close(dfd);
    if (!synced) {
        return fail("cannot sync folder", err);
    }
    if (g_onSaved) {
        g_onSaved();
    }
    return true;
}

void SettingsStore::setOnSaved(void (*fn)()) {
    g_onSaved = fn;
}

} // namespace eng
