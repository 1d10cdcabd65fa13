// Fuzzes the picture loader through a file, as the texture cache reads it: a texture or null, never a crash.
#include "core/Ref.hpp"
#include "render/Texture.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/trelvask-fuzz-picture-" + std::to_string(getpid()) +
           ".png";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    eng::Texture* tex = eng::Texture::createFromFile(path, "fuzz.png");
    if (tex) {
        const auto expected =
            static_cast<std::size_t>(tex->width()) * static_cast<std::size_t>(tex->height()) * 4;
        if (tex->width() <= 0 || tex->height() <= 0 || tex->pixels().size() != expected) {
            std::abort();
        }
    }
    // create() hands the texture to the pool, as in a frame.
    eng::AutoreleasePool::drain();
    return 0;
}
