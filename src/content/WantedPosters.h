#pragma once
// Wanted posters drawn by code: a parchment sheet with a dark border and the silhouette of the
// wanted animal, its colours picked from the animal's name so every poster differs.
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/render_data.h"

namespace hunter {

Image drawWantedPoster(const std::string& name, const std::string& appearance, int width = 192, int height = 256);
std::shared_ptr<Sprite> wantedPosterSprite(const std::string& name, const std::string& appearance);

}  // namespace hunter
