/*
 * Rebuilds the client's player list from CHvMulti::GetPlayers and lets flag bits be set, cleared
 * or toggled by player id. A rebuild matches players by id, so a player who stays keeps their
 * flags, a new one starts at 0 and one who left is dropped. seen_ mirrors the count after each
 * rebuild for PlayersSeen.
 */
#include "hvmulti/HvPlayerList.h"

#include <algorithm>
#include <cstring>

#include "hvmulti/HvMulti.h"

CHvPlayerList::CHvPlayerList(std::uint32_t group, const char*) : group_(group) {}

int CHvPlayerList::UpdatePlayerList(CHvMulti* multi) {
  if (!multi) return 0;
  std::vector<HvMPlayerEntry> fresh;
  for (const auto& p : multi->GetPlayers()) {
    if (p.isServer) continue;
    HvMPlayerEntry e;
    e.id = p.id;
    const std::string& name = p.longName.empty() ? p.shortName : p.longName;
    // At most 51 bytes are copied into the zeroed 52-byte array, so the name stays
    // zero-terminated; a 60-character name keeps its first 51.
    const std::size_t n = std::min(name.size(), sizeof e.name - 1);
    std::memcpy(e.name, name.data(), n);
    // Find still searches the old players_, which is replaced only after the loop.
    if (const HvMPlayerEntry* old = Find(p.id)) e.flags = old->flags;
    fresh.push_back(e);
  }
  players_ = std::move(fresh);
  // Published after players_ is replaced, so PlayersSeen gives the count of the list just taken.
  seen_.store(PlayerCount(), std::memory_order_relaxed);
  return PlayerCount();
}

const HvMPlayerEntry* CHvPlayerList::GetPlayer(int index) const {
  if (index < 0 || index >= PlayerCount()) return nullptr;
  return &players_[static_cast<std::size_t>(index)];
}

HvMPlayerEntry* CHvPlayerList::Find(std::uint32_t id) {
  const auto it = std::find_if(players_.begin(), players_.end(), [id](const HvMPlayerEntry& e) { return e.id == id; });
  return it == players_.end() ? nullptr : &*it;
}

int CHvPlayerList::SetPlayerFlagByID(std::uint32_t id, std::uint32_t flag) {
  HvMPlayerEntry* e = Find(id);
  if (!e) return 0;
  e->flags |= flag;
  return 1;
}

int CHvPlayerList::UnSetPlayerFlagByID(std::uint32_t id, std::uint32_t flag) {
  HvMPlayerEntry* e = Find(id);
  if (!e) return 0;
  e->flags &= ~flag;
  return 1;
}

int CHvPlayerList::TogglePlayerFlagByID(std::uint32_t id, std::uint32_t flag) {
  HvMPlayerEntry* e = Find(id);
  if (!e) return 0;
  e->flags ^= flag;
  return 1;
}
