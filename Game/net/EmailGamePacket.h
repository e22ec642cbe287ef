#pragma once
// Packet 35, 12 bytes, the u32 at offset 8: the first record of every e-mail
// input file the server writes, naming the game the file is of by the number
// drawn when the game was created. A player's machine keeps the files of
// every earlier game of a name; the number tells them from this game's. Never
// sent in a session. Plain functions: any thread.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Game/rules/GRulesPackets.h"

constexpr std::size_t kEmailGamePacketSize = 12;
// The number of no game: an input of an earlier build names none.
constexpr std::uint32_t kNoEmailGame = 0;

PacketImage<kEmailGamePacketSize> BuildEmailGamePacket(std::uint32_t game);
// The game a record names; false when it is no packet 35 of 12 bytes.
bool ParseEmailGamePacket(std::span<const std::uint8_t> image, std::uint32_t* game);
