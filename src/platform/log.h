#pragma once
// The platform log: plain text lines with a level. Game code writes diagnostic lines here
// ("Finished", "So Close" ...); they carry no behaviour. Tests capture the lines with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hunter {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

void log(LogLevel level, std::string_view text);
inline void logDebug(std::string_view text) { log(LogLevel::Debug, text); }
inline void logInfo(std::string_view text) { log(LogLevel::Info, text); }
inline void logWarning(std::string_view text) { log(LogLevel::Warning, text); }
inline void logError(std::string_view text) { log(LogLevel::Error, text); }

// Lines below this level are not printed to stderr (they still reach captures).
void setLogPrintLevel(LogLevel level);
LogLevel logPrintLevel();

// Collects every line logged while it is alive (nested captures all receive the lines).
// While any capture is alive, lines are not printed, so test output stays readable.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  int count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  friend void log(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace hunter
