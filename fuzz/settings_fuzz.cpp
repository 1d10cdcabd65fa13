// Fuzzes the settings-file reader: any bytes parse or refuse, and what a refused file still holds is
// salvaged without fault; what parses is what the writer writes, and survives any one flipped bit.
#include "storage/SettingsStore.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::SettingsStore::Map values;
    std::string error;
    if (!eng::SettingsStore::parse(text, values, &error)) {
        if (error.empty()) {
            std::abort();
        }
        (void)eng::SettingsStore::salvage(text);
        // Every key escaping must undo itself, whatever the bytes.
        std::string key;
        const std::string escaped = eng::SettingsStore::escapeKey(text.substr(0, 64));
        if (!eng::SettingsStore::unescapeKey(escaped, key) || key != text.substr(0, 64)) {
            std::abort();
        }
        return 0;
    }
    // A file the reader accepts holds, up to its end line, exactly what the writer would write for
    // its keys (the end line's numbers may be spelt differently, "02" for 2), and those keys
    // survive a write and a read.
    const std::string again = eng::SettingsStore::serialize(values);
    const std::size_t end = again.rfind("end ");
    if (end == std::string::npos || text.substr(0, end) != std::string_view(again).substr(0, end)) {
        std::abort();
    }
    eng::SettingsStore::Map back;
    if (!eng::SettingsStore::parse(again, back, &error) || back != values) {
        std::abort();
    }
    // One flipped bit anywhere before the end line's checksum costs nothing.
    std::string flipped = again;
    const std::size_t at = (size * 2654435761u) % again.size();
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (size % 8)));
    if (eng::SettingsStore::parse(flipped, back, &error) || eng::SettingsStore::salvage(flipped) != values) {
        std::abort();
    }
    return 0;
}
