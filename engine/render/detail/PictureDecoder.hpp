// Picture files decoded on worker threads ahead of their first draw, so the game thread does not
// stall on a screen's first frame.
#pragma once

#include "render/Texture.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

/// Widest and tallest picture a file may hold (the pack's largest is 1024).
constexpr int kMaxPictureSide = 8192;

/// A picture file read whole: RGBA8, premultiplied alpha, rows from the top.
struct DecodedPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    bool ok = false;
    bool opaque = false;  // every alpha 255: drawn without blending
    VisibleParts visible; // what a draw of it can change (Texture::visible)
};

/// What the renderers need to know of premultiplied RGBA pixels, found in one read-only pass.
struct PixelCoverage {
    bool opaque = false;
    VisibleParts visible;
};
[[nodiscard]] PixelCoverage coverageOf(const std::uint8_t* pixels, int width, int height);
/// Straight-alpha `pixels` made premultiplied in place, and then their coverage as coverageOf's.
[[nodiscard]] PixelCoverage premultiplyAndCover(std::uint8_t* pixels, int width, int height);

/// Reads a PNG file whole. `width` and `height` above 0 are the size its header gave earlier: a
/// file of another size now fails. Touches nothing shared, so any thread may call it.
[[nodiscard]] DecodedPicture decodePicture(const std::string& path, int width = 0, int height = 0);

/// A few worker threads that decode picture files. A job is shared by whoever asked for it and
/// the workers; its result is taken once, by the thread that draws. Urgent jobs (pictures a
/// screen already shows) go before the others (pictures read ahead for later screens), and one
/// worker of two or more never takes the others, so an urgent job never waits behind them.
class DecodeJob;

class PictureDecoder {
public:
    static PictureDecoder& instance();

    /// Starts `workers` threads, or with 0 one fewer than this process's usable cores, from 1 to
    /// 4. Does nothing while workers run.
    void start(unsigned workers = 0);
    /// Lets the workers finish the pictures they are decoding and joins them. Queued jobs stay
    /// where they are: take() decodes them.
    void stop();
    [[nodiscard]] unsigned workers() const;

    /// A job for the file at `path` (size as in decodePicture), queued for the workers if they run.
    [[nodiscard]] std::shared_ptr<DecodeJob> queue(const std::string& path, int width, int height,
                                                   bool urgent);
    /// Puts a job that is still waiting ahead of the ones that are not urgent.
    void hurry(const std::shared_ptr<DecodeJob>& job);
    /// Forgets every waiting job: take() still decodes one of them on the caller's thread.
    void dropQueued();
    /// The job's picture is ready: take() will neither decode nor wait.
    [[nodiscard]] bool done(const DecodeJob& job) const;
    /// The job's picture: decoded on this thread when no worker has started it, else waited for.
    /// Once per job.
    [[nodiscard]] DecodedPicture take(DecodeJob& job);

private:
    PictureDecoder() = default;
    void work();
    std::shared_ptr<DecodeJob> next(bool& later); // under m_lock; `later`: not urgent

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<DecodeJob>> m_urgent;
    std::deque<std::shared_ptr<DecodeJob>> m_later;
    std::vector<std::thread> m_threads;
    unsigned m_laterBusy = 0; // workers on a picture that is not urgent
    bool m_quit = false;
};

/// One picture to decode, shared by whoever asked for it and the worker that decodes it.
class DecodeJob {
public:
    DecodeJob(std::string path, int width, int height)
        : m_path(std::move(path)), m_width(width), m_height(height) {}

private:
    friend class PictureDecoder;
    enum class State { Waiting, Decoding, Done, Taken };
    const std::string m_path;
    const int m_width;
    const int m_height;
    // Guarded by the decoder's lock.
    State m_state = State::Waiting;
    DecodedPicture m_result;
};

} // namespace eng
