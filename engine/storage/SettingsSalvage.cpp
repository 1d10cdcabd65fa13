// What a damaged settings file still holds: the file itself when its end line says which one bit
// flipped, else every whole line that still reads as a key and its value.
#include "storage/SettingsStore.hpp"

#include <charconv>

namespace eng {

namespace {

/// The CRC-32 the end line states, when the end line is whole.
bool statedCrc(std::string_view line, unsigned& crc) {
    const std::size_t space = line.rfind(' ');
    if (space == std::string_view::npos || line.size() - space - 1 != 8) {
        return false;
    }
    const char* first = line.data() + space + 1;
    auto [p, ec] = std::from_chars(first, first + 8, crc, 16);
    return ec == std::errc() && p == first + 8;
}

/// The file with the one bit put right whose flip explains the checksum. CRC-32 is linear, so the
/// flip of bit b at byte p changes it by the raw CRC of that bit followed by the bytes after p,
/// whatever the rest holds: one pass over the positions finds it. Empty when no single bit does.
std::string oneBitRepaired(std::string_view text) {
    // A settings file is a few hundred bytes; the search is linear, but nothing big is worth it.
    constexpr std::size_t kLongest = 1u << 20;
    if (text.empty() || text.back() != '\n' || text.size() > kLongest) {
        return {};
    }
    // The end line starts at the last "end " (the newline before it may be the bit that flipped).
    const std::size_t endStart = text.rfind("end ");
    unsigned stated = 0;
    if (endStart == std::string_view::npos || endStart == 0 || text.find('\n', endStart) != text.size() - 1 ||
        !statedCrc(text.substr(endStart, text.size() - 1 - endStart), stated)) {
        return {};
    }
    const std::string_view body = text.substr(0, endStart);
    const unsigned syndrome = SettingsStore::crc32(body) ^ stated;
    if (syndrome == 0) {
        return {}; // the body is whole: the fault is elsewhere
    }
    // raw(v) of one byte: the reflected table entry, as SettingsStore::crc32 builds it.
    const auto raw = [](unsigned v) {
        for (int k = 0; k < 8; ++k) {
            v = (v & 1u) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
        }
        return v;
    };
    for (unsigned bit = 0; bit < 8; ++bit) {
        unsigned r = raw(1u << bit);
        for (std::size_t after = 0; after < body.size(); ++after) {
            if (r == syndrome) {
                std::string fixed(text);
                fixed[body.size() - 1 - after] =
                    static_cast<char>(fixed[body.size() - 1 - after] ^ (1 << bit));
                return fixed;
            }
            r = raw(r & 0xFFu) ^ (r >> 8);
        }
    }
    return {};
}

} // namespace

SettingsStore::Map SettingsStore::salvage(std::string_view text) {
    Map out;
    std::string error;
    if (const std::string fixed = oneBitRepaired(text); !fixed.empty() && parse(fixed, out, &error)) {
        return out;
    }
    out.clear();
    std::string key;
    std::size_t pos = 0;
    // Only lines that end in a newline: a line cut short may still look like a smaller number.
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos;
         pos = nl + 1, nl = text.find('\n', pos)) {
        const std::string_view line = text.substr(pos, nl - pos);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !unescapeKey(line.substr(0, eq), key)) {
            continue;
        }
        const std::string_view valueText = line.substr(eq + 1);
        int value = 0;
        auto [p, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        if (!valueText.empty() && ec == std::errc() && p == valueText.data() + valueText.size()) {
            out.emplace(key, value); // the first line of a key stands
        }
    }
    return out;
}

} // namespace eng
