// SDL_mixer backend: one music stream, effects on their own channels.
#include "platform/sdl/SdlAudioBackend.hpp"

#include "core/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace eng {

SdlAudioBackend* SdlAudioBackend::create() {
    const bool wasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::write("SdlAudio: no audio device (%s); the game runs silent", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::write("SdlAudio: no audio device (%s); the game runs silent", Mix_GetError());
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
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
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
    if (!(volume > 0.0f)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudioBackend::panLevels(float pan, int& left, int& right) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    left = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    right = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    if (!m_music || path != m_musicPath) {
        if (m_music) {
            Mix_FreeMusic(m_music);
            m_music = nullptr;
        }
        m_musicPath = path;
        m_music = Mix_LoadMUS(path.c_str());
        if (!m_music) {
            log::write("SdlAudio: cannot load %s: %s", path.c_str(), Mix_GetError());
            return;
        }
    }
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
    m_gain[static_cast<std::size_t>(channel)] = g;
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
    m_effectsVolume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    for (int ch = 0; ch < kChannels; ++ch) {
        Mix_Volume(ch, mixerVolume(m_effectsVolume * m_gain[static_cast<std::size_t>(ch)]));
    }
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}

} // namespace eng
