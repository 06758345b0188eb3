#pragma once
// Reading the game's data files under assets/. A malformed file stops start-up with one clear
// message naming the file, the entry and what was expected; callers turn DataFileError into
// exit code 2 at the top of the program.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hunter {

class DataFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a JSON data file; throws DataFileError naming the file when it is missing, unreadable
// or not JSON (with the line and column of the syntax error).
nlohmann::json readDataFile(const std::filesystem::path& file);

// A value as a message quotes it: scalars in JSON (long ones cut short), lists and objects by size.
std::string previewOf(const nlohmann::json& value);

// Typed field access with messages of the form
//   "<file>: <where>: '<key>' must be <what>, got <value>".
class DataReader {
 public:
  DataReader(std::string file, std::string where, const nlohmann::json& object);

  int integer(std::string_view key, int min = INT32_MIN, int max = INT32_MAX) const;
  float number(std::string_view key, float min = -1e30f, float max = 1e30f) const;
  std::string text(std::string_view key, bool allowEmpty = false) const;
  bool boolean(std::string_view key) const;
  const nlohmann::json& array(std::string_view key) const;
  const nlohmann::json& object(std::string_view key) const;
  bool has(std::string_view key) const;
  // Fails when the object has a key not in `known` (a typo in a data file should not be
  // silently ignored).
  void onlyKeys(std::initializer_list<std::string_view> known) const;
  [[noreturn]] void fail(std::string_view key, std::string_view expected) const;
  [[noreturn]] void failEntry(std::string_view message) const;
  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }

 private:
  const nlohmann::json& field(std::string_view key, std::string_view expected) const;
  std::string file_;
  std::string where_;
  const nlohmann::json& json_;
};

}  // namespace hunter
