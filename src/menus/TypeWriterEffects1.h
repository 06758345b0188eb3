#pragma once
// Types the current level's objective every time its panel is shown.
#include "menus/TypeWriter.h"

namespace hunter {

class TypeWriterEffects1 : public Clonable<TypeWriterEffects1, TypeWriter> {
 public:
  void onEnable() override;
};

}  // namespace hunter
