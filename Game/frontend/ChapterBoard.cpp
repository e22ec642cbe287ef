/*
 * Holds what the chapter-selection screen learns from server packets about the 40 chapters, and
 * builds the claims sent back. Take reads a packet's type at offset 0 and updates the entries or
 * the per-guild chapter count. TakenByOther, Open and SlotToChoose then say which chapters and
 * slots can be chosen, and the held chapter never counts as another player's.
 */
#include "Game/frontend/ChapterBoard.h"

#include <algorithm>

#include "Game/base/Packets.h"
#include "platform/core/bytes.h"

namespace {

constexpr std::size_t kNameField = 32;

// The NUL-ended text at `offset`, within the packet and the field.
std::string TextAt(std::span<const std::uint8_t> packet, std::size_t offset) {
  // Reads at most 32 bytes from the offset, stopping early at a NUL or at the packet's end, then
  // keeps 30 characters.
  std::string text;
  for (std::size_t i = offset; i < packet.size() && i < offset + kNameField && packet[i]; ++i)
    text.push_back(static_cast<char>(packet[i]));
  if (text.size() > kChapterNameChars) text.resize(kChapterNameChars);
  return text;
}

}  // namespace

ChapterBoard::Event ChapterBoard::Take(std::span<const std::uint8_t> packet, std::uint16_t& chapter) {
  plat::ByteReader r(packet);
  std::uint16_t type = 0;
  if (!r.ReadAt(0, type)) return Event::None;
  switch (type) {
    case PKT_CHAPTER_REPORTS: {
      std::uint16_t count = 0;
      if (!r.ReadAt(8, count)) return Event::None;
      // A guild has eight places; a count outside them would leave no chapter to choose.
      m_chaptersPerGuild = std::clamp<std::uint16_t>(count, 1, kSlotsPerGuild);
      m_countsKnown = true;
      return Event::Counts;
    }
    case PKT_CHAPTER_NAME: {
      std::uint32_t taken = 0;
      // The chapter is at 8, the taken state at 12 and the name from 16. `chapter` is written
      // before the range check, so callers should rely on it only for Name, Refused and Granted.
      if (!r.ReadAt(8, chapter) || !r.ReadAt(12, taken) || chapter >= kChapterCount) return Event::None;
      m_entries[chapter].taken = taken;
      m_entries[chapter].name = TextAt(packet, 16);
      return Event::Name;
    }
    case PKT_CHAPTER_CLAIM: {
      std::uint32_t granted = 0;
      if (!r.ReadAt(8, chapter) || !r.ReadAt(44, granted) || chapter >= kChapterCount) return Event::None;
      // A grant leaves the board as it is; a refusal marks the chapter taken under the holder's
      // name found at 12.
      if (granted != 0) return Event::Granted;
      m_entries[chapter].taken = 1;
      m_entries[chapter].name = TextAt(packet, 12);
      return Event::Refused;
    }
    default:
      return Event::None;
  }
}

bool ChapterBoard::TakenByOther(std::uint16_t chapter) const {
  return chapter < kChapterCount && m_entries[chapter].taken != 0 && chapter != m_held;
}

bool ChapterBoard::Open(std::uint16_t chapter) const {
  // The slot within its guild must be below the reported count: with five chapters per guild,
  // chapter 14 (slot 6) is closed.
  return chapter < kChapterCount && !TakenByOther(chapter) && chapter % kSlotsPerGuild < m_chaptersPerGuild;
}

std::uint16_t ChapterBoard::SlotToChoose(std::uint16_t guild, std::size_t wanted) const {
  const auto open = [&](std::size_t slot) {
    // Slots are checked, not chapters: guild 2, slot 3 looks at chapter 19.
    return slot < kSlotsPerGuild && Open(static_cast<std::uint16_t>(guild * kSlotsPerGuild + slot));
  };
  if (open(wanted)) return static_cast<std::uint16_t>(wanted);
  // Only the first m_chaptersPerGuild slots are searched.
  for (std::uint16_t slot = 0; slot < m_chaptersPerGuild; ++slot)
    if (open(slot)) return slot;
  return kNoSelection;
}

std::array<std::uint8_t, 48> ChapterClaimPacket(std::uint16_t chapter, std::uint16_t held, std::string_view name) {
  std::array<std::uint8_t, 48> packet{};
  plat::ByteWriter w(packet);
  w.WriteAt<std::uint16_t>(0, PKT_CHAPTER_CLAIM);
  w.WriteAt<std::uint16_t>(8, chapter);
  w.WriteAt<std::uint16_t>(10, held);
  const std::size_t n = std::min(name.size(), kChapterNameChars);
  // Copying stops at an embedded NUL. Because 12 plus 30 leaves bytes 42 to 47 zero, the name
  // always ends with a NUL and the field at 44 reads 0.
  for (std::size_t i = 0; i < n && name[i]; ++i) packet[12 + i] = static_cast<std::uint8_t>(name[i]);
  return packet;
}

std::array<std::uint8_t, kCopyClaimSize> CopyChapterClaimPacket(std::uint16_t chapter, std::uint16_t held,
                                                                std::uint32_t copy) {
  std::array<std::uint8_t, kCopyClaimSize> packet{};
  // The 48 claim bytes, with an empty name, fill the front of the larger packet before the copy
  // identifier is written.
  const auto claim = ChapterClaimPacket(chapter, held, "");
  std::copy(claim.begin(), claim.end(), packet.begin());
  plat::ByteWriter(packet).WriteAt<std::uint32_t>(CopyClaimPacket::kCopyAt, copy);
  return packet;
}
