#pragma once
// Every key of the saved progress and settings, in one table. Integer keys read 0 when absent,
// string keys read "". Per-item keys are the prefix followed by the decimal index, no separator.
#include <string>
#include <string_view>

namespace hunter::keys {

inline constexpr std::string_view Coins = "Coins";
inline constexpr std::string_view LevelUnlock = "LevelUnlock";
inline constexpr std::string_view WantedLevelUnlock = "WantedLevelUnlock";
inline constexpr std::string_view WantedLevelCurrent = "WantedLevelCurrent";
inline constexpr std::string_view Weapons = "Weapons";  // equipped gun; also the prefix of "owned" flags
inline constexpr std::string_view ItemKeyPrefixDefault = "Weapon";
inline constexpr std::string_view Alerted = "Alerted";
inline constexpr std::string_view GoingToGun = "GoingToGun";
inline constexpr std::string_view GetBullets = "GetBullets";
inline constexpr std::string_view Pressed = "Pressed";
inline constexpr std::string_view Tutorial = "Tutorial";
inline constexpr std::string_view USERNAME = "USERNAME";  // string
inline constexpr std::string_view Sounds = "Sounds";
inline constexpr std::string_view Graphics = "Graphics";
inline constexpr std::string_view Settings = "Settings";
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view RandomNo = "RandomNo";
inline constexpr std::string_view BulletTexture = "BulletTexture";
inline constexpr std::string_view BulletTexture2 = "BulletTexture2";
inline constexpr std::string_view Moved = "Moved";
inline constexpr std::string_view Car = "Car";  // prefix
inline constexpr std::string_view UnLockedMPlayer = "UnLockedMPlayer";
inline constexpr std::string_view LevelNoMPlayer = "LevelNoMPlayer";
inline constexpr std::string_view Consenttttt = "Consenttttt";
inline constexpr std::string_view ConsentAd = "ConsentAd";
inline constexpr std::string_view GameId = "GameId";  // string
// Mouse look sensitivity in the open view and in the scope, in percent of the default (absent or
// 0: the default).
inline constexpr std::string_view MouseSensitivity = "MouseSensitivity";
inline constexpr std::string_view MouseSensitivityScoped = "MouseSensitivityScoped";

// "Weapons" + 3 -> "Weapons3".
inline std::string indexed(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

}  // namespace hunter::keys
