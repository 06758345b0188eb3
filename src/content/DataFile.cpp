/*
 * Loads JSON files and hands out their fields with type and range checks. readDataFile limits the
 * size, then the nesting depth, and only then parses. A DataReader wraps one object; its typed
 * getters fetch through field, which refuses a missing key, and then check the value. Failed
 * checks throw a DataFileError with the file's name and, inside a reader, the entry's path. Values
 * from the file are cut short before they go into a message.
 */
#include "content/DataFile.h"

#include <optional>
#include <sstream>

#include "platform/app_services.h"

namespace hunter {

namespace {

// Far above what the game's files hold (tens of kilobytes, a few levels deep), far below what
// could exhaust memory or the stack.
constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;
constexpr int kMaxDepth = 64;
// A message quotes at most this much of a value.
constexpr std::size_t kMaxQuote = 80;

// The nesting depth the parser would reach, found by a scan that never recurses.
bool tooDeep(std::string_view text, std::size_t& at) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets after it are still text.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // 64 open brackets pass; the 65th stops the scan, and `at` is its byte offset.
      if (++depth > kMaxDepth) {
        at = i;
        return true;
      }
    } else if (c == ']' || c == '}') {
      // Bracket kinds are not matched and the depth may go below zero: the parser stops at the
      // first wrong bracket, so the count after it does not matter.
      --depth;
    }
  }
  return false;
}

// The result is at most 80 bytes: 77 of the text and the three dots.
std::string shortened(std::string text) {
  if (text.size() > kMaxQuote) text = text.substr(0, kMaxQuote - 3) + "...";
  return text;
}

}  // namespace

std::string previewOf(const nlohmann::json& value) {
  // Lists and objects are described, never printed: printing a huge or deep one is what a
  // message must not cost.
  if (value.is_array()) return "a list of " + std::to_string(value.size()) + " entries";
  if (value.is_object()) return "an object with " + std::to_string(value.size()) + " keys";
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Cut before dumping, so a huge string is not escaped in full. The cut can split a UTF-8
    // character; the replace handler substitutes it where the default would throw.
    return nlohmann::json(text.substr(0, kMaxQuote)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           (text.size() > kMaxQuote ? "..." : "");
  }
  return shortened(value.dump());
}

nlohmann::json readDataFile(const std::filesystem::path& file) {
  std::string error;
  const std::optional<std::string> text = AppServices::readRegularFile(file, kMaxFileBytes, error);
  if (!text) throw DataFileError(file.string() + ": cannot read the data file (" + error + ")");
  std::size_t at = 0;
  // Comes before the parse, so a file nested too deeply never becomes a json value.
  if (tooDeep(*text, at)) {
    throw DataFileError(file.string() + ": lists and objects are nested more than " + std::to_string(kMaxDepth) +
                        " deep (at byte " + std::to_string(at) + ")");
  }
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors and numbers too large to hold (1e400, a 400-digit integer) alike.
    std::string what = e.what();
    if (what.size() > 300) what = what.substr(0, 297) + "...";
    throw DataFileError(file.string() + ": not valid JSON: " + what);
  }
}

DataReader::DataReader(std::string file, std::string where, const nlohmann::json& object)
    : file_(std::move(file)), where_(std::move(where)), json_(object) {
  // The getters rely on this: they look keys up without asking again whether the value is an
  // object.
  if (!json_.is_object()) failEntry("expected an object {...}, got " + previewOf(json_));
}

// Looks the key up again to quote what was found, as in "levels[2]: 'stand' must be a whole number
// from 0 to 3, got 7".
void DataReader::fail(std::string_view key, std::string_view expected) const {
  const auto it = json_.find(key);
  const std::string got = it != json_.end() ? previewOf(*it) : std::string("nothing (the key is missing)");
  throw DataFileError(file_ + ": " + where_ + ": '" + std::string(key) + "' must be " + std::string(expected) +
                      ", got " + got);
}

void DataReader::failEntry(std::string_view message) const {
  throw DataFileError(file_ + ": " + where_ + ": " + std::string(message));
}

// fail throws, so the end iterator is not dereferenced.
const nlohmann::json& DataReader::field(std::string_view key, std::string_view expected) const {
  auto it = json_.find(key);
  if (it == json_.end()) fail(key, expected);
  return *it;
}

// A key holding null counts as present, so an optional "escape": null goes on to object() and
// fails there.
bool DataReader::has(std::string_view key) const { return json_.contains(key); }

int DataReader::integer(std::string_view key, int min, int max) const {
  std::string what = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  const auto& v = field(key, what);
  // Tests how the number was written: 7 passes, 7.0 is a floating-point value and is refused.
  if (!v.is_number_integer()) fail(key, what);
  // Above INT64_MAX a value is held unsigned and would read back negative.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max)) fail(key, what);
  // Compared as 64 bits, so a large value is refused before the cast to int could change it.
  auto n = v.get<int64_t>();
  if (n < min || n > max) fail(key, what);
  return static_cast<int>(n);
}

float DataReader::number(std::string_view key, float min, float max) const {
  std::ostringstream what;
  what << "a number from " << min << " to " << max;
  const auto& v = field(key, what.str());
  if (!v.is_number()) fail(key, what.str());
  // The range is checked in double: 180.0000001 is refused for a maximum of 180, though as a float
  // it would round to 180. Whole numbers are accepted too.
  double d = v.get<double>();
  if (d < min || d > max) fail(key, what.str());
  return static_cast<float>(d);
}

std::string DataReader::text(std::string_view key, bool allowEmpty) const {
  const char* what = allowEmpty ? "a text" : "a non-empty text";
  const auto& v = field(key, what);
  if (!v.is_string()) fail(key, what);
  std::string s = v.get<std::string>();
  if (!allowEmpty && s.empty()) fail(key, what);
  return s;
}

bool DataReader::boolean(std::string_view key) const {
  const auto& v = field(key, "true or false");
  if (!v.is_boolean()) fail(key, "true or false");
  return v.get<bool>();
}

// An empty list passes; callers that need entries check the size themselves.
const nlohmann::json& DataReader::array(std::string_view key) const {
  const auto& v = field(key, "a list [...]");
  if (!v.is_array()) fail(key, "a list [...]");
  return v;
}

const nlohmann::json& DataReader::object(std::string_view key) const {
  const auto& v = field(key, "an object {...}");
  if (!v.is_object()) fail(key, "an object {...}");
  return v;
}

// Catches misspelt optional keys, which the getters would not notice: "vehicels" would otherwise
// read as a level without vehicles.
void DataReader::onlyKeys(std::initializer_list<std::string_view> known) const {
  for (auto it = json_.begin(); it != json_.end(); ++it) {
    bool ok = false;
    for (auto k : known) ok |= it.key() == k;
    if (!ok) {
      std::string list;
      for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      // The key comes from the file and can be of any length, so it is shortened too.
      failEntry("unknown key '" + shortened(it.key()) + "' (expected only: " + list + ")");
    }
  }
}

}  // namespace hunter
