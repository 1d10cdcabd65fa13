// Fuzzes the settings-file reader: any bytes parse or refuse; what parses serialises back to the same file.
#include "storage/SettingsStore.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::SettingsStore::Map values;
    std::string error;
    if (!eng::SettingsStore::parse(text, values, error)) {
        if (error.empty()) {
            std::abort();
        }
        // Every key escaping must undo itself, whatever the bytes.
        std::string key;
        const std::string escaped = eng::SettingsStore::escapeKey(text.substr(0, 64));
        if (!eng::SettingsStore::unescapeKey(escaped, key) || key != text.substr(0, 64)) {
            std::abort();
        }
        return 0;
    }
    // A file the reader accepts is exactly the file the writer would produce for its keys.
    const std::string again = eng::SettingsStore::serialize(values);
    if (again != text) {
        std::abort();
    }
    return 0;
}
