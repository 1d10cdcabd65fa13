// Device language from the override or the locale environment.
#include "core/Device.hpp"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {
// Keeps the override that language() checks before the locale variables. It is returned as it was
// set, without passing through codeOf(), so it need not have two letters.
std::string& override() {
    static std::string code;
    return code;
}
} // namespace

void Device::setLanguageOverride(std::string code) {
    override() = std::move(code);
}

std::string Device::codeOf(const std::string& locale) {
    // LANGUAGE may list several ("fr:en"): the first decides.
    std::string first = locale.substr(0, locale.find(':'));
    std::string code;
    for (char c : first) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only a leading run of exactly two letters counts: "de_AT" gives "de", while "C" and "POSIX"
    // give nothing.
    if (code.size() != 2) {
        return {};
    }
    return code;
}

std::string Device::language() {
    if (!override().empty()) {
        return override();
    }
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string code = codeOf(v);
            // A variable set to something like "C" does not settle the matter; the next one is
            // tried.
            if (!code.empty()) {
                return code;
            }
        }
    }
    return "en";
}

} // namespace eng
