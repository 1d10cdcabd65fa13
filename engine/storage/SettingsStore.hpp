// The persisted integer settings of the game: served from memory, saved atomically to one text file.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace eng {

namespace settings_file {
class Writer;
}

/// Key-value store of integers. The file is read once, lazily, on first access (or on reload());
/// only flush() writes it and then its backup, each atomically (temp file, fsync, rename, fsync of
/// the folder), so a crash leaves the old or the new contents. A damaged file gives way to its
/// backup, else to the lines of either that still read, and is set aside with one log line; a file
/// that is there but cannot be read is never written over. Several games may share one
/// folder: a flush keeps what another wrote to the keys this one has not set (docs/storage.md).
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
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
    /// Writes the keys to filePath(), creating the folder with its parents. False, with one log
    /// line, when the file cannot be written; the keys stay in memory either way. With background
    /// writes on, true means handed to the writer; a failure is logged when it is known (at a later
    /// flush, waitForWrites(), reload() or reset()).
    bool flush();

    /// Takes in a copy of the settings kept elsewhere (the files at `storedPath`, and at
    /// `basePath` as it was when this game last took it in; a browser's storage): a key whose value
    /// in memory differs from the base stays this game's own, every other key is the copy's, what
    /// the copy lacks is kept. Written as flush() writes (when the files differ), and memory follows. False,
    /// with one log line, when it cannot be.
    bool mergeCopy(const std::string& basePath, const std::string& storedPath);

    /// Called after every flush() written on the calling thread, once the file is in place (a
    /// browser, which has no background writes, then copies the folder to its persistent storage);
    /// null for none.
    static void setOnSaved(void (*fn)());
    /// Flushes go to a writer thread from now on, so their fsyncs never stall a frame; off waits
    /// for what is in flight and writes on the calling thread again. Where threads are missing
    /// this stays off.
    void setBackgroundWrites(bool on);
    [[nodiscard]] bool backgroundWrites() const;
    /// Returns once every flush handed over so far is on disk or has failed, with its log line.
    /// The game calls it before it ends; the destructor also waits, but logs nothing.
    void waitForWrites();

    /// Folder of the settings file; empty goes back to the default. Set it before the first access
    /// (or call reload() after).
    static void setDataDir(std::string dir);
    /// setDataDir(), else $TRELVASK_DATA_DIR, else $XDG_DATA_HOME/trelvask, else $HOME/.local/share/trelvask.
    [[nodiscard]] static std::string dataDir();
    /// dataDir() + "/settings.txt".
    [[nodiscard]] std::string filePath() const;

    /// Drops memory and reads the file again.
    void reload();
    /// How many times memory was read from the file: a change tells a screen that saves made
    /// elsewhere came in (a browser merges another tab's saves, then reloads).
    [[nodiscard]] unsigned reads() const { return m_reads; }
    /// Tests: forgets everything in memory without touching the file; the next access reads it.
    void reset();

    [[nodiscard]] bool hasKey(std::string_view key);
    [[nodiscard]] std::size_t size();

    // The file format, exposed for tests and tools.
    static constexpr const char* kFileName = "settings.txt";
    /// The same contents beside it, written after it by every flush.
    static constexpr const char* kBackupName = "settings.backup.txt";
    static constexpr const char* kHeader = "trelvask-settings 1";
    /// A settings file is a few hundred bytes; a bigger one than this is neither read nor written.
    static constexpr std::size_t kMaxFileSize = 16u << 20;
    using Map = std::map<std::string, int, std::less<>>;
    /// The whole file for `values`.
    [[nodiscard]] static std::string serialize(const Map& values);
    /// Parses a whole file; false (with `error`, if given, set to the reason) on anything but a
    /// complete, valid file.
    [[nodiscard]] static bool parse(std::string_view text, Map& out, std::string* error);
    /// What a file that fails parse() still holds: the whole file when its end line shows which one
    /// bit flipped, else every line that ends in a newline and reads as a key and a value (a key's
    /// first such line).
    [[nodiscard]] static Map salvage(std::string_view text);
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
    /// Logs what the background writer has finished since the last look.
    void reportWrites(bool wait);

    struct Background;

    Map m_values;
    bool m_loaded = false;
    unsigned m_reads = 0;
    /// Keys set since the last flush handed them over.
    std::set<std::string, std::less<>> m_changed;
    std::unique_ptr<settings_file::Writer> m_writer;
    std::unique_ptr<Background> m_background;
};

} // namespace eng
