// The persisted integer settings of the game: served from memory, saved atomically to one text file.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace eng {

/// Key-value store of integers. The file is read once, lazily, on first access (or on reload());
/// only flush() writes it, atomically (temp file, fsync, rename, fsync of the folder), so a crash
/// leaves the old or the new contents. A missing or damaged file reads as empty with one log line.
class SettingsStore {
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    [[nodiscard]] static SettingsStore& instance();

    /// From memory, without allocating (screens read keys every frame).
    [[nodiscard]] int getInteger(std::string_view key, int defaultValue = 0);
    [[nodiscard]] int getInteger(const std::string& key, int defaultValue = 0) {
        return getInteger(std::string_view(key), defaultValue);
    }
    [[nodiscard]] int getInteger(const char* key, int defaultValue = 0) {
        return getInteger(std::string_view(key), defaultValue);
    }
    /// Memory only until the next flush().
    void setInteger(std::string_view key, int value);
    /// Writes every key to filePath(), creating the folder with its parents. False, with one log
    /// line, when the file cannot be written; the keys stay in memory either way.
    bool flush();

    /// Called after every successful flush(), once the file is in place (a browser then copies the
    /// folder to its persistent storage); null for none.
    static void setOnSaved(void (*fn)());

    /// Folder of the settings file; empty goes back to the default. Set it before the first access
    /// (or call reload() after).
    static void setDataDir(std::string dir);
    /// setDataDir(), else $TRELVASK_DATA_DIR, else $XDG_DATA_HOME/trelvask, else $HOME/.local/share/trelvask.
    [[nodiscard]] static std::string dataDir();
    /// dataDir() + "/settings.txt".
    [[nodiscard]] std::string filePath() const;

    /// Drops memory and reads the file again.
    void reload();
    /// Tests: forgets everything in memory without touching the file; the next access reads it.
    void reset();

    [[nodiscard]] bool hasKey(std::string_view key);
    [[nodiscard]] std::size_t size();

    // The file format, exposed for tests and tools.
    static constexpr const char* kFileName = "settings.txt";
    static constexpr const char* kHeader = "trelvask-settings 1";
    using Map = std::map<std::string, int, std::less<>>;
    /// The whole file for `values`.
    [[nodiscard]] static std::string serialize(const Map& values);
    /// Parses a whole file; false (with `error` set to the reason) on anything but a complete, valid file.
    [[nodiscard]] static bool parse(std::string_view text, Map& out, std::string& error);
    /// Percent-encoding of a key so that any bytes survive a line of `key=value`.
    [[nodiscard]] static std::string escapeKey(std::string_view key);
    [[nodiscard]] static bool unescapeKey(std::string_view text, std::string& out);
    [[nodiscard]] static unsigned crc32(std::string_view bytes);

private:
    void ensureLoaded() {
        if (!m_loaded) {
            load();
        }
    }
    void load();

    Map m_values;
    bool m_loaded = false;
};

} // namespace eng
