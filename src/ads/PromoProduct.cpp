/*
 * Turns an icon address into a product name, and lets that name into a file path or store link
 * only after checkedName has passed it. GetProductName checks nothing itself, so its result is raw
 * text; cacheFile and storeLink each run the check and return an empty answer when it fails.
 */
#include "ads/PromoProduct.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "services/FabloraAds.h"

namespace hunter {
namespace {

// Files the game keeps in its data folder; a product must never be able to name one of them.
constexpr std::array<std::string_view, 2> kGameFiles = {"settings.db", "analytics.db"};

// Plain ASCII ranges, so the locale has no say; path separators, spaces and accented letters all
// fail.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  // tolower needs a value in the unsigned char range; a negative char would be undefined
  // behaviour.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string PromoProduct::GetProductName(std::string_view address) {
  if (address.find('/') == std::string_view::npos || address.find('.') == std::string_view::npos)
    return std::string(address);
  // Only the last extension is cut: "a/b.c.png" gives "b.c". An address ending in "/" gives an
  // empty name, which checkedName refuses.
  const std::string_view last = address.substr(address.rfind('/') + 1);
  const std::size_t dot = last.rfind('.');
  return std::string(dot == std::string_view::npos ? last : last.substr(0, dot));
}

std::optional<std::string> PromoProduct::checkedName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), isNameCharacter)) return std::nullopt;
  const std::string lower = lowerCase(name);
  // Case-blind, since some file systems are.
  for (std::string_view own : kGameFiles)
    if (lower == own) return std::nullopt;
  return std::string(name);
}

std::optional<std::filesystem::path> PromoProduct::cacheFile(const std::filesystem::path& dataDir, std::string_view name) {
  const auto checked = checkedName(name);
  if (!checked) return std::nullopt;
  return dataDir / (*checked + std::string(kCacheSuffix));
}

std::string PromoProduct::storeLink(std::string_view name) {
  const auto checked = checkedName(name);
  return checked ? FabloraAds::storeLink(*checked) : std::string();
}

}  // namespace hunter
