#pragma once
// Which configured address a NetworkHandler fetches: 1 the catalogue address, 2 the fallback.
namespace hunter {

struct Wendamolocal {
  static constexpr int kCatalogue = 1;
  static constexpr int kFallback = 2;
  static inline int xmltype = kCatalogue;
};

}  // namespace hunter
