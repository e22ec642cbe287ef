// A module's file is read only as far as its resources are used: the art
// modules are hundreds of megabytes, and the program loads them more than once
// as it starts.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/resource/module.h"
#include "tests/platform/resource/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

long MinorFaultsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

TEST(ModuleFile, ALargeModuleIsNotReadWholeToBeLoaded) {
  quentest::TempDir dir;
  const std::filesystem::path path = dir.path() / "large.dll";
  std::filesystem::copy_file(restest::FixturePath(), path);
  constexpr std::size_t kPadding = std::size_t{64} << 20;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const std::vector<char> block(std::size_t{1} << 20, '\x5A');
    for (std::size_t written = 0; written < kPadding; written += block.size()) out.write(block.data(), block.size());
    ASSERT_TRUE(out.good());
  }

  const long before = MinorFaultsOfThisThread();
  plat::HMODULE m = plat::LoadLibrary(path.c_str());
  ASSERT_NE(m, nullptr) << plat::LastModuleError();
  const auto help = plat::ResourceBytes(m, 7, "HELP");
  ASSERT_FALSE(help.empty());
  const std::vector<std::uint8_t> read(help.begin(), help.end());
  const long faults = MinorFaultsOfThisThread() - before;
  EXPECT_TRUE(plat::FreeLibrary(m));

  // Reading the file whole touches every one of its pages at least once.
  const long filePages = static_cast<long>(kPadding / 4096);
  EXPECT_LT(faults, filePages / 16) << "loading the module touched " << faults << " pages of its " << filePages;
}

}  // namespace
