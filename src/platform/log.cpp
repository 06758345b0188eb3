/*
 * Hands each logged line to the live captures, which register themselves by address on
 * construction, or to stderr when there are none.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace hunter {
namespace {
// Built on first call, so a capture or log call during static initialisation finds a usable list.
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}
LogLevel g_printLevel = LogLevel::Info;
}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void setLogPrintLevel(LogLevel level) { g_printLevel = level; }
LogLevel logPrintLevel() { return g_printLevel; }

void log(LogLevel level, std::string_view text) {
  auto& list = captures();
  for (LogCapture* c : list) c->lines_.push_back({level, std::string(text)});
  if (list.empty() && level >= g_printLevel) {
    // The explicit length is needed because a string_view may lack a terminating null.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
  }
}

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& list = captures();
  // Removal is by address, so captures may end in any order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
  // Counts matching lines, not occurrences: a line holding the fragment twice adds 1.
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace hunter
