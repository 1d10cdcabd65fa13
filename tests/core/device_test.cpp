// The device language query.
#include "core/Device.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks which language code the device reports for given locale variables, and that a language
// set by hand wins over them. Each row holds four variables and the expected code; the test writes
// them into the process environment and then asks once.
struct EnvCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

class DeviceLanguage : public ::testing::TestWithParam<EnvCase> {};

void setOrClear(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEST_P(DeviceLanguage, FollowsTheLocaleVariablesInOrder) {
    const EnvCase& c = GetParam();
    // All four are written each time, so neither the previous row nor the user's own locale shows
    // through. A null removes the variable, while an empty string leaves it set but is passed
    // over.
    setOrClear("LANGUAGE", c.language);
    setOrClear("LC_ALL", c.lcAll);
    setOrClear("LC_MESSAGES", c.lcMessages);
    setOrClear("LANG", c.lang);
    EXPECT_EQ(eng::Device::language(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Env, DeviceLanguage,
                         ::testing::Values(EnvCase{nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr"},
                                           EnvCase{"de:en", "ja_JP", nullptr, "fr_FR", "de"},
                                           EnvCase{"", "ko_KR.UTF-8", "ru_RU", "fr_FR", "ko"},
                                           EnvCase{nullptr, "C", "ru_RU.UTF-8", nullptr, "ru"},
                                           EnvCase{nullptr, nullptr, nullptr, "C.UTF-8", "en"},
                                           EnvCase{nullptr, nullptr, nullptr, nullptr, "en"}));

TEST(DeviceLanguageOverride, WinsOverTheEnvironment) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    eng::Device::setLanguageOverride("es");
    EXPECT_EQ(eng::Device::language(), "es");
    // An empty override switches it off; with the other three variables removed, LANG from above
    // decides.
    eng::Device::setLanguageOverride("");
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(eng::Device::language(), "fr");
}

} // namespace
