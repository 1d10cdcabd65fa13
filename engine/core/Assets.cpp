// Asset folder resolution.
#include "core/Assets.hpp"

#include <cstdlib>
#include <sys/stat.h>

#ifndef TRELVASK_DEFAULT_ASSET_DIR
// Turns asset names into paths under one root folder. The root is worked out on first use from the
// environment or this build-time default, and setRoot() replaces it for later lookups.
#define TRELVASK_DEFAULT_ASSET_DIR "assets"
#endif

namespace eng {

namespace {
std::string& rootDir() {
    static std::string dir = [] {
        const char* env = std::getenv("TRELVASK_ASSETS");
        return std::string(env && *env ? env : TRELVASK_DEFAULT_ASSET_DIR);
    }();
    return dir;
}
} // namespace

void Assets::setRoot(std::string dir) {
    rootDir() = std::move(dir);
}
const std::string& Assets::root() {
    return rootDir();
}

std::string Assets::path(const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return rootDir() + "/" + name;
}

bool Assets::exists(const std::string& name) {
    struct stat st {};
    // Only regular files count, so a folder of that name gives false.
    return ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace eng
