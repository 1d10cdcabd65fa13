// The seam between the audio facade and whatever plays the sound (SDL_mixer, a recorder, nothing).
#pragma once

#include <string>

namespace eng {

/// What the audio facade asks of a sound system. The facade has already applied its state rules
/// (no pause without music, no resume unless paused), clamped volumes to [0,1] and resolved file
/// names to full paths, so a backend only forwards calls. Called on the main thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts `path` from its beginning, replacing any music that plays or is paused.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    /// 0 = silent, 1 = full; the music keeps running at volume 0.
    virtual void setMusicVolume(float volume) = 0;

    /// Starts a sound effect; returns an id for it (0 when it could not be played).
    /// pitch 1 = unchanged, pan -1 left .. 1 right, gain 0..1 on top of the effects volume.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void stopAllEffects() = 0;
};

} // namespace eng
