// The settings files on disk: a non-blocking read that takes only regular files, a damaged file set
// aside rather than written over, and a write that never follows a planted name, never collides with
// another game and keeps that game's keys.
#include "storage/detail/SettingsFile.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace eng::settings_file {

namespace {

// Another game holds the lock for one flush, a few milliseconds. The folder is stuck only when the
// lock stays held this long with no game replacing the file meanwhile: games that keep flushing on a
// loaded machine can keep the lock busy longer, and their progress is not a stuck folder.
constexpr auto kLockWait = std::chrono::seconds(2);
// However busy the other games keep it, a flush gives up waiting after this.
constexpr auto kLockWaitLongest = std::chrono::seconds(30);

// --- what a platform may lack ----------------------------------------------------------------------
// The browser's file system has no locks and nothing to sync: these are the only places that care.

enum class Lock { Held, Busy, Unsupported, Failed };

Lock tryLock(int fd) {
#if defined(__EMSCRIPTEN__)
    (void)fd;
    return Lock::Unsupported;
#else
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return Lock::Held;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return Lock::Busy;
        }
        // Some network file systems refuse flock; unique temp names still keep writers apart there.
        if (errno == ENOLCK || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            return Lock::Unsupported;
        }
        return Lock::Failed;
    }
#endif
}

bool syncFile(int fd) {
#if defined(__EMSCRIPTEN__)
    (void)fd;
    return true;
#else
    return ::fsync(fd) == 0;
#endif
}

// Makes a rename in `dir` durable. False with errno set.
bool syncFolder(const std::string& dir) {
#if defined(__EMSCRIPTEN__)
    (void)dir;
    return true;
#else
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        return false;
    }
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int err = errno;
    ::close(dfd);
    errno = err;
    return synced;
#endif
}

// --- plumbing ----------------------------------------------------------------------------------------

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

// "could not save PATH: WHAT (REASON)"; no reason when `err` is 0.
std::string failure(const std::string& path, const char* what, int err) {
    std::string s = "could not save " + path + ": " + what;
    if (err != 0) {
        s += std::string(" (") + std::strerror(err) + ")";
    }
    return s;
}

// What tells one version of the settings file from the next: each flush renames a new file over it.
struct FileVersion {
    dev_t dev = 0;
    ino_t ino = 0;
    long mtimeSec = 0;
    long mtimeNsec = 0;
    off_t size = -1;
    bool operator==(const FileVersion& o) const {
        return dev == o.dev && ino == o.ino && mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec &&
               size == o.size;
    }
};

FileVersion versionOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {};
    }
    return {st.st_dev, st.st_ino, static_cast<long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
            st.st_size};
}

/// The folder's lock file, held while it lives.
class FolderLock {
public:
    /// `file` is the settings file the lock guards: while other games keep replacing it, they are
    /// busy, not stuck, and the wait goes on.
    FolderLock(const std::string& dir, const std::string& file) {
        const std::string path = dir + "/" + kLockName;
        // Never through a planted link; a FIFO there must not block; nothing is ever written to it.
        m_fd =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_error = errno;
            m_what = "cannot open the lock file";
            return;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            m_error = errno;
            m_what = "cannot open the lock file";
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            m_what = "the lock file is not a regular file";
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        auto deadline = start + kLockWait;
        FileVersion seen = versionOf(file);
        for (;;) {
            switch (tryLock(m_fd)) {
            case Lock::Held:
                m_held = true;
                return;
            case Lock::Unsupported:
                m_unlocked = true;
                return;
            case Lock::Failed:
                m_error = errno;
                m_what = "cannot lock the folder";
                return;
            case Lock::Busy:
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (const FileVersion v = versionOf(file); !(v == seen)) {
                seen = v;
                deadline = std::min(now + kLockWait, start + kLockWaitLongest);
            }
            if (now >= deadline) {
                m_error = EWOULDBLOCK;
                m_what = "another program keeps the folder locked";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// True when the write may go on: locked, or on a file system without locks.
    [[nodiscard]] bool ok() const { return m_held || m_unlocked; }
    /// True only under a real lock: no other game is between its temp file and its rename.
    [[nodiscard]] bool exclusive() const { return m_held; }
    [[nodiscard]] int error() const { return m_error; }
    [[nodiscard]] const char* what() const { return m_what; }

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_unlocked = false;
    int m_error = 0;
    const char* m_what = "";
};

// Temp files a killed writer left behind (or anything planted under such a name). Called under the
// lock, when no other game has a temp file in flight.
void removeStaleTemps(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return;
    }
    const std::size_t prefixLength = std::strlen(kTempPrefix);
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kTempPrefix, prefixLength) == 0) {
            // Unlinking a planted link removes the link, never what it points at.
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
    }
    ::closedir(d);
}

/// A new file of our own: a unique name, created exclusively, never through a link. -1 with errno.
int createTemp(const std::string& dir, std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "%s.%ld.%u", kTempPrefix, static_cast<long>(::getpid()),
                      counter.fetch_add(1) * 2654435761u + static_cast<unsigned>(attempt));
        path = dir + "/" + name;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

/// Renames a damaged file to a free "<stem>.damaged-<n>.txt" beside it, so it is never written over.
/// The new path, or empty with `error` set.
std::string setAside(const std::string& dir, const std::string& name, std::string& error) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        const std::string to = dir + "/" + stem + ".damaged-" + std::to_string(n) + ext;
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return {};
        }
        if (::rename((dir + "/" + name).c_str(), to.c_str()) != 0) {
            error = std::strerror(errno);
            return {};
        }
        return to;
    }
    error = "too many damaged files kept already";
    return {};
}

/// Both files of a folder read; with `setAside` (under the lock) a damaged one is renamed aside.
FolderRead examine(const std::string& dir, bool setAsideDamaged) {
    struct File {
        const char* name;
        std::string path;
        ReadResult read;
    };
    File files[] = {{SettingsStore::kFileName, {}, {}}, {SettingsStore::kBackupName, {}, {}}};
    for (File& f : files) {
        f.path = dir + "/" + f.name;
        f.read = settings_file::read(f.path);
    }
    const File& main = files[0];
    const File& backup = files[1];

    FolderRead out;
    out.mainWhole = main.read.status == ReadStatus::Ok;
    std::string what; // what was read, for the note
    if (main.read.status == ReadStatus::Ok) {
        out.values = main.read.values;
        what = "read " + main.path;
    } else if (backup.read.status == ReadStatus::Ok) {
        out.values = backup.read.values;
        what = "read its backup " + backup.path;
    } else {
        for (const File& f : files) {
            out.values.insert(f.read.salvaged.begin(), f.read.salvaged.end()); // settings.txt's first
        }
        what = "kept the " + std::to_string(out.values.size()) + " settings that still read";
    }
    for (const File& f : files) {
        if (f.read.status == ReadStatus::Unreadable && out.status != ReadStatus::Unreadable) {
            out.status = ReadStatus::Unreadable;
            out.path = f.path;
            out.reason = f.read.reason;
        }
    }
    if (out.status != ReadStatus::Unreadable) {
        const bool none =
            main.read.status == ReadStatus::Missing && backup.read.status == ReadStatus::Missing;
        out.status = none ? ReadStatus::Missing : ReadStatus::Ok;
    }

    std::string note;
    for (const File& f : files) {
        if (f.read.status != ReadStatus::Damaged) {
            continue;
        }
        out.damaged = true;
        note += f.path + " failed its check (" + f.read.reason + ")";
        if (setAsideDamaged) {
            std::string error;
            const std::string to = setAside(dir, f.name, error);
            note += to.empty() ? ", and could not be set aside (" + error + ")" : ", kept as " + to;
        } else {
            note += ", to be set aside at the next save";
        }
        note += "; ";
    }
    if (note.empty() && main.read.status == ReadStatus::Missing && backup.read.status == ReadStatus::Ok) {
        note = "no " + main.path + "; ";
    }
    if (!note.empty()) {
        out.note = note + what;
    }
    return out;
}

} // namespace

ReadResult read(const std::string& path) {
    ReadResult r;
    // Non-blocking, so a FIFO planted here is opened (and refused below) instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        r.status = err == ENOENT || err == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        r.reason = std::strerror(err);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = ReadStatus::Unreadable;
        r.reason = "not a regular file";
        return r;
    }
    if (static_cast<std::uint64_t>(st.st_size) > SettingsStore::kMaxFileSize) {
        ::close(fd);
        r.status = ReadStatus::Damaged;
        r.reason = std::strerror(EFBIG);
        return r;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            r.status = ReadStatus::Unreadable;
            r.reason = std::strerror(err);
            return r;
        }
        if (n == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > SettingsStore::kMaxFileSize) { // grew while we read
            ::close(fd);
            r.status = ReadStatus::Damaged;
            r.reason = std::strerror(EFBIG);
            return r;
        }
    }
    ::close(fd);
    // An editor that saves CRLF line ends changes nothing the game wrote.
    if (text.find('\r') != std::string::npos) {
        std::string lf;
        lf.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                lf += text[i];
            }
        }
        text.swap(lf);
    }
    std::string error;
    if (!SettingsStore::parse(text, r.values, &error)) {
        r.values.clear();
        r.salvaged = SettingsStore::salvage(text);
        r.status = ReadStatus::Damaged;
        r.reason = error;
        return r;
    }
    r.status = ReadStatus::Ok;
    return r;
}

FolderRead readFolder(const std::string& dir) {
    return examine(dir, false);
}

namespace {

/// Replaces `dir`/`name` with `text` through a temporary file of our own, synced before the rename.
WriteResult replace(const std::string& dir, const char* name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::string tmp;
    const int fd = createTemp(dir, tmp);
    if (fd < 0) {
        return {WriteStatus::Failed, failure(path, "cannot create temp file", errno)};
    }
    // The temp file must be complete on disk before it replaces the old one.
    if (!writeAll(fd, text) || !syncFile(fd)) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return {WriteStatus::Failed, failure(path, "cannot write temp file", err)};
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return {WriteStatus::Failed, failure(path, "cannot write temp file", err)};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return {WriteStatus::Failed, failure(path, "cannot replace file", err)};
    }
    return {};
}

} // namespace

template <typename Merge> WriteResult Writer::update(const std::string& dir, Merge merge) {
    const std::string path = dir + "/" + SettingsStore::kFileName;
    const auto fail = [&](WriteStatus status, std::string message) {
        return WriteResult{status, std::move(message)};
    };

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return fail(WriteStatus::Failed, failure(path, "cannot create folder", ec.value()));
    }
    const FolderLock lock(dir, path);
    if (!lock.ok()) {
        return fail(WriteStatus::Failed, failure(path, lock.what(), lock.error()));
    }

    // What is on disk now: another game may have written since this one read the files.
    const FolderRead disk = examine(dir, true);
    if (disk.status == ReadStatus::Unreadable) {
        return fail(WriteStatus::LeftAlone, "could not save " + path + ": the file there cannot be read (" +
                                                disk.reason + "), so it is left alone");
    }
    const std::optional<SettingsStore::Map> merged = merge(disk);
    if (!merged) {
        return {WriteStatus::Ok, disk.note};
    }
    const std::string text = SettingsStore::serialize(*merged);
    // Reading refuses a bigger file, so writing one would lose everything at the next start.
    if (text.size() > SettingsStore::kMaxFileSize) {
        return fail(WriteStatus::TooBig, "could not save " + path + ": " + std::to_string(text.size()) +
                                             " bytes, more than a settings file may hold (" +
                                             std::to_string(SettingsStore::kMaxFileSize) +
                                             "); the old file stays");
    }

    if (lock.exclusive()) {
        removeStaleTemps(dir);
    }
    // settings.txt first: a crash before the backup is replaced leaves the new settings.txt, whole.
    for (const char* name : {SettingsStore::kFileName, SettingsStore::kBackupName}) {
        if (WriteResult r = replace(dir, name, text); r.status != WriteStatus::Ok) {
            return r;
        }
    }
    if (!syncFolder(dir)) {
        return fail(WriteStatus::Failed, failure(path, "cannot sync folder", errno));
    }
    return {WriteStatus::Ok, disk.note};
}

WriteResult Writer::write(const std::string& dir, const SettingsStore::Map& values,
                          const std::set<std::string, std::less<>>& changed) {
    m_unsaved.insert(changed.begin(), changed.end());
    WriteResult r = update(dir, [&](const FolderRead& disk) {
        SettingsStore::Map merged = disk.values;
        for (const auto& [key, value] : values) {
            if (m_unsaved.count(key) != 0 || merged.find(key) == merged.end()) {
                merged[key] = value;
            }
        }
        return std::optional<SettingsStore::Map>(std::move(merged));
    });
    if (r.status == WriteStatus::Ok) {
        m_unsaved.clear();
    }
    return r;
}

WriteResult Writer::takeIn(const std::string& dir, const SettingsStore::Map& base,
                           const SettingsStore::Map& stored, const SettingsStore::Map& mine,
                           SettingsStore::Map* merged, bool* written) {
    *merged = stored;
    for (const auto& [key, value] : mine) {
        const auto b = base.find(key);
        if (b == base.end() || b->second != value || merged->find(key) == merged->end()) {
            (*merged)[key] = value;
        }
    }
    *written = false;
    return update(dir, [&](const FolderRead& disk) -> std::optional<SettingsStore::Map> {
        if (*merged == disk.values && disk.mainWhole) {
            return std::nullopt;
        }
        *written = true;
        return *merged;
    });
}

} // namespace eng::settings_file
