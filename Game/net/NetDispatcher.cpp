/*
 * Routes each received packet to its handler through a table indexed by packet type, built once
 * from the handler groups. DispatchPacket takes one packet per call, from the e-mail input or the
 * session queue, and hands it to HandlePacket. HandlePacket checks the size bounds, the table
 * entry, the entry's minimum length and the presence of game data before calling the handler. The
 * shell is told before and after each packet passed on. Any queue node taken in a pass is handed
 * back before the pass returns.
 */
#include "Game/net/NetDispatcher.h"

#include <array>

#include "Game/base/ClientShell.h"
#include "Game/base/Packets.h"
#include "Game/base/TraceError.h"
#include "Game/model/GGameData.h"
#include "Game/net/NetHandlers.h"
#include "Game/net/NetSession.h"
#include "Game/net/PacketQueue.h"
#include "Game/net/SessionSink.h"
#include "hvmulti/HvMRecords.h"
#include "hvmulti/HvMTypes.h"
#include "hvmulti/HvPlayerList.h"

namespace {

// Every handler group's types must be at most this, since each type indexes the table directly.
constexpr std::uint16_t kLastHandledType = PKT_CHAT;

// Built once: the handler of each type, null for none.
const std::array<const HandlerEntry*, kLastHandledType + 1>& HandlerTable() {
  // Built on the first call only; a type listed in two groups keeps the entry of the later group
  // in this list.
  static const auto table = [] {
    std::array<const HandlerEntry*, kLastHandledType + 1> t{};
    for (auto group :
         {SystemHandlers(), SolarHandlers(), UnitHandlers(), GuildHandlers(), TurnHandlers(), TerrainHandlers()})
      for (const HandlerEntry& e : group) t[e.type] = &e;
    return t;
  }();
  return table;
}

}  // namespace

// Always false, so a handler can return Refuse(...) to drop its packet; the trace names this file
// and line, not the handler's.
bool Refuse(const PacketContext& p, const char* why) {
  (void)p;
  TraceError(why, "NetDispatcher.cpp", __LINE__);
  return false;
}

void NotifyWindow(const PacketContext& p, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool send) {
  // With no session, the shell is given a null window.
  ClientShell().NotifySession(p.session != nullptr ? p.session->notifyWindow : nullptr, msg, wParam, lParam, send);
}

void SendToAll(const PacketContext& p, std::span<std::uint8_t> packet) {
  // Without a session nothing goes out; the length is narrowed to 32 bits for the library.
  if (p.session != nullptr) p.session->Send(kAllPlayersSlot, packet.data(), static_cast<std::uint32_t>(packet.size()));
}

bool HandlePacket(CNetSession* session, std::span<const std::uint8_t> packet, std::uint32_t from) {
  // The context carries the global game data, which may be null; entries marked needsGame are
  // refused without it.
  PacketContext p{session, g_gameData, packet, from};
  if (packet.size() < kPacketHeaderSize) return Refuse(p, "Packet shorter than its header");
  if (packet.size() > kMaxPacketSize) return Refuse(p, "Packet longer than the largest packet");
  const std::uint16_t type = p.U16(0);
  // Types with no entry return true: they are accepted and nothing is done.
  if (type > kLastHandledType || HandlerTable()[type] == nullptr) return true;
  const HandlerEntry& e = *HandlerTable()[type];
  if (packet.size() < e.minLength) return Refuse(p, "Packet too short for its fields");
  if (e.needsGame && p.game == nullptr) return Refuse(p, "Game packet without a game");
  return e.handle(p);
}

namespace {

// Reports the type of a packet that was passed on, whether or not its handler applied it; a header
// that does not read reports nothing.
void NoteHandled(std::span<const std::uint8_t> packet) {
  PacketHeader header;
  if (ReadPacketHeader(packet, header)) ClientShell().PacketHandled(header.type);
}

}  // namespace

std::uint32_t DispatchPacket(CNetSession& session) {
  if (session.game.emailMode != 0) {
    std::array<std::uint8_t, kMaxPacketSize> buffer;
    std::uint32_t length = 0;
    // In e-mail mode the packet comes from the shell's e-mail input, not the queue; no packet left
    // gives 0.
    if (!ClientShell().NextEmailPacket(buffer, &length)) return 0;
    // A packet taken before a notify window exists is dropped unapplied, and 0 is returned.
    if (!ClientShell().HearsSession(session.notifyWindow)) return 0;
    // A length beyond the buffer is clipped to the buffer's kMaxPacketSize bytes.
    const std::span<const std::uint8_t> packet(buffer.data(), std::min<std::size_t>(length, buffer.size()));
    ClientShell().PacketProcessing(packet);
    // E-mail packets carry sender 0.
    HandlePacket(&session, packet, 0);
    NoteHandled(packet);
    return 1;
  }

  // Refreshes the remembered server id and fills the queue before a packet is taken.
  session.Pump(200);
  if (!session.queue) return 0;
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0, from = 0, to = 0, extra = 0;
  PacketNode* node = nullptr;
  const int result = session.queue->GetNext(&data, &length, &from, &to, &extra, &node);
  // Counts as dispatched unless a case below clears it; unknown result codes also give 1.
  std::uint32_t dispatched = 1;
  switch (result) {
    case kQueueEmpty:
      dispatched = 0;
      break;
    case HVM_MSG_SYSTEM: {
      HvMNotice notice;
      const bool read = data != nullptr && HvMNotice::Read({data, length}, notice);
      // Who is in the session changed: the player list is read again.
      if (read && (notice.code == HVM_NOTICE_JOINED || notice.code == HVM_NOTICE_LEFT) && session.players)
        session.players->UpdatePlayerList(session.multi.get());
      // Released first: the lost-connection box dispatches again while it is up.
      if (node != nullptr) {
        node->taken = 0;
        session.queue->ReleaseNode(node);
        node = nullptr;
      }
      // Comes after the release because it may raise the lost-connection box; only the server's
      // leave or this player's own leave does so.
      if (read && notice.code == HVM_NOTICE_LEFT) session.NoteLeft(notice.playerId);
      dispatched = 0;
      break;
    }
    // Chat messages are taken from the queue and released without being applied.
    case HVM_MSG_CHAT:
      dispatched = 0;
      break;
    case HVM_MSG_PACKET:
      // The packet is still consumed: its node is handed back below.
      if (!ClientShell().HearsSession(session.notifyWindow)) {
        dispatched = 0;
        break;
      }
      if (data != nullptr) {
        // Clipped to kMaxPacketSize, so HandlePacket's longer-than-largest check never refuses a
        // queued packet.
        const std::span<const std::uint8_t> packet(data, std::min<std::uint32_t>(length, kMaxPacketSize));
        ClientShell().PacketProcessing(packet);
        HandlePacket(&session, packet, from);
        NoteHandled(packet);
      }
      break;
    default:
      break;
  }
  // The system case has already released its node and nulled the pointer, so no node is released
  // twice.
  if (node != nullptr) {
    node->taken = 0;
    session.queue->ReleaseNode(node);
  }
  return dispatched;
}

void AttachSessionLinks(CNetSession* session) {
  SetAttachedSession(session);
  if (session == nullptr) return;
  // A null session only clears the sink; the e-mail mode is copied into the game data when both
  // exist.
  if (g_gameData != nullptr) g_gameData->emailGame = session->game.emailMode != 0;
}
