#include "props/textLoader.h"

#include "platform/engine.h"

namespace hunter {

void textLoader::onFirstRun() {
  Text* label = LoadingText.get();
  if (!label) return;
  // An empty list has nothing to pick: the label keeps what it shows.
  if (textLr.empty()) {
    logWarning("textLoader on '" + gameObject().name() + "': no texts to pick from");
    return;
  }
  const int pick = engine().random().range(0, static_cast<int>(textLr.size()));
  label->text = textLr[static_cast<size_t>(pick)];
}

}  // namespace hunter
