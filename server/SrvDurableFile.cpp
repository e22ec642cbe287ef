#include "server/SrvDurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/process.h"

namespace {

bool g_synced = true;

// Writes all of `bytes` to `fd`, riding out short writes and interruptions.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The temporary a server writes `hostPath` to: named by the writing process,
// since servers of several players may share one folder.
std::string TemporaryOf(const std::string& hostPath) {
  return hostPath + kSrvTemporarySuffix + std::to_string(plat::GetCurrentProcessId());
}

// "name.svr.new<process>", "name.esv.new<process>", "name-3.s07.new<process>",
// "name-3.c07.new<process>": a temporary of one of the server's own files or
// of a player's turn file, with any letter case the folder gives it; the
// process that wrote it, 0 when an earlier build's name ("name.svr.new")
// gives none. Nothing for any other file.
std::optional<plat::DWORD> ServerTemporaryWriter(const std::string& name) {
  const std::size_t mark = name.rfind(kSrvTemporarySuffix);
  if (mark == std::string::npos || mark < 4) return std::nullopt;
  const std::string digits = name.substr(mark + std::strlen(kSrvTemporarySuffix));
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::string ext = name.substr(mark - 4, 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool ours = ext == ".svr" || ext == ".esv" ||
                    ((ext[1] == 's' || ext[1] == 'c') && std::isdigit(static_cast<unsigned char>(ext[2])) &&
                     std::isdigit(static_cast<unsigned char>(ext[3])));
  if (!ours) return std::nullopt;
  return digits.empty() ? 0 : static_cast<plat::DWORD>(std::stoul(digits));
}

}  // namespace

bool SrvWriteFileDurably(const std::string& hostPath, std::span<const std::uint8_t> bytes) {
  return SrvWriteFileDurablyKeeping(hostPath, "", bytes);
}

bool SrvWriteFileDurablyKeeping(const std::string& hostPath, const std::string& keptPath,
                                std::span<const std::uint8_t> bytes) {
  const std::string temporary = TemporaryOf(hostPath);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = (!g_synced || ::fsync(fd) == 0) && ok;
  ok = ::close(fd) == 0 && ok;
  // Renames take no room on the disk: once the new file is whole, a full
  // disk can no longer cost the kept one.
  bool kept = false;
  if (ok && !keptPath.empty()) {
    kept = ::rename(hostPath.c_str(), keptPath.c_str()) == 0;
    ok = kept || errno == ENOENT;
  }
  ok = ok && ::rename(temporary.c_str(), hostPath.c_str()) == 0;
  if (!ok) {
    if (kept) ::rename(keptPath.c_str(), hostPath.c_str());
    ::unlink(temporary.c_str());
    return false;
  }
  // The file is whole under its name either way: the folder's entry only
  // makes the rename last.
  SrvSyncFolder(std::filesystem::path(hostPath).parent_path().string());
  return true;
}

void SrvSyncFolder(const std::string& hostFolder) {
  if (!g_synced) return;
  const int fd = ::open(hostFolder.empty() ? "." : hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SrvSetSyncedWrites(bool on) { g_synced = on; }

std::optional<std::vector<std::uint8_t>> SrvReadWholeFile(const std::string& hostPath, std::size_t limit) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

int SrvRemoveStaleTemporaries(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  std::vector<std::filesystem::path> stale;
  const plat::DWORD self = plat::GetCurrentProcessId();
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) {
      // Another server still writing keeps its file; one that was killed does not.
      const auto writer = ServerTemporaryWriter(it->path().filename().string());
      if (writer && (*writer == 0 || (*writer != self && !plat::ProcessRuns(*writer)))) stale.push_back(it->path());
    }
  int removed = 0;
  for (const auto& path : stale) removed += std::filesystem::remove(path, ec) ? 1 : 0;
  return removed;
}
