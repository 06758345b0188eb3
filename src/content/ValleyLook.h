#pragma once
// How the valley looks at the hour a level is played: the light, sky, haze and clouds of dawn, day
// and dusk, and the detail texture that roughens the ground's colours up close.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/render_data.h"

namespace hunter {

enum class TimeOfDay { Dawn, Day, Dusk };

// "dawn", "day" or "dusk"; nothing for any other name.
std::optional<TimeOfDay> timeOfDayNamed(std::string_view name);
const char* timeOfDayName(TimeOfDay time);

// The scene look for that hour.
SceneLook valleyLook(TimeOfDay time);

// A square detail picture that repeats without seams: mid-grey on average, with blotches and
// grain. The same for a seed.
Image makeGroundDetail(uint32_t seed, int size = 128);
// The detail the valley's ground uses, made once; kGroundDetailTiles repeats across the valley.
std::shared_ptr<Texture> groundDetailTexture();
inline constexpr float kGroundDetailTiles = 48;

}  // namespace hunter
