/*
 * Builds and reads the session's fixed-layout packets listed in the header. Most types describe
 * their fields once, as a lambda that names each field's offset, and the same lambda is handed to
 * BuildFields for writing and to ParseFields for reading, so both directions share one layout. The
 * longer variants (copy claim, copy name, sent away) keep their base packet's type and layout and
 * add one word after it, so only the image's length tells them from the plain packet. Save/load,
 * questions, answers and saved-game reports place their fields by hand, since their size or
 * offsets depend on the type in the header.
 */
#include "Game/net/SessionPackets.h"

#include "Game/base/Packets.h"
#include "Game/net/PacketFields.h"

namespace {

// Reads the fixed text field of `width` bytes that starts at `at`, stopping at its NUL or at the
// field's end.
std::string TextAt(std::span<const std::uint8_t> image, std::size_t at, std::size_t width) {
  plat::ByteReader r(image, at);
  std::string text;
  plat::FixedText::Read(r, width, text);
  return text;
}

// Offsets count from the image's start; every list begins at 8, past the header whose type word
// sits at 0.
constexpr auto kEndTurnFields = [](auto& p, auto& io) { io.Field(8, p.turn); };

constexpr auto kStatusFields = [](auto& p, auto& io) {
  io.Field(8, p.chapter);
  io.Field(12, p.sessionOpen);
};

constexpr auto kRemovePlayerFields = [](auto& p, auto& io) { io.Field(8, p.player); };

constexpr auto kChapterReportsFields = [](auto& p, auto& io) { io.Field(8, p.chapters); };

constexpr auto kReadyFields = [](auto& p, auto& io) {
  io.Field(8, p.player);
  io.Field(12, p.state);
};

// The 32-byte name fills 12 to 44, so `granted` at 44 ends the packet at 48, kChapterClaimSize.
constexpr auto kChapterClaimFields = [](auto& p, auto& io) {
  io.Field(8, p.chapter);
  io.Text(12, ChapterClaimPacket::kNameWidth, p.name);
  io.Field(44, p.granted);
};

// The 34-byte name fills 10 to 44, exactly kPlayerNameSize, leaving no gap after it.
constexpr auto kPlayerNameFields = [](auto& p, auto& io) {
  io.Field(8, p.chapter);
  io.Text(10, PlayerNamePacket::kNameWidth, p.name);
};

// The 32-byte name from 16 reaches 48, kChapterNameSize.
constexpr auto kChapterNameFields = [](auto& p, auto& io) {
  io.Field(8, p.chapter);
  io.Field(12, p.taken);
  io.Text(16, ChapterNamePacket::kNameWidth, p.name);
};

// A packet that is another type's with one word after it (a save
// identifier, a reason): the base's fields, then the word at `at`.
template <std::size_t Size, class Base, class Fields>
PacketImage<Size> BuildWithWord(std::uint16_t type, const Base& base, Fields fields, std::size_t at,
                                std::uint32_t word) {
  // The base fields are written into the larger image first, then the extra word; for a copy claim
  // that is the 48-byte claim layout in a 52-byte image with `copy` at 48.
  auto image = BuildFields<Size>(type, base, fields);
  image.Put(at, word);
  return image;
}

// False for an image too short for the word, which a plain base packet is.
template <std::size_t Size, class Base>
bool ParseWithWord(std::span<const std::uint8_t> image, Base* base, std::size_t at, std::uint32_t* word) {
  // The size check comes first, so a plain base image (a 48-byte claim, say) fails before any
  // field is read; the base parse then checks the base's own size.
  return image.size() >= Size && Base::Parse(image, base) && plat::ByteReader(image).ReadAt(at, *word);
}

}  // namespace

PacketImage<kEndTurnSize> EndTurnPacket::Build() const {
  return BuildFields<kEndTurnSize>(PKT_END_TURN, *this, kEndTurnFields);
}

bool EndTurnPacket::Parse(std::span<const std::uint8_t> image, EndTurnPacket* out) {
  return ParseFields<kEndTurnSize>(image, out, kEndTurnFields);
}

PacketImage<kChapterClaimSize> ChapterClaimPacket::Build() const {
  return BuildFields<kChapterClaimSize>(PKT_CHAPTER_CLAIM, *this, kChapterClaimFields);
}

bool ChapterClaimPacket::Parse(std::span<const std::uint8_t> image, ChapterClaimPacket* out) {
  return ParseFields<kChapterClaimSize>(image, out, kChapterClaimFields);
}

PacketImage<kCopyClaimSize> CopyClaimPacket::Build() const {
  // Sent with the plain claim's type; receivers tell the two apart by the image's length.
  return BuildWithWord<kCopyClaimSize>(PKT_CHAPTER_CLAIM, claim, kChapterClaimFields, kCopyAt, copy);
}

bool CopyClaimPacket::Parse(std::span<const std::uint8_t> image, CopyClaimPacket* out) {
  return ParseWithWord<kCopyClaimSize>(image, &out->claim, kCopyAt, &out->copy);
}

PacketImage<kPlayerNameSize> PlayerNamePacket::Build() const {
  return BuildFields<kPlayerNameSize>(PKT_PLAYER_NAME, *this, kPlayerNameFields);
}

bool PlayerNamePacket::Parse(std::span<const std::uint8_t> image, PlayerNamePacket* out) {
  return ParseFields<kPlayerNameSize>(image, out, kPlayerNameFields);
}

PacketImage<kCopyNameSize> CopyNamePacket::Build() const {
  return BuildWithWord<kCopyNameSize>(PKT_PLAYER_NAME, named, kPlayerNameFields, kCopyAt, copy);
}

bool CopyNamePacket::Parse(std::span<const std::uint8_t> image, CopyNamePacket* out) {
  return ParseWithWord<kCopyNameSize>(image, &out->named, kCopyAt, &out->copy);
}

PacketImage<kStatusSize> StatusPacket::Build() const {
  return BuildFields<kStatusSize>(PKT_STATUS, *this, kStatusFields);
}

bool StatusPacket::Parse(std::span<const std::uint8_t> image, StatusPacket* out) {
  return ParseFields<kStatusSize>(image, out, kStatusFields);
}

PacketImage<kChapterNameSize> ChapterNamePacket::Build() const {
  return BuildFields<kChapterNameSize>(PKT_CHAPTER_NAME, *this, kChapterNameFields);
}

bool ChapterNamePacket::Parse(std::span<const std::uint8_t> image, ChapterNamePacket* out) {
  return ParseFields<kChapterNameSize>(image, out, kChapterNameFields);
}

PacketImage<kRemovePlayerSize> RemovePlayerPacket::Build() const {
  return BuildFields<kRemovePlayerSize>(PKT_REMOVE_PLAYER, *this, kRemovePlayerFields);
}

bool RemovePlayerPacket::Parse(std::span<const std::uint8_t> image, RemovePlayerPacket* out) {
  return ParseFields<kRemovePlayerSize>(image, out, kRemovePlayerFields);
}

PacketImage<kSentAwaySize> SentAwayPacket::Build() const {
  // `unshown` at 12 follows the player word at 8, making the 16-byte image.
  return BuildWithWord<kSentAwaySize>(PKT_REMOVE_PLAYER, removed, kRemovePlayerFields, kUnshownAt, unshown);
}

bool SentAwayPacket::Parse(std::span<const std::uint8_t> image, SentAwayPacket* out) {
  return ParseWithWord<kSentAwaySize>(image, &out->removed, kUnshownAt, &out->unshown);
}

// Type 7 needs 276 bytes and any other type 272; after that check every fixed offset read below
// lies inside the image. `fromScenarios` is cleared first so a save never keeps a value from an
// earlier parse.
bool SaveOrLoadPacket::Parse(std::span<const std::uint8_t> image, SaveOrLoadPacket* out) {
  PacketHeader header;
  if (!ReadPacketHeader(image, header)) return false;
  const bool load = header.type == PKT_LOAD_GAME;
  plat::ByteReader r(image);
  if (!r.Has(0, load ? kLoadGameSize : kSaveGameSize)) return false;
  out->load = load;
  out->name = TextAt(image, 8, kNameWidth);
  r.ReadAt(264, out->identifier);
  r.ReadAt(268, out->chapter);
  out->fromScenarios = 0;
  if (load) r.ReadAt(272, out->fromScenarios);
  return true;
}

PacketImage<kRestartRequestSize> QuestionPacket::BuildRestart() const {
  PacketImage<kRestartRequestSize> p(PKT_RESTART_REQUEST);
  p.Put(8, chapter);
  return p;
}

// Any type other than the restart request counts as a load question, which needs the 276-byte load
// layout and keeps its asker's chapter at 268 instead of 8.
bool QuestionPacket::Parse(std::span<const std::uint8_t> image, QuestionPacket* out) {
  PacketHeader header;
  if (!ReadPacketHeader(image, header)) return false;
  const bool restart = header.type == PKT_RESTART_REQUEST;
  plat::ByteReader r(image);
  if (!r.Has(0, restart ? kRestartRequestSize : kLoadGameSize)) return false;
  out->restart = restart;
  r.ReadAt(restart ? 8 : 268, out->chapter);
  return true;
}

PacketImage<kAnswerSize> AnswerPacket::Build() const {
  PacketImage<kAnswerSize> p(restart ? PKT_RESTART_ANSWER : PKT_LOAD_ANSWER);
  p.Put(8, answer);
  p.Put(12, answered);
  return p;
}

// The type is read straight from offset 0 without a header check; any type other than the restart
// answer is taken as a load answer.
bool AnswerPacket::Parse(std::span<const std::uint8_t> image, AnswerPacket* out) {
  plat::ByteReader r(image);
  if (!r.Has(0, kAnswerSize)) return false;
  std::uint16_t type = 0;
  r.ReadAt(0, type);
  out->restart = type == PKT_RESTART_ANSWER;
  r.ReadAt(8, out->answer);
  r.ReadAt(12, out->answered);
  return true;
}

PacketImage<kChapterReportsSize> ChapterReportsPacket::Build() const {
  return BuildFields<kChapterReportsSize>(PKT_CHAPTER_REPORTS, *this, kChapterReportsFields);
}

bool ChapterReportsPacket::Parse(std::span<const std::uint8_t> image, ChapterReportsPacket* out) {
  return ParseFields<kChapterReportsSize>(image, out, kChapterReportsFields);
}

// The identifier goes at kChapterReportsSize (12), just past where a plain 23 ends, giving 16
// bytes.
PacketImage<kSavedGameReportsSize> SavedGameReportsPacket::Build() const {
  PacketImage<kSavedGameReportsSize> image(PKT_CHAPTER_REPORTS);
  image.Put(8, chapters);
  image.Put(kChapterReportsSize, identifier);
  return image;
}

// A plain 12-byte 23 fails the size check, so a caller can try this parse first and fall back to
// ChapterReportsPacket.
bool SavedGameReportsPacket::Parse(std::span<const std::uint8_t> image, SavedGameReportsPacket* out) {
  const plat::ByteReader r(image);
  if (image.size() < kSavedGameReportsSize) return false;
  return r.ReadAt(8, out->chapters) && r.ReadAt(kChapterReportsSize, out->identifier);
}

PacketImage<kReadySize> ReadyPacket::Build() const { return BuildFields<kReadySize>(PKT_READY, *this, kReadyFields); }

bool ReadyPacket::Parse(std::span<const std::uint8_t> image, ReadyPacket* out) {
  return ParseFields<kReadySize>(image, out, kReadyFields);
}
