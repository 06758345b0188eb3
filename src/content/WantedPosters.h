#pragma once
// Wanted posters drawn by code: a parchment sheet with a dark frame, WANTED across the top, the
// wanted animal seen from its side as its body plan makes it (its own mesh, coat colours and
// markings, lit from ahead and above and printed a little into the paper) and REWARD at the foot.
// A poster is drawn the first time its pixels are needed and kept for the process, so every
// mission's briefing shares it and a run that never shows one never draws it.
#include <memory>

#include "content/AnimalTemplates.h"
#include "content/BodyPlan.h"
#include "platform/image.h"
#include "platform/render_data.h"

namespace hunter {

inline constexpr int kPosterWidth = 192, kPosterHeight = 256;

// The animal of `plan` standing, seen from its right side (nose to the right), fitted into
// width x height: RGBA with the alpha the share of each pixel the animal covers.
Image drawAnimalSideView(const BodyPlan& plan, int width, int height);

Image drawWantedPoster(const AnimalLook& look, int width = kPosterWidth, int height = kPosterHeight);

// The poster of `look` as a sprite, one per look (name, species, individual, sex) for the process.
std::shared_ptr<Sprite> wantedPosterSprite(const AnimalLook& look);

}  // namespace hunter
