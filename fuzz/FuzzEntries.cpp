#include "FuzzEntries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/PlayRunner.h"
#include "content/ContentData.h"
#include "content/DataFile.h"
#include "content/GameData.h"
#include "content/LevelData.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter::fuzz {
namespace {

// The bytes as a regular file that lives in memory, so the loaders read them through their
// own file path (size limit, regular-file check) without touching the disk.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("hunter-fuzz", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() { ::close(fd_); }
  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

void quiet() {
  static const bool once = [] {
    setLogPrintLevel(LogLevel::Error);
    return true;
  }();
  (void)once;
}

template <class Load>
void loadOrRefuse(std::string_view bytes, Load load) {
  quiet();
  MemoryFile file(bytes);
  try {
    load(file.path());
  } catch (const DataFileError& e) {
    // A refusal is one short message; anything longer is a fault of its own.
    if (std::string_view(e.what()).size() > 4096) std::abort();
  }
}

}  // namespace

void levelData(std::string_view bytes) {
  loadOrRefuse(bytes, [](const std::filesystem::path& p) { loadLevelTable(p); });
}

void contentData(std::string_view bytes) {
  loadOrRefuse(bytes, [](const std::filesystem::path& p) { loadGameContent(p); });
}

void inputScript(std::string_view bytes) {
  quiet();
  const auto parsed = InputScript::parse(bytes);
  // Whatever parsed must be safe to play into an input system.
  Engine engine;
  Input& input = engine.service<Input>();
  parsed.script.attach(input);
  const int64_t last = parsed.script.lastFrame();
  engine.runFrames(static_cast<int>(std::min<int64_t>(last + 2, 200)));
}

void mission(std::string_view bytes) {
  quiet();
  static const std::shared_ptr<const GameData> data = loadGameData(HUNTER_SOURCE_ASSETS);
  if (bytes.empty()) return;
  const unsigned char pick = static_cast<unsigned char>(bytes[0]);
  GameManager::resetForNewProcess();
  RunRequest req;
  req.level = pick % 31;  // 0 is wanted mode
  req.wanted = pick / 31;  // 0 to 8, all real targets
  // Malformed lines would only stop the run before it starts; the well-formed ones are played.
  std::string_view rest = bytes.substr(1);
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (InputScript::parse(line).ok()) req.scriptText.append(line).append("\n");
  }
  if (req.scriptText.empty()) req.scriptText = "\n";
  // Long enough to start the hunt, shoot and see a bullet camera; short enough to fuzz.
  req.maxFrames = 1500;
  Engine engine;
  runMission(engine, data, req);
}

}  // namespace hunter::fuzz
