// The settings file on disk: reading it without blocking, and replacing it under the folder's lock.
#pragma once

#include "storage/SettingsStore.hpp"

#include <set>
#include <string>

namespace eng::settings_file {

enum class ReadStatus {
    Ok,         ///< a whole, valid file
    Missing,    ///< no file (or no folder)
    Damaged,    ///< read, but not a valid file of ours (or too big): the next write replaces it
    Unreadable, ///< there, but it may not be read or is no regular file: it is never written over
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    SettingsStore::Map values;
    /// Why, for the log line: strerror text, "not a regular file", or the parser's reason.
    std::string reason;
    /// Damaged because it is bigger than a settings file may be (SettingsStore::kMaxFileSize).
    bool tooBig = false;
};

/// Reads `path` without blocking (a FIFO or a device in its place is refused, never waited on).
[[nodiscard]] ReadResult read(const std::string& path);

enum class WriteStatus { Ok, Failed, LeftAlone, TooBig };

struct WriteResult {
    WriteStatus status = WriteStatus::Ok;
    /// The log line's text after "settings: " when it did not work.
    std::string message;
};

/// Writes the settings file of one folder, one flush after another. Each write takes the folder's
/// lock, reads the file again, keeps what it holds for every key this process has not changed
/// since its last successful write, and replaces the file through a temporary file of its own.
/// Not thread-safe: one thread at a time (the game's, or the background writer's).
class Writer {
public:
    /// `values` is the whole store in memory, `changed` the keys set since the last handover.
    [[nodiscard]] WriteResult write(const std::string& dir, const SettingsStore::Map& values,
                                    const std::set<std::string, std::less<>>& changed);

private:
    /// Changed keys not on disk yet (a failed write keeps them for the next one).
    std::set<std::string, std::less<>> m_unsaved;
};

/// Name of the lock file beside the settings file.
inline constexpr const char* kLockName = "settings.lock";
/// Every temporary file starts so ("settings.txt.tmp.<pid>.<n>").
inline constexpr const char* kTempPrefix = "settings.txt.tmp";

} // namespace eng::settings_file
