#pragma once
// What the three typewriters share: the fields, the typing run that types a message into a label
// one text unit at a time with a randomly pitched key click, Skip, and the click itself. Each
// variant decides when it types and what.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class TypeWriter : public Behaviour {
 public:
  Ref<Text> LevelObjectiveText;
  std::vector<std::string> LevelsDescription;  // by mission number
  Ref<AudioSource> efxSource;
  std::shared_ptr<AudioClip> typeSound1;
  std::shared_ptr<AudioClip> typeSound2;
  bool SoundPlay = true;
  bool isWriting = true;
  float letterPause = 0.2f;
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;

  TypeWriter();
  // Clears the label, then (while isWriting) appends the message unit by unit, a click and a
  // pause of letterPause scaled seconds after each.
  Sequence TypeText(Ref<Text> label, std::string message);
  void Skip(const Ref<Text>& label, const std::string& message);
  void RandomizeSE(const std::vector<std::shared_ptr<AudioClip>>& clips);
  // Closes the panel that holds the text (the parent of this object).
  void PlayGame();

 protected:
  // LevelsDescription[index], or null (logged) when the list has no such entry.
  const std::string* description(int index) const;
};

}  // namespace hunter
