// Replays every input the fuzzers have kept (their seeds and the crashers they found).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/targets.h"

namespace numquill {
namespace {

// Reads each file whole and in binary mode, so the target gets the exact bytes, and an empty file
// becomes a call with size 0. A missing folder makes directory_iterator throw, which gtest reports
// as a failure.
void Replay(const char* folder, void (*target)(const std::uint8_t*, std::size_t)) {
  const auto dir = std::filesystem::path(NUMQUILL_FUZZ_REGRESSIONS) / folder;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().string());
    target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++files;
  }
  // Without this, a folder with no entries would pass with nothing replayed.
  EXPECT_GT(files, 0);
}

TEST(FuzzRegressions, SdkReader) {
  Replay("sdk", fuzz::SdkReader);
}
TEST(FuzzRegressions, TextReader) {
  Replay("text", fuzz::TextReader);
}
TEST(FuzzRegressions, CliRunner) {
  Replay("cli", fuzz::CliRunner);
}

}  // namespace
}  // namespace numquill
