// The device's language as a two-letter code.
#pragma once

#include <string>

namespace eng {

class Device {
public:
    /// The override if one is set; else from LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that
    /// order ("fr_FR.UTF-8" gives "fr"); "en" when none names a language.
    [[nodiscard]] static std::string language();
    /// `--language CODE`; an empty code removes the override.
    static void setLanguageOverride(std::string code);
    /// The two-letter code of a locale string, or empty ("C", "POSIX", "").
    [[nodiscard]] static std::string codeOf(const std::string& locale);
};

} // namespace eng
