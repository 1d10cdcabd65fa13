// PNG decoding (libpng's simplified API) and the workers that do it ahead of time.
#include "render/detail/PictureDecoder.hpp"

#include "core/detail/Cpu.hpp"
#include "render/Texture.hpp"

#include <algorithm>
#include <cstring>
#include <png.h>

namespace eng {

namespace {

PictureSource g_source = nullptr;

/// libpng's read of the file into `out`: false if it is not a picture of the size asked.
bool readPng(const std::string& path, int width, int height, DecodedPicture& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    // A damaged header can claim a picture of gigabytes: refuse it rather than die allocating.
    if (ok &&
        (image.width == 0 || image.height == 0 || image.width > static_cast<unsigned>(kMaxPictureSide) ||
         image.height > static_cast<unsigned>(kMaxPictureSide))) {
        ok = false;
    }
    if (ok && width > 0 &&
        (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)) {
        ok = false; // the file changed since its header was read
    }
    if (ok) {
        out.width = static_cast<int>(image.width);
        out.height = static_cast<int>(image.height);
        image.format = PNG_FORMAT_RGBA;
        out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
        ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    return ok;
}

} // namespace

void setPictureSource(PictureSource source) {
    g_source = source;
}

DecodedPicture decodePicture(const std::string& path, int width, int height) {
    DecodedPicture out;
    int w = 0;
    int h = 0;
    bool ok = false;
    if (g_source && g_source(path, w, h, out.pixels) && (width <= 0 || (w == width && h == height)) &&
        out.pixels.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        out.width = w;
        out.height = h;
        ok = true;
    } else {
        out.pixels.clear();
        ok = readPng(path, width, height, out);
    }
    if (!ok) {
        out.pixels.clear();
        return out;
    }
    // The file holds straight alpha; the renderers blend premultiplied.
    const PixelCoverage coverage = premultiplyAndCover(out.pixels.data(), out.width, out.height);
    out.ok = true;
    out.opaque = coverage.opaque;
    out.visible = coverage.visible;
    return out;
}

namespace {

// The rows from `top` to `bottom` (stored rows, inclusive) cut into at most kMaxParts runs of rows
// whose boxes, each as wide as its rows' texels and the rows next to them, cover the least area
// (a small price a box, so that a box is added only where it saves texels). Texels a box leaves out
// are zero, as are those a texel around it.
VisibleParts partsOf(const std::vector<int>& left, const std::vector<int>& right, int width, int height,
                     int top, int bottom) {
    constexpr int kMaxParts = VisibleParts::kMaxParts;
    const int from = std::max(0, top - 1);
    const int to = std::min(height, bottom + 2); // stored rows [from, to) hold every sample's texels
    const int n = to - from;
    const auto boxArea = [&](int a, int b, int& x0, int& x1) { // rows [a, b) of the n
        int l = width;
        int r = -1;
        for (int y = std::max(0, from + a - 1); y < std::min(height, from + b + 1); ++y) {
            l = std::min(l, left[static_cast<std::size_t>(y)]);
            r = std::max(r, right[static_cast<std::size_t>(y)]);
        }
        x0 = std::max(0, l - 1);
        x1 = std::min(width, r + 2);
        return r < 0 ? std::int64_t{0} : static_cast<std::int64_t>(x1 - x0) * (b - a);
    };
    const std::int64_t price = 1024;
    constexpr std::int64_t kNone = std::int64_t{1} << 60;
    // best[k][b]: the least area of rows [0, b) in k boxes; cut[k][b]: where the last one starts.
    std::vector<std::int64_t> best(static_cast<std::size_t>((kMaxParts + 1) * (n + 1)), kNone);
    std::vector<int> cut(best.size(), 0);
    const auto at = [&](int k, int b) { return static_cast<std::size_t>(k * (n + 1) + b); };
    best[at(0, 0)] = 0;
    for (int a = 0; a < n; ++a) {
        // Widening the box row by row from a: the union of the rows' spans grows with b.
        int l = width;
        int r = -1;
        for (int b = a + 1; b <= n; ++b) {
            for (int y = std::max(0, from + (b == a + 1 ? a - 1 : b - 1)); y < std::min(height, from + b + 1);
                 ++y) {
                l = std::min(l, left[static_cast<std::size_t>(y)]);
                r = std::max(r, right[static_cast<std::size_t>(y)]);
            }
            const std::int64_t area =
                r < 0 ? 0 : static_cast<std::int64_t>(std::min(width, r + 2) - std::max(0, l - 1)) * (b - a);
            for (int k = 0; k < kMaxParts; ++k) {
                const std::int64_t before = best[at(k, a)];
                if (before < kNone && before + area + price < best[at(k + 1, b)]) {
                    best[at(k + 1, b)] = before + area + price;
                    cut[at(k + 1, b)] = a;
                }
            }
        }
    }
    int parts = 1;
    for (int k = 2; k <= kMaxParts; ++k) {
        parts = best[at(k, n)] < best[at(parts, n)] ? k : parts;
    }
    VisibleParts out;
    for (int k = parts, b = n; k > 0; b = cut[at(k, b)], --k) {
        const int a = cut[at(k, b)];
        int x0 = 0;
        int x1 = 0;
        // Content y runs up from the last row; a run of empty rows between two shapes needs no box.
        if (boxArea(a, b, x0, x1) > 0) {
            out.boxes[static_cast<std::size_t>(out.count++)] = {x0, height - (from + b), x1,
                                                                height - (from + a)};
        }
    }
    return out;
}

/// Where `pixels` (premultiplied) are not all zero and whether all are opaque; with
/// `kPremultiply`, straight alpha is made premultiplied first, in the same pass (a picture's
/// texels are read once: the first frame's widest background is ten megabytes).
template <bool kPremultiply, typename Byte> PixelCoverage scan(Byte* pixels, int width, int height) {
    PixelCoverage out;
    unsigned alphas = 255;
    // Each stored row's first and last texel that is not all zero (width, -1: none).
    std::vector<int> left(static_cast<std::size_t>(height), width);
    std::vector<int> right(static_cast<std::size_t>(height), -1);
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        Byte* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        int l = width;
        int r = -1;
        for (int x = 0; x < width; ++x) {
            Byte* p = row + static_cast<std::size_t>(x) * 4;
            const unsigned a = p[3];
            if constexpr (kPremultiply) {
                if (a != 255) {
                    for (int c = 0; c < 3; ++c) {
                        p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
                    }
                }
            }
            alphas &= a;
            std::uint32_t texel = 0;
            std::memcpy(&texel, p, sizeof texel);
            if (texel != 0) {
                l = l == width ? x : l;
                r = x;
            }
        }
        left[static_cast<std::size_t>(y)] = l;
        right[static_cast<std::size_t>(y)] = r;
        if (r >= 0) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    out.opaque = alphas == 255;
    if (bottom < 0) {
        return out; // nothing to draw
    }
    if (out.opaque) {
        out.visible = {{TexelBox{0, 0, width, height}}, 1};
        return out;
    }
    out.visible = partsOf(left, right, width, height, top, bottom);
    return out;
}

} // namespace

PixelCoverage coverageOf(const std::uint8_t* pixels, int width, int height) {
    return scan<false>(pixels, width, height);
}

PixelCoverage premultiplyAndCover(std::uint8_t* pixels, int width, int height) {
    return scan<true>(pixels, width, height);
}

PictureDecoder& PictureDecoder::instance() {
    // Never destroyed: textures released late at exit may still hold jobs.
    static auto* decoder = new PictureDecoder();
    return *decoder;
}

void PictureDecoder::start(unsigned workers) {
    if (workers == 0) {
        // The game thread draws (and decodes what it must) itself.
        workers = std::clamp(usableCores() - 1, 1u, 4u);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_threads.empty()) {
        return;
    }
    m_quit = false;
    m_threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        m_threads.emplace_back(&PictureDecoder::work, this);
    }
}

void PictureDecoder::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
}

unsigned PictureDecoder::workers() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<unsigned>(m_threads.size());
}

std::shared_ptr<DecodeJob> PictureDecoder::queue(const std::string& path, int width, int height,
                                                 bool urgent) {
    auto job = std::make_shared<DecodeJob>(path, width, height);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_threads.empty()) {
            return job;
        }
        (urgent ? m_urgent : m_later).push_back(job);
    }
    m_wake.notify_one();
    return job;
}

void PictureDecoder::hurry(const std::shared_ptr<DecodeJob>& job) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_threads.empty() || job->m_state != DecodeJob::State::Waiting) {
            return;
        }
        // Its place among the others is left behind: a worker skips a job that has been started.
        m_urgent.push_back(job);
    }
    m_wake.notify_one();
}

void PictureDecoder::dropQueued() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_urgent.clear();
    m_later.clear();
}

bool PictureDecoder::done(const DecodeJob& job) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return job.m_state == DecodeJob::State::Done;
}

DecodedPicture PictureDecoder::take(DecodeJob& job) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (job.m_state == DecodeJob::State::Waiting) {
        // Nobody has started it: quicker here than waiting for a worker to come round to it.
        job.m_state = DecodeJob::State::Taken;
        hold.unlock();
        return decodePicture(job.m_path, job.m_width, job.m_height);
    }
    m_finished.wait(hold, [&] { return job.m_state != DecodeJob::State::Decoding; });
    if (job.m_state != DecodeJob::State::Done) {
        return {}; // taken before
    }
    job.m_state = DecodeJob::State::Taken;
    return std::move(job.m_result);
}

std::shared_ptr<DecodeJob> PictureDecoder::next(bool& later) {
    // One worker stays free of the later pictures, so that a picture a screen asks for starts at
    // once instead of behind them.
    const unsigned laterMost = m_threads.size() > 1 ? static_cast<unsigned>(m_threads.size()) - 1 : 1;
    for (auto* q : {&m_urgent, &m_later}) {
        later = q == &m_later;
        if (later && m_laterBusy >= laterMost) {
            return nullptr;
        }
        while (!q->empty()) {
            std::shared_ptr<DecodeJob> job = std::move(q->front());
            q->pop_front();
            if (job->m_state == DecodeJob::State::Waiting) {
                return job;
            }
        }
    }
    return nullptr;
}

void PictureDecoder::work() {
    for (;;) {
        std::shared_ptr<DecodeJob> job;
        bool later = false;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [&] { return m_quit || (job = next(later)) != nullptr; });
            if (!job) {
                return;
            }
            job->m_state = DecodeJob::State::Decoding;
            m_laterBusy += later ? 1 : 0;
        }
        DecodedPicture picture = decodePicture(job->m_path, job->m_width, job->m_height);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            job->m_result = std::move(picture);
            job->m_state = DecodeJob::State::Done;
            m_laterBusy -= later ? 1 : 0;
        }
        m_finished.notify_all();
        if (later) {
            m_wake.notify_one(); // room for the next later picture
        }
    }
}

} // namespace eng
