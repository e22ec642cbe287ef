#pragma once
// The server's half of a saved game (".svr"): the server writes and loads it,
// and a player's program whose server runs beside it reads it as the server
// would before it asks anyone to load the game.
//
// Layout (little-endian): "QSVR", u8 version, u32 save identifier, u32 world
// seed, u32 turn, the 40-byte configuration, the 68-byte settings, each of
// the 40 chapters' holder names (u8 length with its zero, then the text), the
// solar system, the guilds and the rest of the world as u32-length blocks
// (their layout is the server's own), the 40 scores, from version 8 a u64 of
// the chapters whose players keep a copy of the file (bit c: chapter c), from
// version 9 the u32 number of the e-mail game (0 for any other game's file),
// the end byte 0xFE and, from version 5, the CRC-32 of every byte before it.
// Versions 2 to 9 are read; files are written in version 9.
//
// Any thread; nothing is kept between calls.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/model/GWorldTypes.h"

inline constexpr std::uint32_t kServerSaveMagic = 0x52565351;  // "QSVR"
inline constexpr std::uint8_t kServerSaveVersion = 9;
inline constexpr std::uint8_t kServerSaveOldestVersion = 2;
// The first versions with the checksum, with the chapters kept, and with the
// e-mail game's number.
inline constexpr std::uint8_t kServerSaveChecksumVersion = 5;
inline constexpr std::uint8_t kServerSaveKeptVersion = 8;
inline constexpr std::uint8_t kServerSaveEmailGameVersion = 9;
// Far above any game's file: 150 asteroids and 40 chapters take well under 1 MB.
inline constexpr std::size_t kMaxServerSaveBytes = 16u << 20;

struct ServerSave {
  std::uint8_t version = kServerSaveVersion;
  std::uint32_t identifier = 0;
  std::uint32_t seed = 0;
  std::uint32_t turn = 0;
  std::array<std::uint8_t, 40> config{};
  std::array<std::uint8_t, 68> settings{};
  std::array<std::string, kMaxChapters> names;
  std::vector<std::uint8_t> solar, guilds, world;
  std::array<std::uint32_t, kMaxChapters> scores{};
  // The chapters whose players keep a copy; a file before version 8 does not
  // say, and counts every chapter kept.
  std::bitset<kMaxChapters> kept;
  // The number an e-mail game was created with, which its players' files
  // carry (Game/net/EmailGamePacket.h); 0 in a file before version 9.
  std::uint32_t emailGame = 0;
};

// The file's bytes in the newest version (`save.version` aside); false when a
// block is too long for its length field.
bool WriteServerSave(const ServerSave& save, std::vector<std::uint8_t>& bytes);

// The file from its whole `bytes`; none when it is longer than
// kMaxServerSaveBytes, cut short or longer than its layout, fails its
// checksum, or is no server file of a version read.
std::optional<ServerSave> ReadServerSave(std::span<const std::uint8_t> bytes);

// The CRC-32 (the IEEE polynomial, as zip and PNG use it) of `bytes`.
std::uint32_t ServerSaveChecksum(std::span<const std::uint8_t> bytes);
