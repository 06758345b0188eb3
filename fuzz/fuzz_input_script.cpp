// libFuzzer target: see FuzzEntries.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzEntries.h"

// Passes libFuzzer's bytes uncopied to the script parse-and-play check; returning 0 leaves inputs
// eligible for the corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hunter::fuzz::inputScript(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
