#pragma once
// Sound: clips (synthesised in code or read from WAV bytes), sources that play them, and the audio
// service that tracks the playing voices and holds the global listener volume.
//
// Playback runs on real time: a time scale of 0 (bullet camera, pause) does not stop a sound.
// The service decides when a voice ends (clip length over pitch, on real frame time), so
// isPlaying() is the same with or without a sound device. It hands voices to a backend:
// NullAudioBackend (the default) records every play for tests and headless runs;
// SdlAudioBackend (audio_sdl.cpp) mixes them to the sound device.
//
// A source plays nothing while it is disabled or its object is inactive (play() is ignored), and
// a source that becomes disabled stops.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"

namespace hunter {

// Float samples in -1..1, mono or stereo (interleaved, left then right). Immutable once made, so
// the mixer thread can read it unlocked.
class AudioClip {
 public:
  // `channels` is 1 or 2; any other count is refused with an error and the clip is silent, as is
  // a stereo clip whose samples do not pair up.
  AudioClip(std::string name, int sampleRate, std::vector<float> samples, int channels = 1);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Every sample, channels interleaved.
  const std::vector<float>& samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  // Samples per channel: the clip's length in sample frames.
  size_t frameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frameCount()) / sampleRate_ : 0.0f; }

  struct LoadResult {
    std::shared_ptr<AudioClip> clip;
    std::string error;  // empty when clip is set
  };
  // Decodes a WAV file (any layout SDL reads) to float at its own sample rate: a mono file stays
  // mono, a stereo one stays stereo (more channels are mixed down to two by SDL). Damaged bytes
  // give an error text and no clip.
  static LoadResult loadWav(std::span<const uint8_t> bytes, std::string name);

  enum class Waveform { Sine, Square, Saw, Triangle, Noise };
  // One voice of a synthesised sound. The frequency sweeps linearly from startHz to endHz (equal
  // values give a steady tone; Noise ignores them). The envelope rises over `attack`, falls to
  // silence over the last `release` seconds, and decays exponentially by `decay` per second.
  struct Layer {
    Waveform wave = Waveform::Sine;
    float startHz = 440;
    float endHz = 440;
    float start = 0;  // seconds from the beginning of the clip
    float duration = 0.2f;
    float amplitude = 0.5f;
    float attack = 0.005f;
    float release = 0.01f;
    float decay = 0;
  };
  static constexpr float kMaxSynthSeconds = 30;
  // Sums the layers (clipped to -1..1). Noise is deterministic for a given seed. A bad sample
  // rate or layer is refused with an error (the layer is left out).
  static std::shared_ptr<AudioClip> synthesize(std::string name, const std::vector<Layer>& layers,
                                               int sampleRate = 22050, uint32_t seed = 1);
  static std::shared_ptr<AudioClip> tone(std::string name, float hz, float seconds, float amplitude = 0.5f,
                                         Waveform wave = Waveform::Sine);
  static std::shared_ptr<AudioClip> noiseBurst(std::string name, float seconds, float amplitude = 0.8f,
                                               float decay = 12);
  static std::shared_ptr<AudioClip> chirp(std::string name, float startHz, float endHz, float seconds,
                                          float amplitude = 0.5f, Waveform wave = Waveform::Sine);

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<float> samples_;
};

class AudioSource : public Clonable<AudioSource> {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed, 0..3 (a pitch of 0 holds the sound where it is)
  bool loop = false;
  bool mute = false;  // plays on, silently
  // Starts the clip whenever the source becomes active and enabled (for a newly added source: at
  // the start of the next frame, once its fields are set).
  bool playOnAwake = true;
  // A spatial source is heard from its object's position: panned left/right by its direction in
  // the listener's frame and quieter with distance (inverse rolloff: full gain up to minDistance,
  // minDistance / d beyond, held at its value from maxDistance on). Off, it plays centred at full gain.
  bool spatial = false;
  float minDistance = 3;   // metres
  float maxDistance = 120;  // metres

  AudioSource() = default;
  AudioSource(const AudioSource& other);

  // Restarts the clip from its beginning. Ignored while disabled or without a clip.
  void play();
  // Plays a clip once beside whatever plays, at volume × volumeScale; stop() ends it too.
  void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  void stop();
  // True while the clip or a one-shot of this source plays.
  bool isPlaying() const;

 protected:
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;

 private:
  void activityChanged();
  bool registered_ = false;
};

// Marks the object that hears (the camera): spatial sources are panned and attenuated from its
// transform each frame. The class-wide volume lives in the current engine's AudioSystem and
// survives scene switches.
class AudioListener : public Clonable<AudioListener> {
 public:
  static float volume();
  static void setVolume(float volume);
};

// What a play looked like, as the null backend records it.
struct AudioPlayRecord {
  std::string clip;
  std::string source;  // the source's object name
  float volume = 1;    // source volume × volumeScale (before mute and listener volume)
  float volumeScale = 1;
  float pitch = 1;
  float listenerVolume = 1;
  bool muted = false;
  bool loop = false;
  bool oneShot = false;
  int64_t frame = 0;
};

// A voice as the backend receives it. `volume` already includes mute (0) but not the listener
// volume, which comes separately.
struct AudioVoice {
  uint64_t id = 0;
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  double position = 0;  // in clip sample frames; above 0 when a voice moves to a new backend
  float pan = 0;        // -1 full left .. 1 full right
  float gain = 1;       // distance attenuation of a spatial voice, 0..1
};

// Where a spatial sound is heard from: pan -1 (left) .. 1 (right) and distance gain 0..1.
struct AudioSpatial {
  float pan = 0;
  float gain = 1;
};
// Pan from the source's direction along the listener's right axis (ahead and behind both centre);
// gain by the inverse rolloff described at AudioSource::spatial.
AudioSpatial spatialize(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& sourcePosition,
                        float minDistance, float maxDistance);

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // `record` is null when a playing voice is handed over from a previous backend.
  virtual void startVoice(const AudioVoice& voice, const AudioPlayRecord* record) = 0;
  virtual void updateVoice(uint64_t id, float volume, float pitch, bool loop) = 0;
  virtual void stopVoice(uint64_t id) = 0;
  virtual void setListenerVolume(float volume) = 0;
  // A spatial voice's pan and distance gain changed (voices start with theirs in AudioVoice).
  virtual void setVoiceSpatial(uint64_t id, float pan, float gain) = 0;
};

class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  void startVoice(const AudioVoice& voice, const AudioPlayRecord* record) override;
  void updateVoice(uint64_t, float, float, bool) override {}
  void stopVoice(uint64_t id) override;
  void setListenerVolume(float) override {}
  void setVoiceSpatial(uint64_t id, float pan, float gain) override;

  // Every accepted play, oldest first.
  const std::vector<AudioPlayRecord>& playedLog() const { return log_; }
  void clearPlayedLog() { log_.clear(); }
  // The latest pan and gain sent for the newest voice of the named source object (null if none).
  const AudioSpatial* spatialOf(const std::string& source) const;

 private:
  std::vector<AudioPlayRecord> log_;
  struct VoiceSpatial {
    uint64_t id;
    std::string source;
    AudioSpatial spatial;
  };
  std::vector<VoiceSpatial> spatial_;
};

// Mixes voices to the default sound device through SDL (audio_sdl.cpp). Without a device it logs
// one warning and stays silent; the game plays on.
class SdlAudioBackend final : public AudioBackend {
 public:
  explicit SdlAudioBackend(int sampleRate = 44100);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  const char* name() const override { return "sdl"; }
  void startVoice(const AudioVoice& voice, const AudioPlayRecord* record) override;
  void updateVoice(uint64_t id, float volume, float pitch, bool loop) override;
  void stopVoice(uint64_t id) override;
  void setListenerVolume(float volume) override;
  void setVoiceSpatial(uint64_t id, float pan, float gain) override;

  bool isOpen() const;
  int outputSampleRate() const;
  // Stops and restarts the device's callback (voices keep their place while paused).
  void setPaused(bool paused);
  // The device callback's work: mixes the voices into `out` (interleaved stereo, left then right)
  // and moves them on, dropping
  // the ones that end. Public so tests can check the mix without a device.
  void mix(std::span<float> out);
  size_t activeVoiceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class AudioSystem : public EngineService {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The current engine's audio service.
  static AudioSystem& current();

  // Replaces the backend; voices that are playing carry on in the new one.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The backend when it is the null one (tests and headless runs), else null.
  NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float volume);  // clamped to 0..1

  size_t playingVoiceCount() const { return voices_.size(); }

 private:
  friend class AudioSource;
  // Sources are held by address: a source leaves these lists when it is detached (forget), so
  // no entry outlives its source. (Refs would be rewritten while an instantiate copies handles.)
  struct Voice {
    uint64_t id;
    AudioSource* source;
    std::shared_ptr<const AudioClip> clip;
    float volumeScale;
    bool oneShot;
    double position;  // clip sample frames
    float sentVolume;
    float sentPitch;
    bool sentLoop;
    AudioSpatial sent;
  };
  AudioSpatial spatialFor(const AudioSource& source) const;
  void start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool oneShot);
  void stopSource(const AudioSource& source, bool oneShotsToo);
  bool sourcePlaying(const AudioSource& source) const;
  void forget(const AudioSource& source);
  void frameStart();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  float listenerVolume_ = 1;
  std::vector<Voice> voices_;
  // Sources attached since the last frame start, waiting for their play-on-awake.
  std::vector<AudioSource*> awaiting_;
  uint64_t nextVoiceId_ = 1;
  int hook_ = 0;
};

}  // namespace hunter
