// Audio sources on the null backend (what plays, when it ends, what a disabled source does, the
// listener volume), synthesised and WAV clips, and the SDL mixer.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "fixtures/TempDir.h"
#include "fixtures/TestNames.h"

namespace hunter {
namespace {

// Drives audio sources through a whole engine and checks what reaches the backend, then checks
// clip building, WAV decoding and the SDL mixer on their own. In the fixture, a source's play goes
// to the audio service, which starts a voice on a null backend; the tests read its log, its
// spatial values and the service's voice count. Time moves only when a test steps or runs the
// engine, so set fields first, play, then advance. The mixer tests skip the engine and call the
// SDL backend directly, mostly with the device paused so that its own thread doesn't move the
// voices.
class AudioTest : public ::testing::Test {
 protected:
  // The references are bound to objects inside engine, so engine has to be built before them.
  // Members are initialised in declaration order, which is why engine is declared first.
  AudioTest()
      : audio(engine.service<AudioSystem>()),
        object(engine.createObject("SoundManager")),
        source(object.addComponent<AudioSource>()),
        shot(AudioClip::tone("Shoot", 220, 0.5f)),
        click(AudioClip::tone("Click", 1000, 0.05f)) {
    // Switched off so that the log holds only the plays a test asks for, with none added at the
    // first frame start.
    source.playOnAwake = false;
  }
  // Usable only while the null backend is installed: nullBackend() gives a null pointer once an
  // SDL backend has taken its place.
  const std::vector<AudioPlayRecord>& played() { return audio.nullBackend()->playedLog(); }

  Engine engine;
  AudioSystem& audio;
  GameObject& object;
  AudioSource& source;
  std::shared_ptr<AudioClip> shot;
  std::shared_ptr<AudioClip> click;
};

TEST_F(AudioTest, NullBackendRecordsEveryPlay) {
  source.clip = shot;
  source.volume = 0.8f;
  source.pitch = 1.25f;
  // One step before playing moves the frame counter on, so the record below can be told from one
  // that was never given a frame.
  engine.step();
  source.play();
  source.playOneShot(click, 0.5f);
  ASSERT_EQ(played().size(), 2u);
  // Both plays are made before references into the log are taken, since another play could grow
  // the vector and leave them dangling.
  const AudioPlayRecord& a = played()[0];
  EXPECT_EQ(a.clip, "Shoot");
  EXPECT_EQ(a.source, "SoundManager");
  EXPECT_FLOAT_EQ(a.volume, 0.8f);
  EXPECT_FLOAT_EQ(a.pitch, 1.25f);
  EXPECT_FALSE(a.oneShot);
  EXPECT_EQ(a.frame, 1);
  const AudioPlayRecord& b = played()[1];
  EXPECT_EQ(b.clip, "Click");
  EXPECT_TRUE(b.oneShot);
  EXPECT_FLOAT_EQ(b.volumeScale, 0.5f);
  // A one-shot's recorded volume is the source volume times its own scale: 0.8 * 0.5 = 0.4. The
  // scale is also kept separately.
  EXPECT_FLOAT_EQ(b.volume, 0.4f);
  EXPECT_TRUE(source.isPlaying());
}

// The two flags are independent, so the cases cover each way of disabling alone and both together.
struct DisabledCase {
  const char* label;
  bool disableComponent;
  bool deactivateObject;
};

// Takes the parameter through WithParamInterface because AudioTest already derives from Test;
// TestWithParam would bring in a second Test base.
class AudioDisabledTest : public AudioTest, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(AudioDisabledTest, DisabledSourcePlaysNothing) {
  source.clip = shot;
  if (GetParam().disableComponent) source.setEnabled(false);
  if (GetParam().deactivateObject) object.setActive(false);
  source.play();
  source.playOneShot(click, 1);
  // Runs frames after the refused calls, so a play that was merely put off to a frame start would
  // be caught as well.
  engine.runFrames(2);
  EXPECT_TRUE(played().empty());
  EXPECT_FALSE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(AudioDisabledWays, AudioDisabledTest,
                         ::testing::Values(DisabledCase{"ComponentDisabled", true, false},
                                           DisabledCase{"ObjectInactive", false, true},
                                           DisabledCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioTest, SourceThatBecomesDisabledStops) {
  source.clip = shot;
  // Looping rules out the clip reaching its natural end, so only the disabling can stop it.
  source.loop = true;
  source.play();
  source.playOneShot(click);
  ASSERT_TRUE(source.isPlaying());
  source.setEnabled(false);
  EXPECT_FALSE(source.isPlaying());
  // isPlaying() alone would not cover the one-shot; a voice count of zero shows that both voices
  // were stopped.
  EXPECT_EQ(audio.playingVoiceCount(), 0u);
}

TEST_F(AudioTest, PlaybackEndsOnRealTimeEvenAtTimeScaleZero) {
  // Half a second in mono, and in stereo (twice the samples, the same length).
  auto stereo = std::make_shared<AudioClip>("Stereo shot", 22050, std::vector<float>(22050, 0.1f), 2);
  // Game time now stands still, while runFor still moves real time on, which is what voices are
  // measured against.
  engine.time().setTimeScale(0);
  for (const auto& clip : {shot, stereo}) {
    source.clip = clip;
    source.play();
    // The stereo clip holds 22050 samples, so 11025 frames at 22050 Hz, or 0.5 s like the mono
    // one. 0.4 s falls short of that and 0.4 + 0.15 = 0.55 s is past it.
    engine.runFor(0.4);
    EXPECT_TRUE(source.isPlaying()) << clip->name();
    engine.runFor(0.15);
    EXPECT_FALSE(source.isPlaying()) << clip->name();
  }
}

// Both times count from the start of the play and lie on either side of 0.5 / pitch: pitch 2 gives
// 0.25 s, between 0.2 and 0.3, and pitch 0.5 gives 1 s, between 0.95 and 1.05.
struct PitchCase {
  float pitch;
  double stillPlayingAt;
  double endedBy;
};

class AudioPitchTest : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioPitchTest, PitchChangesHowLongAClipPlays) {
  source.clip = shot;  // 0.5 s at pitch 1
  source.pitch = GetParam().pitch;
  source.play();
  engine.runFor(GetParam().stillPlayingAt);
  EXPECT_TRUE(source.isPlaying());
  // Runs only the remainder, because the first run has already used up stillPlayingAt seconds.
  engine.runFor(GetParam().endedBy - GetParam().stillPlayingAt);
  EXPECT_FALSE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(AudioPitches, AudioPitchTest,
                         ::testing::Values(PitchCase{1.0f, 0.45, 0.55}, PitchCase{2.0f, 0.2, 0.3},
                                           PitchCase{0.5f, 0.95, 1.05}),
                         [](const ::testing::TestParamInfo<PitchCase>& i) {
                           // A test name can't hold a decimal point, so the pitch has to be turned
                           // into a form the framework accepts.
                           return "Pitch" + testing::numberName(i.param.pitch);
                         });

TEST_F(AudioTest, LoopingClipKeepsPlayingUntilStopped) {
  source.clip = click;
  source.loop = true;
  source.play();
  // One second is twenty times the length of the 0.05 s clip, so without looping it would have
  // ended long before.
  engine.runFor(1);
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PlayRestartsTheClipButLeavesOneShots) {
  source.clip = shot;
  source.play();
  source.playOneShot(click);
  source.play();
  // Three starts leave two voices: the second play() replaces the first play's voice, while the
  // one-shot's voice stays.
  EXPECT_EQ(audio.playingVoiceCount(), 2u);
  engine.runFor(0.1);  // the one-shot (0.05 s) is over
  EXPECT_EQ(audio.playingVoiceCount(), 1u);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, PlayWithoutAClipDoesNothing) {
  source.play();
  source.playOneShot(nullptr);
  // An empty log shows that a null clip is turned away before the backend hears of it, for play()
  // and for one-shots alike.
  EXPECT_TRUE(played().empty());
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, ListenerVolumeIsClampedRecordedAndSurvivesSceneSwitch) {
  AudioListener::setVolume(0);
  // The static AudioListener calls and the service share one value, so a volume set through one
  // can be read through the other.
  EXPECT_EQ(audio.listenerVolume(), 0);
  AudioListener::setVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1);
  AudioListener::setVolume(0.25f);
  source.clip = click;
  source.play();
  ASSERT_EQ(played().size(), 1u);
  EXPECT_FLOAT_EQ(played()[0].listenerVolume, 0.25f);
  // The switch is only requested here and is carried out during the following step, so the volume
  // has to be read after that step.
  engine.requestSceneSwitch([] {});
  engine.step();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
}

TEST_F(AudioTest, PlayOnAwakeStartsOnceFieldsAreSetAndOnEachEnable) {
  GameObject& o = engine.createObject("Ambience");
  // A source of its own, since the fixture's has playOnAwake turned off and would never start by
  // itself.
  auto& s = o.addComponent<AudioSource>();
  s.clip = shot;  // set after addComponent: the play waits for the frame start
  s.loop = true;
  EXPECT_FALSE(s.isPlaying());
  engine.step();
  EXPECT_TRUE(s.isPlaying());
  o.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  o.setActive(true);
  // Unlike the first start, a play caused by reactivation is immediate: there is no step between
  // setActive and this check.
  EXPECT_TRUE(s.isPlaying());
  // One play from the first frame and one from the reactivation; the deactivation adds no record.
  EXPECT_EQ(played().size(), 2u);
}

TEST_F(AudioTest, CopyingASourceLeavesTheOriginalItsOwnPlay) {
  GameObject& radio = engine.createObject("Radio");
  auto& original = radio.addComponent<AudioSource>();
  original.clip = shot;
  original.loop = true;
  // Copied before its first frame, while it still waits for its play-on-awake.
  GameObject& copy = engine.instantiate(radio);
  auto* copied = copy.getComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  engine.step();  // a copy is a newly added source: it plays on awake at the next frame start
  EXPECT_TRUE(copied->isPlaying());
  EXPECT_TRUE(original.isPlaying());
  // The step after destroy lets the removal finish before voices are counted. Only the original's
  // voice may be left, so the copy must have had a voice of its own.
  engine.destroy(copy);
  engine.step();
  EXPECT_TRUE(original.isPlaying());
  EXPECT_EQ(audio.playingVoiceCount(), 1u);
}

TEST_F(AudioTest, MuteAndVolumeChangesReachTheBackend) {
  // Records only updateVoice and ignores the rest. It writes through a pointer to a vector outside
  // itself, because the test gives up the backend to the service and can't reach it afterwards.
  struct Recording : AudioBackend {
    std::vector<std::pair<float, float>>* updates;
    const char* name() const override { return "recording"; }
    void startVoice(const AudioVoice&, const AudioPlayRecord*) override {}
    void updateVoice(uint64_t, float volume, float pitch, bool) override { updates->push_back({volume, pitch}); }
    void stopVoice(uint64_t) override {}
    void setListenerVolume(float) override {}
    void setVoiceSpatial(uint64_t, float, float) override {}
  };
  std::vector<std::pair<float, float>> updates;
  auto backend = std::make_unique<Recording>();
  // The pointer has no default value, so it must be set before the backend is handed over.
  backend->updates = &updates;
  audio.setBackend(std::move(backend));
  source.clip = shot;
  source.play();
  source.mute = true;
  engine.step();
  source.mute = false;
  source.volume = 0.5f;
  source.pitch = 1.5f;
  engine.step();
  // Exactly one update for each step with one voice playing; changing fields between steps sends
  // nothing by itself, so the backend sees the values as they stand at the step.
  ASSERT_EQ(updates.size(), 2u);
  // Mute arrives at the backend as volume 0 on a voice that keeps running, so unmuting needs no
  // new start.
  EXPECT_EQ(updates[0].first, 0);
  EXPECT_FLOAT_EQ(updates[1].first, 0.5f);
  EXPECT_FLOAT_EQ(updates[1].second, 1.5f);
}

TEST_F(AudioTest, DestroyedSourceStopsItsVoices) {
  source.clip = shot;
  source.play();
  engine.destroy(object);
  engine.step();
  EXPECT_EQ(audio.playingVoiceCount(), 0u);
}

// ---- clips

TEST(AudioClipTest, SynthesisedToneHasTheRightLengthPitchAndEnvelope) {
  auto c = AudioClip::tone("Beep", 441, 0.5f, 0.5f);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->sampleRate(), 22050);
  // 22050 samples per second for 0.5 s gives 11025 samples.
  EXPECT_EQ(c->sampleCount(), 11025u);
  EXPECT_NEAR(c->length(), 0.5f, 1e-4f);
  // Zero crossings: two per cycle, 441 Hz over 0.5 s.
  int crossings = 0;
  // Starts at 1 because each sample is compared with the one before it. A zero sample counts as
  // positive. 441 Hz * 0.5 s is 220.5 cycles, hence about 441 sign changes; the tolerance covers
  // the two ends.
  for (size_t i = 1; i < c->sampleCount(); ++i)
    if ((c->samples()[i - 1] < 0) != (c->samples()[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 441, 3);
  const float peak = *std::max_element(c->samples().begin(), c->samples().end());
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  EXPECT_NEAR(c->samples().front(), 0, 1e-3);  // attack from silence
  EXPECT_NEAR(c->samples().back(), 0, 0.01);   // release to silence
}

TEST(AudioClipTest, NoiseIsDeterministicAndDecays) {
  auto a = AudioClip::noiseBurst("Shot", 0.3f, 0.8f, 12);
  auto b = AudioClip::noiseBurst("Shot", 0.3f, 0.8f, 12);
  // Exact equality, with no tolerance: equal arguments must give the same samples even on a second
  // call, so no random state may carry over between calls.
  EXPECT_EQ(a->samples(), b->samples());
  // Sums squares, because the samples swing to both sides of zero and a plain sum would largely
  // cancel out.
  auto energy = [&](size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to; ++i) e += a->samples()[i] * a->samples()[i];
    return e;
  };
  const size_t n = a->sampleCount();
  EXPECT_GT(energy(0, n / 4), 10 * energy(3 * n / 4, n));
}

TEST(AudioClipTest, LayersMixAndBadLayersAreLeftOut) {
  LogCapture log;
  AudioClip::Layer low{AudioClip::Waveform::Square, 80, 80, 0, 0.2f, 0.6f};
  // Starts at 0.3 s and lasts 0.2 s, so it sets the clip's length at 0.5 s. The first layer ends
  // at 0.2 s, which leaves a gap from 0.2 to 0.3 s.
  AudioClip::Layer late{AudioClip::Waveform::Sine, 600, 300, 0.3f, 0.2f, 0.6f};
  // The negative length makes this layer unusable. It is dropped with a log message that counts
  // layers from zero, and the other two still make a clip.
  AudioClip::Layer bad{AudioClip::Waveform::Sine, 440, 440, 0, -1, 0.5f};
  auto c = AudioClip::synthesize("Roar", {low, late, bad});
  EXPECT_TRUE(log.contains("layer 2 left out"));
  EXPECT_NEAR(c->length(), 0.5f, 1e-3f);
  // An ASSERT inside the loop stops at the first sample out of range instead of reporting
  // thousands.
  for (float s : c->samples()) ASSERT_LE(std::abs(s), 1.0f);
  // The gap between the layers is silent.
  EXPECT_EQ(c->samples()[static_cast<size_t>(0.25f * 22050)], 0);
}

// Builds a 16-bit PCM WAV in memory: a 44-byte header, then the samples. The vector holds
// interleaved samples, not whole frames, so three stereo frames are six entries.
std::vector<uint8_t> makeWav(int rate, int channels, const std::vector<int16_t>& frames) {
  std::vector<uint8_t> out;
  // Writes the low byte first by shifting, so the result is little-endian, as WAV requires,
  // whatever the host's byte order.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own tag and size field, 8 bytes, so the header adds 44 - 8 = 36
  // to the data size.
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  // Bytes per second, followed by bytes per frame; both follow from two bytes per sample and must
  // agree with the rate and channel count above.
  put32(static_cast<uint32_t>(rate * channels * 2));
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  // The cast keeps the bit pattern of negative samples, so -16384 is written as 0xC000.
  for (int16_t s : frames) put16(static_cast<uint16_t>(s));
  return out;
}

// A WAV keeps its channels: a mono file plays the same on both sides, a stereo one keeps its left
// and right apart (a fold to mono would average them).
struct WavCase {
  const char* name;
  int channels;
  std::vector<int16_t> frames;  // interleaved
  std::vector<float> expected;  // interleaved, as the clip holds them
};

class WavLoadTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLoadTest, KeepsTheFilesChannels) {
  const WavCase& c = GetParam();
  auto r = AudioClip::loadWav(makeWav(11025, c.channels, c.frames), "reload.wav");
  // Has to be an ASSERT, since the lines below dereference the clip.
  ASSERT_TRUE(r.clip) << r.error;
  EXPECT_EQ(r.clip->name(), "reload.wav");
  EXPECT_EQ(r.clip->sampleRate(), 11025);
  EXPECT_EQ(r.clip->channels(), c.channels);
  ASSERT_EQ(r.clip->samples().size(), c.expected.size());
  EXPECT_EQ(r.clip->frameCount(), c.expected.size() / static_cast<size_t>(c.channels));
  EXPECT_NEAR(r.clip->length(), static_cast<float>(r.clip->frameCount()) / 11025, 1e-6f);
  // 16-bit samples become floats on a scale where 16384 is 0.5 and 8192 is 0.25; the tolerance
  // allows for either 32767 or 32768 as the divisor.
  for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(r.clip->samples()[i], c.expected[i], 0.01f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLoadTest,
    ::testing::Values(WavCase{"Mono", 1, {16384, -16384, 0}, {0.5f, -0.5f, 0.0f}},
                      WavCase{"Stereo", 2, {16384, -16384, 0, 8192, -8192, 0}, {0.5f, -0.5f, 0.0f, 0.25f, -0.25f, 0.0f}}),
    [](const ::testing::TestParamInfo<WavCase>& i) { return std::string(i.param.name); });

TEST(AudioClipTest, RefusesChannelLayoutsItCannotPlay) {
  LogCapture log;
  const struct {
    int channels;
    size_t samples;
  } bad[] = {{3, 6}, {0, 4}, {2, 3}};  // three channels, none, a stereo clip cut inside a frame
  for (const auto& b : bad) {
    // The constructor doesn't throw on a bad layout. It logs a message and leaves a clip of zero
    // frames, whose length is 0.
    AudioClip c("odd", 8000, std::vector<float>(b.samples, 0.5f), b.channels);
    EXPECT_EQ(c.frameCount(), 0u) << b.channels << " channels, " << b.samples << " samples";
    EXPECT_EQ(c.length(), 0.0f);
  }
  EXPECT_EQ(log.count("the clip is silent"), 3);
}

TEST(AudioClipTest, DamagedWavGivesAClearError) {
  auto good = makeWav(22050, 1, std::vector<int16_t>(100, 1000));
  std::vector<std::vector<uint8_t>> damaged = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'},
      std::vector<uint8_t>(good.begin(), good.begin() + 20),  // cut inside the header
  };
  auto wrongFormat = good;
  // Byte 20 is the low byte of the encoding tag: 12 bytes of RIFF header and 8 of chunk header
  // come before it. The rest of the file stays well formed, so only the encoding can be refused.
  wrongFormat[20] = 0x55;  // an unknown encoding tag
  damaged.push_back(wrongFormat);
  for (size_t i = 0; i < damaged.size(); ++i) {
    auto r = AudioClip::loadWav(damaged[i], "broken.wav");
    EXPECT_FALSE(r.clip) << "case " << i;
    // The error must carry the name passed in, so that someone loading many files can tell which
    // one failed.
    EXPECT_NE(r.error.find("broken.wav"), std::string::npos) << "case " << i << ": " << r.error;
  }
}

// ---- SDL backend

class ScopedAudioDriver {
 public:
  // Sets SDL's driver choice for the lifetime of the object. SDL reads the variable when its audio
  // starts, so this must be constructed before the backend. The old value is copied first, because
  // setenv may invalidate the pointer from getenv.
  explicit ScopedAudioDriver(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    // An empty saved_ stands for "was not set", so the variable is removed rather than set to an
    // empty string.
    if (saved_.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

TEST(AudioSdlTest, OpensTheDummyDriverWithoutASoundCard) {
  ScopedAudioDriver dummy("dummy");
  LogCapture log;
  auto sdl = std::make_unique<SdlAudioBackend>(22050);
  // Skips rather than fails where SDL lacks this driver, and gives the last logged line as the
  // reason.
  if (!sdl->isOpen())
    GTEST_SKIP() << "SDL's dummy audio driver is not available here: "
                 << (log.lines().empty() ? std::string("no message") : log.lines().back().text);
  EXPECT_FALSE(log.contains("without sound"));
  EXPECT_EQ(sdl->outputSampleRate(), 22050);

  // The whole service runs on it: voices go to the device and leave when they end.
  Engine engine;
  auto& audio = engine.service<AudioSystem>();
  // Kept because ownership moves to the service two lines below; it stays valid while the service
  // holds this backend.
  SdlAudioBackend* raw = sdl.get();
  raw->setPaused(true);  // so only the frames below move the voice on
  audio.setBackend(std::move(sdl));
  EXPECT_EQ(audio.nullBackend(), nullptr);
  auto& src = engine.createObject("Gun").addComponent<AudioSource>();
  src.playOnAwake = false;
  src.clip = AudioClip::tone("Shoot", 300, 0.1f);
  src.play();
  EXPECT_EQ(raw->activeVoiceCount(), 1u);
  engine.runFor(0.2);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(raw->activeVoiceCount(), 0u);
}

TEST(AudioSdlTest, MissingDeviceFailsSoftlyWithOneWarning) {
  ScopedAudioDriver none("no-such-driver");
  LogCapture log;
  SdlAudioBackend backend;
  EXPECT_FALSE(backend.isOpen());
  EXPECT_EQ(log.count("without sound"), 1);
  backend.startVoice({1, AudioClip::tone("t", 440, 0.1f), 1, 1, false, 0}, nullptr);
  std::vector<float> out(64);
  backend.mix(out);  // still mixes; there is just nowhere to send it
  // Adds up absolute values, as a tone's positive and negative halves would otherwise cancel and
  // look like silence.
  EXPECT_NE(std::accumulate(out.begin(), out.end(), 0.0f, [](float a, float b) { return a + std::abs(b); }), 0);
}

// Through SDL's own device path: the disk driver records what the device is given (our 32-bit
// float stereo, interleaved), so what a player would hear can be measured. A sound ahead and to
// the right at 45 degrees plays at full level on the right and at 1 - sin 45 on the left.
TEST(AudioSdlTest, TheDeviceHearsASoundToTheRightLouderOnTheRight) {
  testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "device.raw";
  ScopedAudioDriver disk("disk");
  // Tells the disk driver where to write, so it must be set before the backend opens the device.
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  // Carries the reason for skipping out of the block, because GTEST_SKIP returns from the test at
  // once and would jump over the unsetenv below.
  std::string skipped;
  {
    LogCapture log;
    auto sdl = std::make_unique<SdlAudioBackend>(22050);
    if (!sdl->isOpen()) {
      skipped = log.lines().empty() ? std::string("no message") : log.lines().back().text;
    } else {
      Engine engine;
      auto& audio = engine.service<AudioSystem>();
      audio.setBackend(std::move(sdl));
      engine.createObject("Listener").addComponent<AudioListener>();
      GameObject& animal = engine.createObject("Bear");
      // Equal offsets to the right and ahead give the 45 degrees. The distance is about 14.1,
      // inside the minDistance of 50 set below.
      animal.transform().setPosition({10, 0, 10});
      auto& src = animal.addComponent<AudioSource>();
      src.playOnAwake = false;
      src.spatial = true;
      src.loop = true;
      src.minDistance = 50;  // near enough for full gain: only the side differs
      src.clip = AudioClip::tone("gallop", 220, 0.5f, 0.5f);
      engine.step();
      src.play();
      // A fifth of a second of device time, written by SDL's audio thread.
      const uintmax_t enough = 22050 / 5 * 2 * sizeof(float);
      auto written = [&] {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(file, ec);
        return ec ? 0 : size;  // not there yet reads as nothing written
      };
      // The limit of 400 rounds of at least 5 ms, about two seconds, keeps a device that never
      // writes from hanging the test.
      for (int i = 0; i < 400 && written() < enough; ++i) {
        engine.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Closing the device ends its file.
      audio.setBackend(std::make_unique<NullAudioBackend>());
    }
  }
  unsetenv("SDL_DISKAUDIOFILE");
  if (!skipped.empty()) GTEST_SKIP() << "SDL's disk audio driver is not available here: " << skipped;
  const std::string bytes = testing::readFile(file);
  // The division drops an incomplete float at the end of the file, and the loop below likewise
  // ignores a sample without its partner.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  double left = 0, right = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    left += double(samples[i]) * samples[i];
    right += double(samples[i + 1]) * samples[i + 1];
  }
  // Without this check a silent recording would divide by zero below, and ASSERT stops the test
  // before that.
  ASSERT_GT(right, 1.0) << "the device played the sound (" << samples.size() / 2 << " frames recorded)";
  // The root of the energy ratio is the amplitude ratio, expected at 1 - 0.707 = 0.293. Silence
  // recorded before the sound starts adds nothing to either sum, so it doesn't shift the result.
  EXPECT_NEAR(std::sqrt(left / right), 1 - std::sqrt(0.5), 0.02);
}

// Calls mix() by hand on a paused backend, so each test decides exactly how many frames a voice
// moves on. Clips are made at the backend's own 8000 Hz, so at pitch 1 one output frame uses one
// clip frame.
class AudioSdlMixTest : public ::testing::Test {
 protected:
  AudioSdlMixTest() : dummy("dummy"), backend(8000) { backend.setPaused(true); }
  // Sample i has the value i / n, so an output value shows which clip position was read: with n =
  // 100, 0.06 means sample 6.
  std::shared_ptr<AudioClip> ramp(int n) {
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / n;
    return std::make_shared<AudioClip>("ramp", 8000, s);
  }
  // Declared before backend so that the driver is chosen before the device opens, and restored
  // only after it has closed.
  ScopedAudioDriver dummy;
  SdlAudioBackend backend;
};

TEST_F(AudioSdlMixTest, VolumeAndListenerVolumeScaleTheMix) {
  backend.startVoice({1, ramp(100), 0.5f, 1, false, 0}, nullptr);
  backend.setListenerVolume(0.5f);
  std::vector<float> out(20);  // 10 stereo frames
  backend.mix(out);
  for (int i = 0; i < 10; ++i) {
    // Voice volume and listener volume multiply, 0.5 * 0.5 = 0.25, so frame 4 should be 0.25 *
    // 0.04 = 0.01.
    EXPECT_NEAR(out[2 * static_cast<size_t>(i)], 0.25f * i / 100.0f, 1e-5f) << i;  // a centred voice:
    EXPECT_EQ(out[2 * static_cast<size_t>(i) + 1], out[2 * static_cast<size_t>(i)]) << i;  // both sides alike
  }
}

TEST_F(AudioSdlMixTest, PitchStepsThroughTheClipFaster) {
  backend.startVoice({1, ramp(100), 1, 2, false, 0}, nullptr);
  std::vector<float> out(20);
  backend.mix(out);
  // At pitch 2 each output frame moves two samples on: frame 3 reads sample 6, which is 0.06.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * static_cast<size_t>(i)], 2.0f * i / 100.0f, 1e-5f) << i;
  std::vector<float> rest(120);
  backend.mix(rest);  // 20 + 120 > 100 samples: the voice ends inside this buffer
  // The first call used 20 samples, so the other 80 fill 40 of these 60 frames and the rest must
  // be written as silence.
  EXPECT_EQ(rest.back(), 0);
  EXPECT_EQ(backend.activeVoiceCount(), 0u);
}

TEST_F(AudioSdlMixTest, VoicesSumAndClipAndLoopingVoicesWrap) {
  std::vector<float> ones(8, 0.8f);
  auto loud = std::make_shared<AudioClip>("loud", 8000, ones);
  backend.startVoice({1, loud, 1, 1, true, 0}, nullptr);
  backend.startVoice({2, loud, 1, 1, true, 0}, nullptr);
  // 64 floats are 32 stereo frames, four passes over the 8-frame clip.
  std::vector<float> out(64);
  backend.mix(out);
  for (float s : out) EXPECT_EQ(s, 1.0f);  // 1.6 clipped, and still there after 4 wraps
  EXPECT_EQ(backend.activeVoiceCount(), 2u);
  backend.stopVoice(1);
  backend.updateVoice(2, 0.5f, 1, false);
  backend.mix(out);
  // Only voice 2 is left, at its new volume: 0.8 * 0.5 = 0.4. Stopping voice 1 must take effect in
  // the very next mix.
  EXPECT_NEAR(out[0], 0.4f, 1e-6f);
}

TEST_F(AudioSdlMixTest, PanAndDistanceGainShapeEachSide) {
  std::vector<float> half(4, 0.5f);
  auto flat = std::make_shared<AudioClip>("flat", 8000, half);
  backend.startVoice({1, flat, 1, 1, true, 0, -1, 1}, nullptr);  // hard left
  std::vector<float> out(8);
  backend.mix(out);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_EQ(out[1], 0.0f);
  // Changes a voice that is already playing. Pan lowers only the side turned away from, by 1 -
  // |pan|, and gain applies to both: left 0.5 * 0.5 * 0.5 = 0.125, right 0.5 * 0.5 = 0.25.
  backend.setVoiceSpatial(1, 0.5f, 0.5f);  // half right, half as loud
  backend.mix(out);
  EXPECT_NEAR(out[0], 0.5f * 0.5f * 0.5f, 1e-6f);
  EXPECT_NEAR(out[1], 0.5f * 0.5f, 1e-6f);
}

TEST_F(AudioSdlMixTest, StereoVoiceKeepsItsSidesAndIsBalancedByPan) {
  // Left plays 0.6, right -0.2 on every frame: a mono fold would put 0.2 on both sides.
  auto wide = std::make_shared<AudioClip>("wide", 8000, std::vector<float>{0.6f, -0.2f, 0.6f, -0.2f, 0.6f, -0.2f, 0.6f, -0.2f}, 2);
  ASSERT_EQ(wide->frameCount(), 4u);
  struct {
    float pan, gain, left, right;
  } cases[] = {
      {0, 1, 0.6f, -0.2f},            // centred: as recorded
      {-1, 1, 0.6f, 0.0f},            // hard left: the right side falls silent, the left is not doubled
      {0.5f, 0.5f, 0.15f, -0.1f},     // half right, half as loud: the left side at a half of a half
  };
  for (const auto& c : cases) {
    // Each case starts the voice afresh and stops it at the end; a voice left running would be
    // added into the next case's output.
    backend.startVoice({1, wide, 1, 1, true, 0, c.pan, c.gain}, nullptr);
    std::vector<float> out(8);
    backend.mix(out);
    for (size_t f = 0; f < 4; ++f) {
      EXPECT_NEAR(out[2 * f], c.left, 1e-6f) << "pan " << c.pan << " frame " << f;
      EXPECT_NEAR(out[2 * f + 1], c.right, 1e-6f) << "pan " << c.pan << " frame " << f;
    }
    backend.stopVoice(1);
  }
  // A stereo clip of 4 frames lasts 4 frames, not 8: it ends after them.
  backend.startVoice({2, wide, 1, 1, false, 0}, nullptr);
  std::vector<float> out(16);
  backend.mix(out);
  // Index 6 is the left side of the fourth and last frame, and index 8 the left side of the first
  // frame after the end.
  EXPECT_NEAR(out[6], 0.6f, 1e-6f);
  EXPECT_EQ(out[8], 0.0f);
  EXPECT_EQ(backend.activeVoiceCount(), 0u);
}

// A spatial source around a listener at the origin looking down its forward axis.
struct SpatialCase {
  const char* name;
  Vec3 offset;    // from the listener, in its frame
  int panSign;    // -1 left, 0 centre, 1 right
  float gain;     // expected distance gain with minDistance 2, maxDistance 50
};

class AudioSpatialTest : public AudioTest, public ::testing::WithParamInterface<SpatialCase> {};

TEST_P(AudioSpatialTest, PanFollowsDirectionAndGainFallsWithDistance) {
  const SpatialCase& c = GetParam();
  GameObject& ears = engine.createObject("Ears");
  ears.addComponent<AudioListener>();
  // Placed away from the origin so that the result has to come from the offset between the two
  // objects. The listener isn't rotated, so an offset in its frame can be added straight to its
  // position.
  ears.transform().setPosition({10, 1, -4});
  source.spatial = true;
  source.minDistance = 2;
  source.maxDistance = 50;
  source.loop = true;
  source.clip = shot;
  object.transform().setPosition(ears.transform().position() + c.offset);
  source.play();
  // Read without a step in between: pan and gain must be right from the moment the voice starts.
  const AudioSpatial* heard = audio.nullBackend()->spatialOf("SoundManager");
  ASSERT_NE(heard, nullptr);
  if (c.panSign == 0) EXPECT_NEAR(heard->pan, 0, 1e-5f);
  else EXPECT_GT(heard->pan * static_cast<float>(c.panSign), 0.9f);
  EXPECT_NEAR(heard->gain, c.gain, 1e-5f);
}

// Gain is minDistance / distance, with the distance held between the two limits: 1.5 m counts as 2
// and gives 1, 8 m gives 2 / 8 = 0.25, and 500 m counts as 50 and gives 0.04, not silence. Ahead
// and behind both come out centred.
INSTANTIATE_TEST_SUITE_P(
    Placements, AudioSpatialTest,
    ::testing::Values(SpatialCase{"left near", axis::right * -1.5f, -1, 1.0f},
                      SpatialCase{"right at 4 m", axis::right * 4.0f, 1, 0.5f},
                      SpatialCase{"ahead at 8 m", axis::forward * 8.0f, 0, 0.25f},
                      SpatialCase{"behind at 8 m", axis::forward * -8.0f, 0, 0.25f},
                      SpatialCase{"right at 20 m", axis::right * 20.0f, 1, 0.1f},
                      SpatialCase{"far beyond max", axis::right * 500.0f, 1, 2.0f / 50.0f}),
    [](const auto& info) { return testing::caseName(info.param.name); });

TEST_F(AudioTest, SpatialVoicesFollowTheListenerEachFrameAndPlainOnesStayCentred) {
  GameObject& ears = engine.createObject("Ears");
  ears.addComponent<AudioListener>();
  GameObject& plainObject = engine.createObject("Radio");
  auto& plain = plainObject.addComponent<AudioSource>();
  plain.playOnAwake = false;
  plain.loop = true;
  plain.clip = shot;
  // Placed as far to the right as the spatial source, so if position counted for it too, its pan
  // and gain would show it.
  plainObject.transform().setPosition(axis::right * 30.0f);
  source.spatial = true;
  source.loop = true;
  source.clip = shot;
  object.transform().setPosition(axis::right * 30.0f);
  source.play();
  plain.play();
  EXPECT_GT(audio.nullBackend()->spatialOf("SoundManager")->pan, 0.9f);
  // The listener turns round: the same source is now on its left.
  ears.transform().setEulerAngles({0, 180, 0});
  // Pan is worked out again during the step, so turning the listener has no effect on a playing
  // voice until then.
  engine.step();
  EXPECT_LT(audio.nullBackend()->spatialOf("SoundManager")->pan, -0.9f);
  const AudioSpatial* radio = audio.nullBackend()->spatialOf("Radio");
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->pan, 0.0f);
  EXPECT_EQ(radio->gain, 1.0f);
}

}  // namespace
}  // namespace hunter
