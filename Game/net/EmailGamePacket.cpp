/*
 * Builds the 12-byte game-number record with the number at offset 8, and parses one back only when
 * it is exactly 12 bytes and typed PKT_EMAIL_GAME.
 */
#include "Game/net/EmailGamePacket.h"

#include "Game/base/Packets.h"
#include "platform/core/bytes.h"

PacketImage<kEmailGamePacketSize> BuildEmailGamePacket(std::uint32_t game) {
  PacketImage<kEmailGamePacketSize> p(PKT_EMAIL_GAME);
  p.SetU32(8, game);
  return p;
}

bool ParseEmailGamePacket(std::span<const std::uint8_t> image, std::uint32_t* game) {
  plat::ByteReader r(image);
  std::uint16_t type = 0;
  if (image.size() != kEmailGamePacketSize || !r.ReadAt(0, type) || type != PKT_EMAIL_GAME) return false;
  r.ReadAt(8, *game);
  return true;
}
