/*
 * Turns a ServerSave into the bytes of a server file and back, and computes the CRC-32 both
 * directions use. WriteServerSave writes the fields in the layout's order with a BlockWriter and
 * ends with the checksum of everything before it. ReadServerSave first checks and strips that
 * checksum for versions that carry one. It then reads the same fields back, using the file's
 * version to decide which late fields exist and giving older files defaults. The checksum table is
 * built once on first use and is the only state kept between calls.
 */
#include "Game/save/ServerSave.h"

#include <limits>
#include <memory>

#include "Game/base/GBlockStream.h"
#include "platform/core/bytes.h"

namespace {

constexpr std::uint8_t kEndByte = 0xFE;
constexpr std::size_t kChecksumBytes = 4;
// The magic and the version byte, before the checksum can be looked for.
constexpr std::size_t kVersionAt = 4;

bool WriteBlock(BlockWriter& w, const std::vector<std::uint8_t>& block) {
  // The length goes out as a u32, so a larger block cannot be described and the whole write fails.
  if (block.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  return w.Write(static_cast<std::uint32_t>(block.size())) && w.WriteBytes(block);
}

// `limit` caps the claimed length before the resize: a damaged length cannot make the buffer
// larger than the file that holds it.
bool ReadBlock(BlockReader& r, std::vector<std::uint8_t>& block, std::size_t limit) {
  std::uint32_t n = 0;
  if (!r.Read(n) || n > limit) return false;
  block.resize(n);
  return r.ReadBytes(block);
}

}  // namespace

bool WriteServerSave(const ServerSave& save, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  BlockWriter w(&bytes);
  w.Write(kServerSaveMagic);
  w.Write(kServerSaveVersion);
  w.Write(save.identifier);
  w.Write(save.seed);
  w.Write(save.turn);
  w.WriteBytes(save.config);
  w.WriteBytes(save.settings);
  for (const std::string& name : save.names) w.Name(name.c_str());
  if (!WriteBlock(w, save.solar) || !WriteBlock(w, save.guilds) || !WriteBlock(w, save.world)) return false;
  for (std::uint32_t s : save.scores) w.Write(s);
  w.Write(static_cast<std::uint64_t>(save.kept.to_ullong()));
  w.Write(save.emailGame);
  w.Write(kEndByte);
  // The checksum covers every byte so far, from the magic through the end byte, so it has to be
  // the last write.
  w.Write(ServerSaveChecksum(bytes));
  return w.Ok();
}

std::optional<ServerSave> ReadServerSave(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxServerSaveBytes || bytes.size() <= kVersionAt) return std::nullopt;
  // A file of a version with a checksum carries it last; one that does not
  // match was damaged after it was written. Earlier versions end at their
  // end byte.
  if (bytes[kVersionAt] >= kServerSaveChecksumVersion) {
    // At least the magic, the version byte and the four checksum bytes: nine bytes.
    if (bytes.size() < kVersionAt + 1 + kChecksumBytes) return std::nullopt;
    const std::size_t body = bytes.size() - kChecksumBytes;
    std::uint32_t sum = 0;
    plat::ByteReader(bytes).ReadAt(body, sum);
    if (ServerSaveChecksum(bytes.first(body)) != sum) return std::nullopt;
    // From here on the reader sees only the body, so the end test below requires the end byte to
    // sit just before the checksum.
    bytes = bytes.first(body);
  }
  BlockReader r(bytes);
  ServerSave save;
  std::uint32_t magic = 0;
  r.Read(magic);
  r.Read(save.version);
  if (!r.Ok() || magic != kServerSaveMagic || save.version < kServerSaveOldestVersion ||
      save.version > kServerSaveVersion)
    return std::nullopt;
  r.Read(save.identifier);
  r.Read(save.seed);
  r.Read(save.turn);
  r.ReadBytes(save.config);
  r.ReadBytes(save.settings);
  for (std::string& name : save.names) {
    std::unique_ptr<char[]> text;
    if (!r.Name(text)) return std::nullopt;
    name = text ? text.get() : "";
  }
  if (!ReadBlock(r, save.solar, bytes.size()) || !ReadBlock(r, save.guilds, bytes.size()) ||
      !ReadBlock(r, save.world, bytes.size()))
    return std::nullopt;
  for (std::uint32_t& s : save.scores) r.Read(s);
  if (save.version >= kServerSaveKeptVersion) {
    std::uint64_t kept = 0;
    r.Read(kept);
    save.kept = std::bitset<kMaxChapters>(kept);
  } else {
    // Older files say nothing about copies, so every chapter counts as keeping one.
    save.kept.set();
  }
  if (save.version >= kServerSaveEmailGameVersion) r.Read(save.emailGame);
  std::uint8_t end = 0;
  // Requiring the position to equal the size rejects trailing bytes as well as a missing end byte.
  if (!r.Read(end) || end != kEndByte || r.Pos() != bytes.size()) return std::nullopt;
  return save;
}

std::uint32_t ServerSaveChecksum(std::span<const std::uint8_t> bytes) {
  // The byte table of the reflected IEEE polynomial, built on the first call; a function-local
  // static is initialised once even when several threads call.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Starting at all ones and inverting at the end gives the standard check value: the nine bytes
  // "123456789" give 0xCBF43926.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
