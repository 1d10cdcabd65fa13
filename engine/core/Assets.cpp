// Asset folder resolution.
#include "core/Assets.hpp"

#include <cstdlib>
#include <sys/stat.h>

#ifndef TRELVASK_DEFAULT_ASSET_DIR
// Turns asset names into file paths under one process-wide root folder, which is chosen on first
// use and can be replaced later. Picture names also go through an optional suffix, and the disk is
// checked before a variant is chosen.
#define TRELVASK_DEFAULT_ASSET_DIR "assets"
#endif

namespace eng {

namespace {
std::string& rootDir() {
    // Runs once, on first use: later changes to the environment variable go unnoticed. An empty
    // value counts as unset.
    static std::string dir = [] {
        const char* env = std::getenv("TRELVASK_ASSETS");
        return std::string(env && *env ? env : TRELVASK_DEFAULT_ASSET_DIR);
    }();
    return dir;
}
std::string& variant() {
    static std::string suffix;
    return suffix;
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
    return ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Assets::setPictureVariant(std::string suffix) {
    variant() = std::move(suffix);
}

std::string Assets::picturePath(const std::string& name) {
    const std::string& v = variant();
    // With suffix "-wide", "sky.png" becomes "sky-wide.png" if that is a regular file, else stays
    // "sky.png".
    if (!v.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        const std::string other = name.substr(0, name.size() - 4) + v + ".png";
        if (exists(other)) {
            return path(other);
        }
    }
    return path(name);
}

} // namespace eng
