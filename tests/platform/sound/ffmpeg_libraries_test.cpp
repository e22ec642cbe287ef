#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/audio.h"
#include "platform/sound/trackdecoder.h"
#include "tests/support/temp_dir.h"

namespace {

bool Mapped(std::string_view library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(library) != std::string::npos) return true;
  return false;
}

// A program that links the sound role loads none of FFmpeg's libraries until
// a track needs them: they bring a hundred more, which every test program and
// every start of the client paid for.
TEST(FFmpegLibrariesTest, OpenWhenTheFirstTrackNeedsThem) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
    GTEST_SKIP() << "needs a process of its own, as ctest runs it: an earlier test may have opened FFmpeg";
  quentest::TempDir dir;
  const auto wav = dir.path() / "half.wav";
  const std::string make = "sox -n -r 22050 -c 1 '" + wav.string() + "' synth 0.5 sine 441 vol 0.5 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "sox is needed: scripts/setup installs it";

  EXPECT_FALSE(Mapped("/libavformat.so.")) << "loaded at the program's start";
  auto decoder = plat::TrackDecoder::Open(wav);
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(Mapped("/libavformat.so."));

  std::vector<std::int16_t> block(4096 * plat::kAudioChannels);
  std::size_t frames = 0;
  for (std::size_t got = 1; got != 0 && frames < 10u * plat::kAudioRate; frames += got)
    got = decoder->Read(block.data(), 4096);
  EXPECT_NEAR(static_cast<double>(frames) / plat::kAudioRate, 0.5, 0.02);
}

}  // namespace
