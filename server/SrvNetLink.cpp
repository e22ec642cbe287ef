/*
 * Connects the game server to the multiplayer session: it joins as server, tells the game of
 * members as they appear and leave, and carries the game's outgoing packets through one outbox per
 * player. Send numbers sequenced packets per player and hands a packet straight to the library
 * when nothing waits for that player; otherwise the packet queues. Drain runs at the start and end
 * of each Pump and empties the queues in order while the library accepts. A player whose queue
 * passes its limit goes into m_dropped and m_toTell, and TellDropped reports it to the game later.
 * Pump returns false once the host leaves or the connection is lost.
 */
#include "server/SrvNetLink.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Game/base/Packets.h"
#include "Game/net/NetSession.h"
#include "platform/core/bytes.h"
#include "server/orders/SrvPacketRead.h"

namespace {

// What one waiting packet costs beside its bytes (its buffer and its place in the queue).
constexpr std::size_t kWaitingOverhead = 48;
// Messages handled in one pump, so that a flood leaves room for the turn's
// clock and the waiting sends.
constexpr int kMaxMessagesPerPump = 4096;

// Reads the first two bytes as a little-endian packet type, used only in log lines: bytes 0x34,
// 0x12 give 0x1234, and a buffer shorter than two bytes gives 0.
std::uint16_t TypeOf(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint16_t>(bytes.size() >= 2 ? bytes[0] | bytes[1] << 8 : 0);
}

}  // namespace

int SrvNetLink::Join() {
  HvMPlayer_Struct me;
  plat::FixedText::Set(me.shortName, "QuenSrvr");
  const int result = m_multi.JoinAsServer(kApplicationGuid, &me);
  if (result != 0) return result;
  // m_self is set only on success; Hand sends every packet from it.
  m_self = me.id;
  return 0;
}

void SrvNetLink::IntroducePlayers(SrvGame& game) {
  for (const HvMPlayerInfo& p : m_multi.GetPlayers()) {
    // Skips the server itself, players dropped for good, and players already known: insert's
    // second is false for a duplicate, so repeated calls tell the game of each player once.
    if (p.isServer || p.id == m_self || m_dropped.count(p.id) != 0 || !m_known.insert(p.id).second) continue;
    game.PlayerJoined(p.id);
    // The host is remembered because its leaving ends the session in Pump and TellDropped.
    if (p.isHost) {
      m_host = p.id;
      game.SetHost(p.id);
    }
  }
}

void SrvNetLink::Send(std::uint32_t player, const SrvPacket& packet, bool sequenced) {
  // A dropped player's packets are discarded without being numbered or counted.
  if (m_dropped.count(player) != 0) return;
  std::vector<std::uint8_t> bytes = packet;
  // try_emplace starts a counter at 1 only on a player's first sequenced send, and the
  // post-increment then gives 1, 2, 3; unsequenced packets carry 0. The number is written before
  // queueing, so a waiting packet keeps it.
  WritePacketSequence(bytes, sequenced ? m_nextSequence.try_emplace(player, 1).first->second++ : 0);
  Outbox& box = m_outboxes[player];
  // Behind packets already waiting, a packet waits too: each player's arrive in order.
  if (box.packets.empty() && Hand(player, bytes) != Handed::Busy) return;
  // A 100-byte packet adds 148 to the outbox's total.
  box.bytes += bytes.size() + kWaitingOverhead;
  box.packets.push_back(std::move(bytes));
  // Both limits are checked after adding, so the packet that passes either one triggers the drop.
  if (box.bytes <= kMaxWaitingBytes && box.packets.size() <= kMaxWaitingPackets) return;
  m_log.Line("player %u takes nothing sent to it (%zu packets, %zu bytes waiting): dropped", player, box.packets.size(),
             box.bytes);
  m_outboxes.erase(player);
  m_dropped.insert(player);
  // The game hears of the drop through TellDropped, not from inside Send.
  m_toTell.push_back(player);
}

std::size_t SrvNetLink::Waiting(std::uint32_t player) const {
  const auto it = m_outboxes.find(player);
  return it == m_outboxes.end() ? 0 : it->second.packets.size();
}

SrvNetLink::Handed SrvNetLink::Hand(std::uint32_t player, const std::vector<std::uint8_t>& bytes) {
  const int result = m_multi.Send(m_self, player, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, 1);
  if (result == 0) return Handed::Taken;
  // Busy keeps the packet for a later try; any other error gives it up after logging, and a lost
  // connection also makes the next Pump return false.
  if (result == HVM_ERR_BUSY) return Handed::Busy;
  if (result == HVM_ERR_CONNECTIONLOST) m_lost = true;
  m_log.Line("packet %u to player %u could not be sent (%d)", TypeOf(bytes), player, result);
  return Handed::Refused;
}

void SrvNetLink::Drain() {
  std::set<std::uint32_t> busy;
  // Works in rounds, handing each player's front packet once per round. A busy player is skipped
  // until the next Drain, and refused packets are popped too. With A holding three packets and B
  // one while B is busy, rounds hand A's three and stop when a fourth round hands nothing.
  for (bool progress = true; progress;) {
    progress = false;
    for (auto& [player, box] : m_outboxes) {
      if (box.packets.empty() || busy.count(player) != 0) continue;
      if (Hand(player, box.packets.front()) == Handed::Busy) {
        busy.insert(player);
        continue;
      }
      box.bytes -= box.packets.front().size() + kWaitingOverhead;
      box.packets.pop_front();
      progress = true;
    }
  }
  // Empty outboxes go, so Leave can stop when the map is empty.
  std::erase_if(m_outboxes, [](const auto& entry) { return entry.second.packets.empty(); });
}

void SrvNetLink::Leave() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverMs);
  for (;;) {
    Drain();
    m_multi.Flush();
    // Stops once everything was handed over or kHandOverMs passed, flushing after each round.
    if (m_outboxes.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const auto& [player, box] : m_outboxes)
    m_log.Line("%zu packet(s) to player %u could not be handed over before the server stopped", box.packets.size(),
               player);
  m_multi.CloseSession();
  m_multi.CloseService();
}

bool SrvNetLink::TellDropped(SrvGame& game) {
  bool hostStays = true;
  for (const std::uint32_t player : m_toTell) {
    // erase returns 0 for a player the game never met, so no PlayerLeft is sent for it.
    if (m_known.erase(player) == 0) continue;
    game.PlayerLeft(player);
    m_nextSequence.erase(player);
    if (player == m_host) hostStays = false;
  }
  m_toTell.clear();
  return hostStays;
}

bool SrvNetLink::Pump(SrvGame& game) {
  // Drops from earlier sends are reported first, and Drain runs before reading so waiting packets
  // go out ahead of new replies.
  if (!TellDropped(game)) return false;
  Drain();
  for (int handled = 0; handled < kMaxMessagesPerPump && m_multi.CheckMessages() > 0; ++handled) {
    // length carries the buffer's capacity in and the message's size out.
    std::uint32_t length = static_cast<std::uint32_t>(m_buffer.size()), from = 0, to = 0, extra = 0;
    const int kind = m_multi.GetTop(m_buffer.data(), &length, &from, &to, &extra);
    if (kind == HVM_ERR_NOMESSAGE) break;
    if (kind == HVM_ERR_BUFFERSMALL) {
      m_log.Line("a message of %u bytes from player %u is too long: dropped", length, from);
      // A too-long message is skipped but still counts toward kMaxMessagesPerPump.
      continue;
    }
    if (kind == HVM_MSG_PACKET) {
      if (m_dropped.count(from) != 0) continue;
      // A member's packet can come before the library's list shows it here.
      if (m_known.count(from) == 0) IntroducePlayers(game);
      // min keeps the span inside the buffer even if length reports more.
      game.Receive(from, std::span(m_buffer.data(), std::min<std::size_t>(length, m_buffer.size())));
      // Receive may send and so drop players; checking after each packet ends the pump at once if
      // the host was one.
      if (!TellDropped(game)) return false;
    } else if (kind == HVM_MSG_SYSTEM && length >= 8) {
      const auto notice = static_cast<std::int32_t>(ReadU32(m_buffer, 0));
      const std::uint32_t player = ReadU32(m_buffer, 4);
      if (notice == HVM_NOTICE_JOINED && m_dropped.count(player) == 0 && m_known.insert(player).second)
        game.PlayerJoined(player);
      // The library may report a leave of a member this side never met (one
      // that left while this program joined): nothing to tell the game then.
      if (notice == HVM_NOTICE_LEFT) {
        // A leaver's outbox is discarded whether or not the game knew it.
        m_outboxes.erase(player);
        if (m_known.erase(player) != 0) {
          game.PlayerLeft(player);
          m_nextSequence.erase(player);
          if (player == m_host) return false;
        }
      }
    }
  }
  // Sends what this pump produced; returns false when Hand saw the connection lost.
  Drain();
  m_multi.Flush();
  return !m_lost;
}
