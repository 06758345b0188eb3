// SDL2 audio: everything that touches SDL's audio API.
//  - Does: decode WAV bytes into an AudioClip (SDL_LoadWAV_RW, then SDL_AudioCVT to float, mono
//    kept mono and stereo kept stereo);
//    open the default output device as stereo float (SDL converts to what the device wants); mix
//    the active voices in the device callback with pitch (a resampling step), voice volume, pan
//    (a balance: a stereo voice keeps its two sides), distance gain and listener volume; fail
//    softly, with one warning, when there is no device.
//  - Does not: decide when a voice ends for the game (AudioSystem tracks that on real time),
//    work out where a sound is (AudioSystem sends pan and gain), stream long files, or touch SDL
//    video or events.
// The voice list is shared with SDL's audio thread; it is the one structure behind a mutex.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/log.h"

namespace hunter {

namespace {
// A WAV larger than this is refused before SDL reads it: no game sound is anywhere near it.
constexpr size_t kMaxWavBytes = 64u * 1024u * 1024u;
}  // namespace

AudioClip::LoadResult AudioClip::loadWav(std::span<const uint8_t> bytes, std::string name) {
  if (bytes.empty()) return {nullptr, "WAV '" + name + "': no data"};
  if (bytes.size() > kMaxWavBytes) return {nullptr, "WAV '" + name + "': larger than 64 MiB, refused"};
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return {nullptr, "WAV '" + name + "': " + SDL_GetError()};
  SDL_AudioSpec wavFormat{};
  Uint8* raw = nullptr;
  Uint32 rawLength = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &raw, &rawLength))
    return {nullptr, "WAV '" + name + "' is not a readable WAV file: " + SDL_GetError()};

  // A stereo recording keeps its sides (a wide ambience, a sound already placed); SDL folds
  // anything wider down to two.
  const int channels = wavFormat.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                        wavFormat.freq) < 0) {
    std::string error = "WAV '" + name + "': unsupported sample layout: " + SDL_GetError();
    SDL_FreeWAV(raw);
    return {nullptr, error};
  }
  std::vector<Uint8> buffer(static_cast<size_t>(rawLength) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  if (rawLength > 0) std::memcpy(buffer.data(), raw, rawLength);
  SDL_FreeWAV(raw);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(rawLength);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return {nullptr, "WAV '" + name + "': conversion failed: " + SDL_GetError()};
  const size_t bytesOut = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : rawLength;
  // Whole frames only: a file cut inside its last frame loses that frame.
  std::vector<float> samples(bytesOut / sizeof(float) / static_cast<size_t>(channels) * static_cast<size_t>(channels));
  if (!samples.empty()) std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(float));
  return {std::make_shared<AudioClip>(std::move(name), wavFormat.freq, std::move(samples), channels), {}};
}

struct SdlAudioBackend::Impl {
  struct PlayingVoice {
    uint64_t id;
    std::shared_ptr<const AudioClip> clip;
    double position;
    float volume;
    float pitch;
    bool loop;
    float pan;
    float gain;
  };

  mutable std::mutex mutex;
  std::vector<PlayingVoice> voices;
  float listenerVolume = 1;
  int outputRate = 44100;
  SDL_AudioDeviceID device = 0;
  bool subsystemStarted = false;

  static void SDLCALL callback(void* user, Uint8* stream, int length) {
    auto* backend = static_cast<SdlAudioBackend*>(user);
    backend->mix({reinterpret_cast<float*>(stream), static_cast<size_t>(length) / sizeof(float)});
  }
};

SdlAudioBackend::SdlAudioBackend(int sampleRate) : impl_(std::make_unique<Impl>()) {
  impl_->outputRate = std::clamp(sampleRate, 8000, 192000);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("Audio: SDL audio could not start (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  impl_->subsystemStarted = true;
  SDL_AudioSpec want{};
  want.freq = impl_->outputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Impl::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts our stereo float to whatever the device takes.
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl_->device == 0) {
    logWarning(std::string("Audio: no sound device (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  SDL_PauseAudioDevice(impl_->device, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing waits for a running callback, so nothing mixes into a freed backend.
  if (impl_->device) SDL_CloseAudioDevice(impl_->device);
  if (impl_->subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::isOpen() const { return impl_->device != 0; }
int SdlAudioBackend::outputSampleRate() const { return impl_->outputRate; }

void SdlAudioBackend::setPaused(bool paused) {
  if (impl_->device) SDL_PauseAudioDevice(impl_->device, paused ? 1 : 0);
}

void SdlAudioBackend::startVoice(const AudioVoice& voice, const AudioPlayRecord*) {
  if (!voice.clip) return;
  std::lock_guard lock(impl_->mutex);
  impl_->voices.push_back({voice.id, voice.clip, voice.position, voice.volume, voice.pitch, voice.loop, voice.pan,
                           voice.gain});
}

void SdlAudioBackend::updateVoice(uint64_t id, float volume, float pitch, bool loop) {
  std::lock_guard lock(impl_->mutex);
  for (Impl::PlayingVoice& v : impl_->voices)
    if (v.id == id) {
      v.volume = volume;
      v.pitch = pitch;
      v.loop = loop;
    }
}

void SdlAudioBackend::setVoiceSpatial(uint64_t id, float pan, float gain) {
  std::lock_guard lock(impl_->mutex);
  for (Impl::PlayingVoice& v : impl_->voices)
    if (v.id == id) {
      v.pan = pan;
      v.gain = gain;
    }
}

void SdlAudioBackend::stopVoice(uint64_t id) {
  std::lock_guard lock(impl_->mutex);
  std::erase_if(impl_->voices, [&](const Impl::PlayingVoice& v) { return v.id == id; });
}

void SdlAudioBackend::setListenerVolume(float volume) {
  std::lock_guard lock(impl_->mutex);
  impl_->listenerVolume = volume;
}

size_t SdlAudioBackend::activeVoiceCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->voices.size();
}

void SdlAudioBackend::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::lock_guard lock(impl_->mutex);
  const float listener = impl_->listenerVolume;
  std::erase_if(impl_->voices, [&](Impl::PlayingVoice& v) {
    const std::vector<float>& s = v.clip->samples();
    const size_t n = v.clip->frameCount();
    if (n == 0) return true;
    // A mono voice reads its one sample for both sides; a stereo one reads left and right.
    const size_t channels = static_cast<size_t>(v.clip->channels());
    const size_t right = channels - 1;
    const double step = static_cast<double>(v.clip->sampleRate()) / impl_->outputRate * v.pitch;
    const float gain = v.volume * v.gain * listener;
    // Balance pan: a centred voice plays at full level on both sides, a panned one fades out the
    // far side, so a sound that is not placed in space mixes exactly as it was made, and a stereo
    // voice keeps its own left and right (a sound off to the left turns its right side down
    // rather than being folded to mono).
    const float pan = std::clamp(v.pan, -1.0f, 1.0f);
    const float leftGain = gain * std::min(1.0f, 1.0f - pan);
    const float rightGain = gain * std::min(1.0f, 1.0f + pan);
    const double end = static_cast<double>(n);
    // A looping voice keeps its place inside the clip, so one switched to not looping finishes
    // the round it is in.
    if (v.loop && v.position >= end) v.position = std::fmod(v.position, end);
    for (size_t frame = 0; frame + 1 < out.size(); frame += 2) {
      if (v.position >= end) return true;
      // Linear interpolation between neighbouring frames keeps pitched sounds from buzzing.
      const size_t i = static_cast<size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      const size_t j = i + 1 < n ? i + 1 : (v.loop ? 0 : i);
      const size_t a = i * channels, b = j * channels;
      out[frame] += (s[a] + (s[b] - s[a]) * frac) * leftGain;
      out[frame + 1] += (s[a + right] + (s[b + right] - s[a + right]) * frac) * rightGain;
      v.position += step;
      if (v.loop && v.position >= end) v.position = std::fmod(v.position, end);
    }
    return v.position >= end;
  });
  for (float& o : out) o = std::clamp(o, -1.0f, 1.0f);
}

}  // namespace hunter
