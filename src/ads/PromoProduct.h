#pragma once
// Names of promoted products, taken from icon addresses that come over the network. The product
// name of "https://host/icons/com.maker.game.png" is "com.maker.game"; it names the icon's cache
// file and the store link, and so is checked before either is made from it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hunter {

struct PromoProduct {
  static constexpr std::size_t kMaxNameLength = 100;
  static constexpr std::string_view kCacheSuffix = ".png";

  // If the address holds both "/" and ".": the text after the last "/", cut before its last "."
  // (taken whole when it has no "."). Otherwise the address itself.
  static std::string GetProductName(std::string_view address);

  // The name itself if it is a store identifier that can safely name a file: letters, digits,
  // "." and "_" only, not empty, not starting with ".", at most kMaxNameLength characters, and
  // not one of the game's own file names. Otherwise nothing.
  static std::optional<std::string> checkedName(std::string_view name);

  // <dataDir>/<name>.png for a checked name; nothing for any other name.
  static std::optional<std::filesystem::path> cacheFile(const std::filesystem::path& dataDir, std::string_view name);
  // "market://details?id=<name>" for a checked name; empty for any other name.
  static std::string storeLink(std::string_view name);
};

}  // namespace hunter
