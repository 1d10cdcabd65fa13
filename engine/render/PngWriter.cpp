// PNG output through libpng's simplified writer, into a temporary file renamed over the target.
#include "render/PngWriter.hpp"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

/// A new file of our own beside `path`: unique name, exclusive create, never through a link.
int createBeside(const std::string& path, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd =
            ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        return fail(error, "nothing to write: empty frame");
    }
    // Only a picture (or nothing) may be replaced: a device, a FIFO, a folder or a link stays as it is.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return fail(error, "cannot write " + path + ": not a regular file, left as it is");
    }
    std::string tmp;
    const int fd = createBeside(path, tmp);
    if (fd < 0) {
        return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + std::strerror(err));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgba, width * 4, nullptr) != 0;
    std::string why = written ? "" : image.message;
    png_image_free(&image);
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int err = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        ::unlink(tmp.c_str()); // only our own file: whatever was at `path` is untouched
        if (why.empty()) {
            why = std::strerror(err != 0 ? err : EIO);
        }
        return fail(error, "cannot write " + path + ": " + why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + std::strerror(e));
    }
    return true;
}

} // namespace eng
