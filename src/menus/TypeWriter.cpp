/*
 * Types text into a label as a timed sequence, and gives the variants a shared lookup, key click
 * and instant display. A variant normally fetches its text through description, tests it for null,
 * and passes it to TypeText or Skip.
 */
#include "menus/TypeWriter.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

TypeWriter::TypeWriter() { HUNTER_OPERATION(TypeWriter, PlayGame); }

// Both parameters are copies, since typing goes on long after the caller has returned.
Sequence TypeWriter::TypeText(Ref<Text> label, std::string message) {
  if (Text* t = label.get()) t->text.clear();
  if (!isWriting) co_return;
  for (size_t i = 0; i < message.size();) {
    // One character of the message at a time; one outside the basic plane counts two text units.
    const auto lead = static_cast<unsigned char>(message[i]);
    // The lead byte gives the UTF-8 length, so a character is never split: 0xC3 means 2 bytes,
    // 0xF0 means 4.
    const size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string character = message.substr(i, bytes);
    i += bytes;
    // A 4-byte character is added whole on the first pass; the second adds only a click and a
    // pause, 0.4 seconds in total at the default letterPause.
    for (int unit = 0; unit < (bytes == 4 ? 2 : 1); ++unit) {
      if (unit == 0)
        if (Text* t = label.get()) t->text += character;  // read back: text set by others stays
      if (typeSound1 && typeSound2 && SoundPlay) RandomizeSE({typeSound1, typeSound2});
      co_await waitSeconds(letterPause);
    }
  }
}

void TypeWriter::Skip(const Ref<Text>& label, const std::string& message) {
  if (Text* t = label.get()) t->text = message;
}

void TypeWriter::RandomizeSE(const std::vector<std::shared_ptr<AudioClip>>& clips) {
  AudioSource* source = efxSource.get();
  if (!source || clips.empty()) return;
  Random& random = engine().random();
  // The upper bound is exclusive, so two clips give 0 or 1.
  const int index = random.range(0, static_cast<int>(clips.size()));
  source->pitch = random.range(lowPitchRange, highPitchRange);
  // The key clicks are interface sounds, at the player's interface volume.
  source->playOneShot(clips[static_cast<size_t>(index)], options::volume(engine().store(), options::kVolumeInterface));
}

void TypeWriter::PlayGame() {
  if (GameObject* parent = gameObject().parentObject()) parent->setActive(false);
}

const std::string* TypeWriter::description(int index) const {
  if (index >= 0 && index < static_cast<int>(LevelsDescription.size())) return &LevelsDescription[static_cast<size_t>(index)];
  logWarning(std::string(typeName()) + ": no description for entry " + std::to_string(index) + " (the list holds " +
             std::to_string(LevelsDescription.size()) + ")");
  return nullptr;
}

}  // namespace hunter
