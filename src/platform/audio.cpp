/*
 * Builds sound clips from layered waveforms and keeps a list of playing voices in step with the
 * sources that own them. A play request passes from a source to the audio service, which makes a
 * voice with a fresh id, hands it to the backend and remembers the values it sent. At each frame
 * start the service compares those values with the source's current ones, forwards what changed,
 * moves the voice along its clip and drops it at the end. Newly attached sources wait in a queue
 * until that same step has dealt with the running voices.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/log.h"

namespace hunter {

namespace {

constexpr float kMaxPitch = 3;

// std::clamp would let a NaN through, so finiteness is tested first. Infinity also becomes
// silence, not full volume.
float sanitizeVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// A bad pitch falls back to normal speed, not 0, because a voice at pitch 0 never reaches the end
// of its clip.
float sanitizePitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, kMaxPitch) : 1.0f; }

// xorshift32: small, fast and the same on every machine, so synthesised noise is reproducible.
struct NoiseGenerator {
  // Must not be zero: the shifts turn 0 into 0 again, and every sample would then be -1.
  uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 gives 0..2, and subtracting 1 centres that on zero: a state of 3221225472
    // becomes 1.5, then 0.5.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// The phase counts whole cycles, not radians, and only its fraction matters. Noise ignores it and
// steps the generator once per call, so the order of calls decides the samples.
float waveSample(AudioClip::Waveform wave, double phase, NoiseGenerator& noise) {
  const double cycle = phase - std::floor(phase);  // 0..1
  switch (wave) {
    case AudioClip::Waveform::Sine:
      return static_cast<float>(std::sin(2 * std::numbers::pi * cycle));
    case AudioClip::Waveform::Square:
      return cycle < 0.5 ? 1.0f : -1.0f;
    case AudioClip::Waveform::Saw:
      return static_cast<float>(2 * cycle - 1);
    case AudioClip::Waveform::Triangle:
      // Starts at -1, crosses 0 at a quarter cycle, peaks at 1 halfway and is back at 0 at three
      // quarters.
      return static_cast<float>(cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle);
    case AudioClip::Waveform::Noise:
      return noise.next();
  }
  return 0;
}

// Sets why to the first broken rule and leaves it alone for a valid layer. Finiteness has to be
// tested first: comparisons with NaN are false, so a NaN would slip through the range checks.
// Amplitude has no range limit here; the clip constructor clamps the summed result.
bool layerIsValid(const AudioClip::Layer& l, std::string& why) {
  auto finite = [](std::initializer_list<float> vs) {
    return std::all_of(vs.begin(), vs.end(), [](float v) { return std::isfinite(v); });
  };
  if (!finite({l.startHz, l.endHz, l.start, l.duration, l.amplitude, l.attack, l.release, l.decay})) {
    why = "every value must be a finite number";
  } else if (l.start < 0 || l.duration <= 0) {
    // A positive duration also keeps the sweep in synthesize() from dividing by zero.
    why = "start must be >= 0 and duration > 0";
  } else if (l.start + l.duration > AudioClip::kMaxSynthSeconds) {
    // This limit bounds the sample buffer: 30 seconds at 192000 Hz is 5760000 samples.
    why = "the layer ends after the longest allowed clip";
  } else if (l.startHz < 0 || l.endHz < 0 || l.attack < 0 || l.release < 0 || l.decay < 0) {
    why = "frequencies, attack, release and decay must be >= 0";
  } else {
    return true;
  }
  return false;
}

}  // namespace

// ---- AudioClip

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples, int channels)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
  // A refused clip still gets a usable rate and no samples, so a voice playing it ends at the next
  // frame start, even when looping.
  if (sampleRate_ <= 0) {
    logError("AudioClip '" + name_ + "': the sample rate must be positive; the clip is silent");
    sampleRate_ = 22050;
    samples_.clear();
  }
  if (channels_ != 1 && channels_ != 2) {
    logError("AudioClip '" + name_ + "': " + std::to_string(channels_) +
             " channels given, but a clip is mono or stereo; the clip is silent");
    // frameCount() divides by channels_, so a refused count must still leave a non-zero one.
    channels_ = 1;
    samples_.clear();
  } else if (samples_.size() % static_cast<size_t>(channels_) != 0) {
    logError("AudioClip '" + name_ + "': a stereo clip needs a right sample for every left one; the clip is silent");
    samples_.clear();
  }
  // Summed layers are clipped here: two layers at 0.8 that peak together give 1.6, stored as 1.
  for (float& s : samples_) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  // Clips are kept for the process; samples mixed together leave their array up to twice the size.
  samples_.shrink_to_fit();
}

// Works in two passes: the first drops bad layers and finds the latest end, the second adds each
// remaining layer into one mono buffer. If no layer is valid, the result is an empty clip, not a
// null pointer.
std::shared_ptr<AudioClip> AudioClip::synthesize(std::string name, const std::vector<Layer>& layers, int sampleRate,
                                                 uint32_t seed) {
  if (sampleRate < 8000 || sampleRate > 192000) {
    logError("AudioClip::synthesize('" + name + "'): sample rate " + std::to_string(sampleRate) +
             " is outside 8000..192000; using 22050");
    sampleRate = 22050;
  }
  float end = 0;
  std::vector<const Layer*> good;
  for (size_t i = 0; i < layers.size(); ++i) {
    std::string why;
    if (!layerIsValid(layers[i], why)) {
      logError("AudioClip::synthesize('" + name + "'): layer " + std::to_string(i) + " left out: " + why);
      continue;
    }
    good.push_back(&layers[i]);
    end = std::max(end, layers[i].start + layers[i].duration);
  }
  // The length is rounded up while each layer's sample count is cut down, so the last sample can
  // stay silent: 0.1001 s at 22050 Hz gives 2208 slots, of which 2207 are written.
  std::vector<float> samples(static_cast<size_t>(std::ceil(end * sampleRate)), 0.0f);
  // The noise layers share this one generator in list order, so adding or moving an earlier noise
  // layer changes the later ones.
  NoiseGenerator noise{seed ? seed : 1u};
  for (const Layer* l : good) {
    const size_t first = static_cast<size_t>(l->start * sampleRate);
    const size_t count = static_cast<size_t>(l->duration * sampleRate);
    double phase = 0;
    // The offset and count come from separately rounded float products, so the buffer size is
    // checked as well.
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
      const float t = static_cast<float>(i) / sampleRate;
      const float hz = l->startHz + (l->endHz - l->startHz) * (t / l->duration);
      // The envelope factors multiply, so attack and release may overlap. With duration, attack
      // and release all 0.01 s, the middle of the layer has 0.5 × 0.5 = 0.25 of the amplitude.
      float env = l->amplitude;
      if (l->attack > 0 && t < l->attack) env *= t / l->attack;
      const float left = l->duration - t;
      if (l->release > 0 && left < l->release) env *= std::max(0.0f, left / l->release);
      // A decay of 12 leaves about 30% of the level after 0.1 s.
      if (l->decay > 0) env *= std::exp(-l->decay * t);
      samples[first + i] += env * waveSample(l->wave, phase, noise);
      // The phase is accumulated step by step because the frequency changes. Using hz × t instead
      // would make a sweep from 440 to 880 end at 1320 Hz.
      phase += static_cast<double>(hz) / sampleRate;
    }
  }
  return std::make_shared<AudioClip>(std::move(name), sampleRate, std::move(samples));
}

// Layer's default 5 ms attack and 10 ms release stay in force, so the tone does not begin or end
// with a jump.
std::shared_ptr<AudioClip> AudioClip::tone(std::string name, float hz, float seconds, float amplitude, Waveform wave) {
  Layer l;
  l.wave = wave;
  l.startHz = l.endHz = hz;
  l.duration = seconds;
  l.amplitude = amplitude;
  return synthesize(std::move(name), {l});
}

// The seed is left at its default, so equal arguments give identical samples each time.
std::shared_ptr<AudioClip> AudioClip::noiseBurst(std::string name, float seconds, float amplitude, float decay) {
  Layer l;
  l.wave = Waveform::Noise;
  l.duration = seconds;
  l.amplitude = amplitude;
  // About 22 samples at 22050 Hz, a sharper onset than Layer's default.
  l.attack = 0.001f;
  l.decay = decay;
  return synthesize(std::move(name), {l});
}

std::shared_ptr<AudioClip> AudioClip::chirp(std::string name, float startHz, float endHz, float seconds,
                                            float amplitude, Waveform wave) {
  Layer l;
  l.wave = wave;
  l.startHz = startHz;
  l.endHz = endHz;
  l.duration = seconds;
  l.amplitude = amplitude;
  return synthesize(std::move(name), {l});
}

// ---- NullAudioBackend

void NullAudioBackend::startVoice(const AudioVoice& voice, const AudioPlayRecord* record) {
  // A voice handed over from another backend is not a new play, so it is not logged. Without a
  // record there is no source name to store either, so spatialOf() will not find that voice.
  if (!record) return;
  log_.push_back(*record);
  spatial_.push_back({voice.id, record->source, {voice.pan, voice.gain}});
}

// Only the spatial entry goes; the played log keeps its record after the voice ends.
void NullAudioBackend::stopVoice(uint64_t id) {
  std::erase_if(spatial_, [&](const VoiceSpatial& v) { return v.id == id; });
}

void NullAudioBackend::setVoiceSpatial(uint64_t id, float pan, float gain) {
  for (VoiceSpatial& v : spatial_)
    if (v.id == id) v.spatial = {pan, gain};
}

// Voices are appended as they start, so the backward search meets the newest first. The pointer
// leads into spatial_ and holds only until a voice starts or stops.
const AudioSpatial* NullAudioBackend::spatialOf(const std::string& source) const {
  for (auto it = spatial_.rbegin(); it != spatial_.rend(); ++it)
    if (it->source == source) return &it->spatial;
  return nullptr;
}

// ---- spatial sound

AudioSpatial spatialize(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& sourcePosition,
                        float minDistance, float maxDistance) {
  const Vec3 to = sourcePosition - listenerPosition;
  const float d = glm::length(to);
  if (!std::isfinite(d)) return {0, 0};
  const float lo = std::isfinite(minDistance) && minDistance > 0 ? minDistance : 1.0f;
  // Raising the far limit to at least the near one keeps the bounds in order, which std::clamp
  // requires.
  const float hi = std::isfinite(maxDistance) ? std::max(lo, maxDistance) : lo;
  AudioSpatial out;
  // With limits 3 and 120, a source 30 away gets 3 / 30 = 0.1, and one at 500 gets 3 / 120 =
  // 0.025.
  out.gain = lo / std::clamp(d, lo, hi);
  // This length is divided out below, so the axis need not be a unit vector. The pan is the cosine
  // of the angle to that axis: 60 degrees off it gives 0.5.
  const float rightLength = glm::length(listenerRight);
  // A sound on top of the listener has no direction: it stays centred.
  if (d > 1e-4f && rightLength > 1e-6f)
    out.pan = std::clamp(glm::dot(to, listenerRight) / (d * rightLength), -1.0f, 1.0f);
  return out;
}

// ---- AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : Clonable(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      spatial(other.spatial),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

void AudioSource::play() {
  if (!registered_ || !isActiveAndEnabled()) {
    logDebug("AudioSource::play on '" + (registered_ ? gameObject().name() : std::string("a template")) +
             "': the source is disabled; nothing plays");
    return;
  }
  AudioSystem& audio = engine().service<AudioSystem>();
  // Ends only the voice of the main clip; one-shots play on. It runs before the clip check, so
  // play() with the clip cleared still silences the old one.
  audio.stopSource(*this, false);
  if (clip) audio.start(*this, clip, 1.0f, false);
}

// The null check matters because start() reads the clip's name without testing it. The voice
// shares ownership of the clip, so the caller may let go of it.
void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!registered_ || !isActiveAndEnabled() || !oneShot) return;
  engine().service<AudioSystem>().start(*this, std::move(oneShot), volumeScale, true);
}

void AudioSource::stop() {
  if (auto* audio = registered_ ? engine().findService<AudioSystem>() : nullptr) audio->stopSource(*this, true);
}

bool AudioSource::isPlaying() const {
  auto* audio = registered_ ? engine().findService<AudioSystem>() : nullptr;
  return audio && audio->sourcePlaying(*this);
}

// Templates stay unregistered, which makes play(), stop() and isPlaying() do nothing for them.
void AudioSource::onAttached() {
  if (gameObject().isTemplate()) return;
  registered_ = true;
  engine().service<AudioSystem>().awaiting_.emplace_back(this);
}

// Becoming inactive also ends one-shots. Becoming active again starts the clip from its beginning,
// not from where it stopped.
void AudioSource::activityChanged() {
  if (!registered_) return;
  if (!isActiveAndEnabled()) {
    stop();
  } else if (playOnAwake && clip) {
    play();
  }
}

void AudioSource::onEnabledChanged() { activityChanged(); }
void AudioSource::onActiveInHierarchyChanged() { activityChanged(); }

// The flag is cleared last because the lookup of the service depends on it.
void AudioSource::onDetached() {
  if (auto* audio = registered_ ? engine().findService<AudioSystem>() : nullptr) audio->forget(*this);
  registered_ = false;
}

// ---- AudioListener

float AudioListener::volume() { return AudioSystem::current().listenerVolume(); }
void AudioListener::setVolume(float volume) { AudioSystem::current().setListenerVolume(volume); }

// ---- AudioSystem

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<NullAudioBackend>()) {
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hook_ = engine.addHook(FrameHook::FrameStart, [this] { frameStart(); }, hookRank::kServices);
}

AudioSystem::~AudioSystem() {
  for (const Voice& v : voices_) backend_->stopVoice(v.id);
  engine_.removeHook(hook_);
}

AudioSystem& AudioSystem::current() { return Engine::current().service<AudioSystem>(); }

// Refusing null keeps backend_ always set, which is why the other methods use it unchecked.
void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) {
    logError("AudioSystem::setBackend: a backend is required (use NullAudioBackend for silence)");
    return;
  }
  for (const Voice& v : voices_) backend_->stopVoice(v.id);
  backend_ = std::move(backend);
  // The listener volume goes first so that the voices taken over do not start at the new backend's
  // own level.
  backend_->setListenerVolume(listenerVolume_);
  for (const Voice& v : voices_)
    backend_->startVoice({v.id, v.clip, v.sentVolume, v.sentPitch, v.sentLoop, v.position, v.sent.pan, v.sent.gain},
                         nullptr);
}

void AudioSystem::setListenerVolume(float volume) {
  listenerVolume_ = sanitizeVolume(volume);
  backend_->setListenerVolume(listenerVolume_);
}

void AudioSystem::start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool oneShot) {
  // The scale has no upper limit, so a voice's volume can exceed 1: source volume 1 with scale 2
  // gives 2.
  volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  const float baseVolume = sanitizeVolume(source.volume) * volumeScale;
  // The sent values are filled with exactly what the backend receives below, so the next frame
  // start forwards only real changes.
  Voice v{nextVoiceId_++,
          &source,
          std::move(clip),
          volumeScale,
          oneShot,
          0.0,
          source.mute ? 0.0f : baseVolume,
          sanitizePitch(source.pitch),
          !oneShot && source.loop,
          spatialFor(source)};
  AudioPlayRecord record;
  record.clip = v.clip->name();
  record.source = source.gameObject().name();
  record.volume = baseVolume;
  record.volumeScale = volumeScale;
  record.pitch = v.sentPitch;
  record.listenerVolume = listenerVolume_;
  record.muted = source.mute;
  record.loop = v.sentLoop;
  record.oneShot = oneShot;
  record.frame = engine_.time().frameCount();
  // Must come before the voice is moved into the list, which would leave its clip pointer empty.
  backend_->startVoice({v.id, v.clip, v.sentVolume, v.sentPitch, v.sentLoop, 0.0, v.sent.pan, v.sent.gain}, &record);
  voices_.push_back(std::move(v));
}

// Runs for each voice every frame, and each spatial voice searches for the listener anew.
AudioSpatial AudioSystem::spatialFor(const AudioSource& source) const {
  if (!source.spatial) return {};
  // The first active, enabled listener hears; without one a spatial sound plays centred.
  for (AudioListener* l : engine_.findObjectsOfType<AudioListener>())
    if (l->isActiveAndEnabled())
      return spatialize(l->transform().position(), l->transform().right(), source.transform().position(),
                        source.minDistance, source.maxDistance);
  return {};
}

// The predicate also tells the backend, so each voice leaves the list and the backend together.
void AudioSystem::stopSource(const AudioSource& source, bool oneShotsToo) {
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source != &source || (v.oneShot && !oneShotsToo)) return false;
    backend_->stopVoice(v.id);
    return true;
  });
}

bool AudioSystem::sourcePlaying(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &source; });
}

void AudioSystem::forget(const AudioSource& source) {
  stopSource(source, true);
  std::erase(awaiting_, &source);
}

// Running voices are advanced before waiting sources start, so a sound begun here does not lose
// the time of the frame just passed.
void AudioSystem::frameStart() {
  // Voices move on by the real time that passed, so a sound ends when the player hears it end.
  const double dt = engine_.time().realDeltaTime();
  std::erase_if(voices_, [&](Voice& v) {
    AudioSource* src = v.source;
    if (!src->isActiveAndEnabled()) {
      backend_->stopVoice(v.id);
      return true;
    }
    const float volume = src->mute ? 0.0f : sanitizeVolume(src->volume) * v.volumeScale;
    const float pitch = sanitizePitch(src->pitch);
    const bool loop = !v.oneShot && src->loop;
    if (volume != v.sentVolume || pitch != v.sentPitch || loop != v.sentLoop) {
      v.sentVolume = volume;
      v.sentPitch = pitch;
      v.sentLoop = loop;
      backend_->updateVoice(v.id, volume, pitch, loop);
    }
    // The listener and the source may both have moved since the last frame.
    const AudioSpatial where = spatialFor(*src);
    if (where.pan != v.sent.pan || where.gain != v.sent.gain) {
      v.sent = where;
      backend_->setVoiceSpatial(v.id, where.pan, where.gain);
    }
    const double count = static_cast<double>(v.clip->frameCount());
    // At pitch 2 and 22050 Hz, a frame of 0.02 s moves the voice 882 sample frames.
    v.position += dt * pitch * v.clip->sampleRate();
    if (v.position < count) return false;
    // The count test keeps an empty looping clip from reaching fmod with a zero divisor; such a
    // voice ends instead.
    if (loop && count > 0) {
      // Keeps the overshoot, so loops stay in time: position 2300 in a clip of 1000 continues at
      // 300.
      v.position = std::fmod(v.position, count);
      return false;
    }
    backend_->stopVoice(v.id);
    return true;
  });

  // play() cannot attach or detach sources, so the list holds still while it is walked.
  std::vector<AudioSource*> waiting;
  waiting.swap(awaiting_);
  // Each source gets one turn here. One that already plays is not restarted, and one that is still
  // inactive can start later through activityChanged().
  for (AudioSource* src : waiting)
    if (src->playOnAwake && src->clip && src->isActiveAndEnabled() && !src->isPlaying()) src->play();
}

}  // namespace hunter
