/*
 * Shows the vehicle's speed each frame, rounded to a whole number; if either reference is empty,
 * the text stays as it was.
 */
#include "content/SpeedReadout.h"

#include <cmath>

namespace hunter {

void SpeedReadout::update() {
  car* c = vehicle.get();
  Text* t = label.get();
  if (c && t) t->text = std::to_string(static_cast<int>(std::lround(c->speed))) + " km/h";
}

}  // namespace hunter
