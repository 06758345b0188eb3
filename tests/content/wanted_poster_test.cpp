// Wanted posters: the animal drawn from its body plan (so each species has its own shape and
// coat on paper), the same poster for the same look every time and another for another
// individual, and each poster drawn once for the process and only when it is shown. With
// HUNTER_SAVE_PICTURES set to a folder, every species' poster is written there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "content/AnimalPoser.h"
#include "content/AnimalTemplates.h"
#include "content/GameData.h"
#include "content/MissionLaunch.h"
#include "content/WantedPosters.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}
const GameData& data() { return *gameData(); }

// Pixels that differ by more than a faint grain, as a share of all.
float differing(const Image& a, const Image& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    n += d > 12;
  }
  return static_cast<float>(n) / static_cast<float>(a.pixels.size() / 4);
}

TEST(WantedPoster, IsTheSameForALookAndAnotherForAnotherIndividual) {
  AnimalLook look = animalLooks::deer();
  look.name = "Old Greyback";
  look.seed = 3;
  const Image a = drawWantedPoster(look), b = drawWantedPoster(look);
  ASSERT_EQ(a.width, kPosterWidth);
  ASSERT_EQ(a.height, kPosterHeight);
  ASSERT_EQ(a.pixels.size(), static_cast<size_t>(kPosterWidth) * kPosterHeight * 4);
  EXPECT_EQ(a.pixels, b.pixels);
  AnimalLook other = look;
  other.seed = 4;
  EXPECT_GT(differing(a, drawWantedPoster(other)), 0.01f) << "another stag, the same poster";
  // Dark ink frames the sheet; the paper inside it is light.
  auto lum = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
    return (a.pixels[i] + a.pixels[i + 1] + a.pixels[i + 2]) / 3;
  };
  EXPECT_LT(lum(1, 1), 90);
  EXPECT_GT(lum(a.width / 10 * 3, a.height / 2 + a.height / 3), 150);
}

struct SideView {
  std::vector<bool> covered;
  Vec3 meanColour{0};
  size_t count = 0;
};

SideView sideViewOf(std::string_view species) {
  const AnimalLook look = animalLooks::named(species);
  const Image img = drawAnimalSideView(makeBodyPlan(look.species, 1, look.male), 160, 110);
  SideView v;
  v.covered.resize(static_cast<size_t>(img.width) * img.height);
  for (size_t i = 0; i < v.covered.size(); ++i) {
    v.covered[i] = img.pixels[i * 4 + 3] > 127;
    if (!v.covered[i]) continue;
    v.meanColour += Vec3(img.pixels[i * 4], img.pixels[i * 4 + 1], img.pixels[i * 4 + 2]);
    ++v.count;
  }
  if (v.count) v.meanColour /= static_cast<float>(v.count);
  return v;
}

TEST(WantedPoster, EverySpeciesStandsInItsOwnShapeAndCoat) {
  std::map<std::string, SideView> views;
  for (std::string_view s : kSpecies) {
    views[std::string(s)] = sideViewOf(s);
    // Fitted to the picture: the animal fills a good part of it (a stag's antlers take room).
    EXPECT_GT(views[std::string(s)].count, 160u * 110u / 10) << s;
    if (const char* dir = std::getenv("HUNTER_SAVE_PICTURES")) {
      AnimalLook look = animalLooks::named(s);
      look.seed = 2;
      writePng(std::filesystem::path(dir) / ("poster_" + std::string(s) + ".png"), drawWantedPoster(look));
    }
  }
  for (auto a = views.begin(); a != views.end(); ++a)
    for (auto b = std::next(a); b != views.end(); ++b) {
      int either = 0, one = 0;
      for (size_t i = 0; i < a->second.covered.size(); ++i) {
        either += a->second.covered[i] || b->second.covered[i];
        one += a->second.covered[i] != b->second.covered[i];
      }
      EXPECT_GT(static_cast<float>(one) / static_cast<float>(either), 0.12f) << a->first << " and " << b->first << " look alike";
    }
  // The coats as the game draws them: the white cow pale, the dark boar and the brown bear dark,
  // the grey wolf not brown, the deer reddish brown.
  auto lum = [](const Vec3& c) { return (c.r + c.g + c.b) / 3; };
  EXPECT_GT(lum(views["cow"].meanColour), lum(views["boar"].meanColour) + 60);
  EXPECT_GT(lum(views["cow"].meanColour), lum(views["bear"].meanColour) + 60);
  EXPECT_LT(views["wolf"].meanColour.r - views["wolf"].meanColour.b, views["deer"].meanColour.r - views["deer"].meanColour.b);
  EXPECT_GT(views["deer"].meanColour.r, views["deer"].meanColour.b + 30);
}

// Starts wanted target `target` through the one launch path and runs its first frame.
gameHandler& wantedMission(Engine& engine, int target) {
  GameManager::resetForNewProcess();
  MissionRequest req;
  req.level = 0;
  req.wanted = target;
  launchMission(engine, gameData(), req);
  engine.step();
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  if (!gh) throw std::runtime_error("no mission was built");
  return *gh;
}

TEST(WantedPoster, EachIsDrawnOnceForTheProcessAndOnlyWhenShown) {
  std::vector<std::shared_ptr<Sprite>> first;
  {
    Engine engine;
    gameHandler& gh = wantedMission(engine, 2);
    first = gh.WantedImagesMenu;
    ASSERT_EQ(first.size(), data().content.wanted.size());
    for (const auto& sprite : first) ASSERT_NE(sprite, nullptr);
    // Built without a window, nothing has shown the briefing's poster: it has not been drawn.
    EXPECT_TRUE(first[2]->texture()->pending());
    // The briefing shows target 2's poster; the hunt is after the animal on it.
    EXPECT_EQ(gh.WantedImageSprite->sprite, first[2]);
    const AnimalLook look = wantedLook(data().content.wanted[2]);
    int found = 0;
    for (GameObject* o : engine.allObjects())
      if (o && o->name() == look.name)
        if (const AnimalPoser* poser = o->getComponent<AnimalPoser>()) {
          EXPECT_EQ(poser->plan->species, look.species);
          EXPECT_EQ(poser->plan->seed, look.seed);
          ++found;
        }
    EXPECT_EQ(found, 1);
  }
  // Shown once: drawn then, as the poster of its look.
  const Image& shown = first[2]->texture()->image();
  EXPECT_FALSE(first[2]->texture()->pending());
  EXPECT_EQ(shown.pixels, drawWantedPoster(wantedLook(data().content.wanted[2])).pixels);
  const uint8_t* pixels = shown.pixels.data();

  // A second mission build takes the same posters, the one drawn as it was.
  Engine engine;
  gameHandler& gh = wantedMission(engine, 5);
  ASSERT_EQ(gh.WantedImagesMenu.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(gh.WantedImagesMenu[i], first[i]) << i;
  EXPECT_EQ(gh.WantedImagesMenu[2]->texture()->image().pixels.data(), pixels);
  EXPECT_TRUE(gh.WantedImagesMenu[5]->texture()->pending());
}

}  // namespace
}  // namespace hunter
