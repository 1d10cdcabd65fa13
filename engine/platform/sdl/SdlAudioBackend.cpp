// SDL_mixer backend: one music stream, effects on their own channels.
#include "platform/sdl/SdlAudioBackend.hpp"

#include "core/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace eng {

namespace {

void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib prints a dozen lines of its own when a machine has no sound card; the game says it in one.
// SDL opens the same library later, so the handler set here is the one its errors go through.
// With --verbose they stay, for whoever is looking into a sound problem.
void quietAlsa() {
    static bool done = false;
    if (done || log::echo()) {
        return;
    }
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) {
        set(ignoreAlsa);
    }
}

void saySilent(const char* why) {
    log::write("SdlAudio: no audio device (%s); the game runs silent", why);
    if (!log::echo()) {
        std::fprintf(stderr, "trelvask: no sound device here; the game plays silently\n");
    }
}

} // namespace

// ---------------------------------------------------------------- PeakLimiter

PeakLimiter::PeakLimiter(int channels, int rate)
    : m_channels(std::max(1, channels)),
      m_release(1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(std::max(1, rate))))),
      m_delay(static_cast<std::size_t>((kLookAhead + 1) * m_channels), 0.0f), m_need(kLookAhead + 1, 1.0f) {}

// Works in place: each frame is stored in the ring and the oldest one is written back in its
// position, so the output lags by kLookAhead frames. Ring, gain and counters carry over between
// calls, so a stream can be cut into blocks of any length without a seam.
void PeakLimiter::process(float* samples, int frames) {
    constexpr int kRing = kLookAhead + 1;
    const auto ch = static_cast<std::size_t>(m_channels);
    for (int f = 0; f < frames; ++f) {
        float* io = samples + static_cast<std::size_t>(f) * ch;
        float peak = 0.0f;
        for (std::size_t c = 0; c < ch; ++c) {
            // A NaN or an infinity from a broken decoder must not reach the device.
            if (!std::isfinite(io[c])) {
                io[c] = 0.0f;
            }
            peak = std::max(peak, std::fabs(io[c]));
        }
        m_peakIn = std::max(m_peakIn, peak);
        // The frame coming in takes the slot of the one that went out last.
        const auto in = static_cast<std::size_t>(m_head);
        std::copy(io, io + ch, &m_delay[in * ch]);
        // m_needy is a running count: the old slot's share is taken off before the slot is
        // overwritten, and the new one is added after. While it is 0 the ring scan below is
        // skipped.
        m_needy -= m_need[in] < 1.0f ? 1 : 0;
        // A peak of 1.782 needs a gain of 0.891 / 1.782 = 0.5; a frame at or under the ceiling
        // needs 1.
        m_need[in] = peak > kCeiling ? kCeiling / peak : 1.0f;
        m_needy += m_need[in] < 1.0f ? 1 : 0;
        m_head = (m_head + 1) % kRing; // now the oldest: the frame going out

        // Its gain: the lowest of the straight lines that reach each waiting frame's need by the
        // time that frame goes out (its own need first), else the recovery from the last gain. Kept
        // as the cut below 1, where a float has the precision the slow recovery needs.
        float cut = m_cut * (1.0f - m_release);
        // Decay alone would hold the gain a hair under 1 for much longer, and those frames would
        // still be counted in m_limited.
        if (cut < 1e-4f) {
            cut = 0.0f; // back within 0.001 dB: a quiet stretch is left exactly as it is
        }
        if (m_needy > 0) {
            for (int j = 0; j < kRing; ++j) {
                const float n = m_need[static_cast<std::size_t>((m_head + j) % kRing)];
                if (n < 1.0f) {
                    // j is how many frames are left before that frame goes out. One that needs 0.5
                    // asks for a cut of 0.5 * 1/65 when it has just come in (j = 64) and for the
                    // full 0.5 when it leaves (j = 0). Taking the largest cut satisfies all
                    // waiting frames at once.
                    cut =
                        std::max(cut, (1.0f - n) * static_cast<float>(kRing - j) / static_cast<float>(kRing));
                }
            }
        }
        m_cut = cut;
        const float g = 1.0f - cut;
        m_limited += g < 1.0f ? 1 : 0;
        const float* out = &m_delay[static_cast<std::size_t>(m_head) * ch];
        for (std::size_t c = 0; c < ch; ++c) {
            // The gain already brings the frame down to the ceiling, so the clamp only takes up
            // float rounding. Overwriting io is fine because the input was copied into the ring
            // above.
            io[c] = std::clamp(out[c] * g, -kCeiling, kCeiling);
            m_peakOut = std::max(m_peakOut, std::fabs(io[c]));
        }
    }
}

// ---------------------------------------------------------------- SdlAudioBackend

SdlAudioBackend* SdlAudioBackend::create() {
    const bool wasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    quietAlsa();
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        saySilent(SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Float mixing keeps a sum past full scale whole for the limiter; plain 16-bit only if refused.
    constexpr int kChanges = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr, kChanges) != 0 &&
        Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        saySilent(Mix_GetError());
        Mix_Quit();
        if (!wasUp) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return nullptr;
    }
    auto* b = new (std::nothrow) SdlAudioBackend();
    if (!b) {
        Mix_CloseAudio();
        Mix_Quit();
        if (!wasUp) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return nullptr;
    }
    b->m_ownsAudioSubsystem = !wasUp;
    Mix_AllocateChannels(kChannels);
    b->m_gain.assign(kChannels, 1.0f);
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    b->m_outChannels = std::max(1, channels);
    if (format == AUDIO_F32SYS) {
        b->m_limiter.emplace(b->m_outChannels, rate);
    } else {
        log::write("SdlAudio: the device takes no float mix; loud moments are not limited");
    }
    Mix_SetPostMix(&SdlAudioBackend::postMix, b);
    return b;
}

void SdlAudioBackend::postMix(void* self, unsigned char* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    const auto ch = static_cast<std::size_t>(b->m_outChannels);
    if (b->m_limiter) {
        // A frame is one sample for each channel: 8192 bytes of stereo float are 1024 frames.
        const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * ch);
        b->m_limiter->process(reinterpret_cast<float*>(stream), static_cast<int>(frames));
        b->m_peakIn.store(b->m_limiter->peakIn(), std::memory_order_relaxed);
        b->m_peakOut.store(b->m_limiter->peakOut(), std::memory_order_relaxed);
        b->m_limitedFrames.store(b->m_limiter->limitedFrames(), std::memory_order_relaxed);
        // The release pairs with the acquire in mixStats(): a reader that sees this count also
        // sees levels at least as recent. The count must therefore be updated after the other
        // values.
        b->m_frames.fetch_add(frames, std::memory_order_release);
        return;
    }
    // 16-bit: the mixer has already cut the sum at full scale; only measure it.
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    const std::size_t n = static_cast<std::size_t>(bytes) / sizeof(Sint16);
    int peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Widening to int first matters for -32768, whose absolute value does not fit in 16 bits.
        // Divided by 32768 it gives a level of exactly 1.
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    const float level =
        std::max(b->m_peakIn.load(std::memory_order_relaxed), static_cast<float>(peak) / 32768.0f);
    b->m_peakIn.store(level, std::memory_order_relaxed);
    // Without a limiter nothing changes the mix, so the level going out equals the level coming
    // in.
    b->m_peakOut.store(level, std::memory_order_relaxed);
    b->m_frames.fetch_add(n / ch, std::memory_order_release);
}

SdlAudioBackend::MixStats SdlAudioBackend::mixStats() const {
    MixStats m;
    // Read before the levels, since the acquire orders only the loads that follow it.
    m.frames = m_frames.load(std::memory_order_acquire);
    m.peakIn = m_peakIn.load(std::memory_order_relaxed);
    m.peakOut = m_peakOut.load(std::memory_order_relaxed);
    m.limitedFrames = m_limitedFrames.load(std::memory_order_relaxed);
    m.limiting = m_limiter.has_value();
    return m;
}

SdlAudioBackend::~SdlAudioBackend() {
    // The order matters: the callback uses this object, so it is unhooked first; playback is
    // halted before the sounds it reads are freed; and they are freed while the mixer is still
    // open.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (m_music) {
        Mix_FreeMusic(m_music);
    }
    for (auto& [path, c] : m_chunks) {
        if (c) {
            Mix_FreeChunk(c);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    if (m_ownsAudioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int SdlAudioBackend::mixerVolume(float volume) {
    // Written as a negated comparison so that NaN gives 0 too.
    if (!(volume > 0.0f)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudioBackend::panLevels(float pan, int& left, int& right) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Only the side away from the pan is lowered, the other stays full: pan 0.5 gives left 128 and
    // right 255. The inner min stops a side from going above full level.
    left = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    right = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    // Halted first because the stream may be freed below. Asking for the same path again reuses
    // the loaded stream and starts it anew.
    Mix_HaltMusic();
    if (!m_music || path != m_musicPath) {
        if (m_music) {
            Mix_FreeMusic(m_music);
            m_music = nullptr;
        }
        m_musicPath = path;
        // A failed load leaves m_music null, so the next call tries again even for the same path,
        // unlike effects, whose failures are cached.
        m_music = Mix_LoadMUS(path.c_str());
        if (!m_music) {
            log::write("SdlAudio: cannot load %s: %s", path.c_str(), Mix_GetError());
            return;
        }
    }
    // Mix_PlayMusic counts plays, while Mix_PlayChannel counts extra repeats, so playing once is 1
    // here and 0 in playEffect.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        log::write("SdlAudio: cannot play %s: %s", path.c_str(), Mix_GetError());
    }
}

void SdlAudioBackend::pauseMusic() {
    Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    Mix_ResumeMusic();
}

void SdlAudioBackend::stopMusic() {
    // The stream stays loaded, so playing the same path again needs no reload.
    Mix_HaltMusic();
}

void SdlAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}

Mix_Chunk* SdlAudioBackend::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) {
        return it->second;
    }
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        log::write("SdlAudio: cannot load %s: %s", path.c_str(), Mix_GetError());
    }
    m_chunks.emplace(path, c);
    return c;
}

unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                     float gain) {
    Mix_Chunk* c = chunk(path);
    if (!c) {
        return 0;
    }
    // Take the channel the next id names, so an id always tells its channel.
    const int channel = channelOf(m_plays + 1);
    Mix_HaltChannel(channel);
    const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    // Stored without the effects volume, so setEffectsVolume can work out the product again.
    m_gain[static_cast<std::size_t>(channel)] = g;
    // Volume and panning are set before the channel starts, so its first samples are already mixed
    // with them.
    Mix_Volume(channel, mixerVolume(m_effectsVolume * g));
    int left = 255;
    int right = 255;
    panLevels(pan, left, right);
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
        log::write("SdlAudio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    return ++m_plays;
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    // NaN and both infinities become 0, so an infinite volume is silent rather than full.
    m_effectsVolume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    for (int ch = 0; ch < kChannels; ++ch) {
        Mix_Volume(ch, mixerVolume(m_effectsVolume * m_gain[static_cast<std::size_t>(ch)]));
    }
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}

} // namespace eng
