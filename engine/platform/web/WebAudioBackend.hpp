// Sound on Web Audio: the browser decodes MP3 and WAV; music and effects go through their own gains.
#pragma once

#include "audio/AudioBackend.hpp"

namespace eng {

/// Files are read from the page's file system (the preloaded pack) and decoded once each by the
/// browser; a request made while its file is still decoding plays when the decode ends (an
/// effect only if no stopAllEffects came in between). A file that fails to decode is one log
/// line, and silent from then on. The audio context starts suspended, as browsers demand,
/// and resumes at the player's first touch, click or key.
class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend();
    ~WebAudioBackend() override;
    WebAudioBackend(const WebAudioBackend&) = delete;
    WebAudioBackend& operator=(const WebAudioBackend&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void setEffectsVolume(float volume) override;
    void stopAllEffects() override;

private:
    unsigned m_nextId = 1;
};

} // namespace eng
