#pragma once
// The game's ten guns, from assets/guns.json: name and price for the shop, the model the shop
// and the hunter's hands show, and the values that differ in play (the scope's zoom range, the
// timing and weight of the fire and reload motions). Gun i is the gun of "Weapons" = i.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render_data.h"

namespace hunter {

// How a gun looks: every length in metres along the gun (z forward from the grip).
struct GunLook {
  enum class Stock { Sporter, Thumbhole, Skeleton, Straight };
  Stock stock = Stock::Sporter;
  Color wood{0.45f, 0.28f, 0.14f, 1};  // stock and fore-end
  Color metal{0.12f, 0.12f, 0.13f, 1};
  float barrelLength = 0.6f;
  float barrelRadius = 0.011f;
  float scopeLength = 0.32f;
  float scopeRadius = 0.02f;  // tube; the objective bell is larger by a third
  bool sling = true;
  bool magazine = false;     // a box magazine under the receiver
  bool muzzleBrake = false;  // a wider ported block at the muzzle
  bool bipod = false;        // folded legs under the fore-end
};

struct GunEntry {
  std::string name;
  int price = 0;  // coins
  GunLook look;
  // The zoom slider's range in the scope (field of view 60 - 11 v degrees at value v).
  float zoomMin = 1;
  float zoomMax = 5;
  float fireSeconds = 0.25f;    // the fire clip: recoil and recovery
  float reloadSeconds = 1.2f;   // the reload clip: bolt or lever cycled, gun lowered and raised
  float recoil = 1;             // how hard the gun kicks back, 0.5 light .. 2 heavy
};

struct GunTable {
  static constexpr int kGuns = 10;  // the mission handles gun indices 0 to 9
  // The zoom slider's top: the scope's field of view stays above 1 degree.
  static constexpr float kZoomCeiling = 5.25f;
  std::vector<GunEntry> guns;  // exactly kGuns, gun 0 free
};

// Throws DataFileError naming the file, the entry and what was expected.
GunTable loadGunTable(const std::filesystem::path& file);

// The scope's strongest and weakest magnification of a gun, as the zoom readout shows it ("12×").
std::string zoomRangeText(const GunEntry& gun);

}  // namespace hunter
