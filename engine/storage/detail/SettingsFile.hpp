// The settings files on disk: reading them without blocking, and replacing them under the folder's lock.
#pragma once

#include "storage/SettingsStore.hpp"

#include <optional>
#include <set>
#include <string>

namespace eng::settings_file {

enum class ReadStatus {
    Ok,         ///< a whole, valid file (CRLF line ends read as LF)
    Missing,    ///< no file (or no folder)
    Damaged,    ///< read, but it fails its check (or is too big): it is set aside, never written over
    Unreadable, ///< there, but it may not be read or is no regular file: it is never written over
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    SettingsStore::Map values;
    /// Damaged: what it still holds (SettingsStore::salvage).
    SettingsStore::Map salvaged;
    /// Why, for the log line: strerror text, "not a regular file", or the parser's reason.
    std::string reason;
};

/// Reads `path` without blocking (a FIFO or a device in its place is refused, never waited on).
[[nodiscard]] ReadResult read(const std::string& path);

/// What a folder's settings read as: settings.txt if it holds, else its backup, else every line of
/// either that still reads (settings.txt's first).
struct FolderRead {
    /// Ok: `values` hold (from either file, or what damaged files still hold); Missing: neither
    /// file is there; Unreadable: one of them is there but cannot be read (`path`, `reason`).
    ReadStatus status = ReadStatus::Missing;
    SettingsStore::Map values;
    /// settings.txt itself read whole.
    bool mainWhole = false;
    /// A file failed its check: the next write sets it aside.
    bool damaged = false;
    std::string path;
    std::string reason;
    /// When a file was damaged or missing: the one log line after "settings: ", saying what was read
    /// and where the damaged file was set aside.
    std::string note;
};

/// Reads the folder and changes nothing: a damaged file is set aside by the next write, under the
/// folder's lock, so a game writing it meanwhile is never undone.
[[nodiscard]] FolderRead readFolder(const std::string& dir);

enum class WriteStatus { Ok, Failed, LeftAlone, TooBig };

struct WriteResult {
    WriteStatus status = WriteStatus::Ok;
    /// The log line's text after "settings: ": why it did not work, or (Ok) that a damaged file
    /// found on the way was set aside.
    std::string message;
};

/// Writes the settings files of one folder, one flush after another. Each write takes the folder's
/// lock, reads the files again, keeps what they hold for every key this process has not changed
/// since its last successful write, and replaces settings.txt and then its backup, each through a
/// temporary file of its own. Not thread-safe: one thread at a time (the game's, or the background
/// writer's).
class Writer {
public:
    /// `values` is the whole store in memory, `changed` the keys set since the last handover.
    [[nodiscard]] WriteResult write(const std::string& dir, const SettingsStore::Map& values,
                                    const std::set<std::string, std::less<>>& changed);
    /// Takes in a copy of the settings kept elsewhere (a browser's storage): `stored` now, `base`
    /// when this game last took it in. A key whose value in `mine` (the game's memory) differs from
    /// `base` is this game's own; every other key is the copy's, and what the copy lacks is kept.
    /// `*merged` is the result; `*written` tells whether the files had to be rewritten for it.
    [[nodiscard]] WriteResult takeIn(const std::string& dir, const SettingsStore::Map& base,
                                     const SettingsStore::Map& stored, const SettingsStore::Map& mine,
                                     SettingsStore::Map* merged, bool* written);

private:
    template <typename Merge> WriteResult update(const std::string& dir, Merge merge);

    /// Changed keys not on disk yet (a failed write keeps them for the next one).
    std::set<std::string, std::less<>> m_unsaved;
};

/// Name of the lock file beside the settings file.
inline constexpr const char* kLockName = "settings.lock";
/// Every temporary file starts so ("settings.txt.tmp.<pid>.<n>").
inline constexpr const char* kTempPrefix = "settings.txt.tmp";

} // namespace eng::settings_file
