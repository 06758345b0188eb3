#include "content/DataFile.h"

#include <fstream>
#include <sstream>

namespace hunter {

nlohmann::json readDataFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataFileError(file.string() + ": cannot open the data file (missing or unreadable)");
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return nlohmann::json::parse(buffer.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw DataFileError(file.string() + ": not valid JSON: " + e.what());
  }
}

DataReader::DataReader(std::string file, std::string where, const nlohmann::json& object)
    : file_(std::move(file)), where_(std::move(where)), json_(object) {
  if (!json_.is_object()) failEntry("expected an object {...}, got " + json_.dump());
}

void DataReader::fail(std::string_view key, std::string_view expected) const {
  std::string got = json_.contains(key) ? json_.at(std::string(key)).dump() : std::string("nothing (the key is missing)");
  if (got.size() > 80) got = got.substr(0, 77) + "...";
  throw DataFileError(file_ + ": " + where_ + ": '" + std::string(key) + "' must be " + std::string(expected) +
                      ", got " + got);
}

void DataReader::failEntry(std::string_view message) const {
  throw DataFileError(file_ + ": " + where_ + ": " + std::string(message));
}

const nlohmann::json& DataReader::field(std::string_view key, std::string_view expected) const {
  auto it = json_.find(key);
  if (it == json_.end()) fail(key, expected);
  return *it;
}

bool DataReader::has(std::string_view key) const { return json_.contains(key); }

int DataReader::integer(std::string_view key, int min, int max) const {
  std::string what = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  const auto& v = field(key, what);
  if (!v.is_number_integer()) fail(key, what);
  auto n = v.get<int64_t>();
  if (n < min || n > max) fail(key, what);
  return static_cast<int>(n);
}

float DataReader::number(std::string_view key, float min, float max) const {
  std::ostringstream what;
  what << "a number from " << min << " to " << max;
  const auto& v = field(key, what.str());
  if (!v.is_number()) fail(key, what.str());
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

void DataReader::onlyKeys(std::initializer_list<std::string_view> known) const {
  for (auto it = json_.begin(); it != json_.end(); ++it) {
    bool ok = false;
    for (auto k : known) ok |= it.key() == k;
    if (!ok) {
      std::string list;
      for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      failEntry("unknown key '" + it.key() + "' (expected only: " + list + ")");
    }
  }
}

}  // namespace hunter
