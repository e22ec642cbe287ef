/*
 * Wraps the multiplayer library object together with a packet queue, player list, chat manager and
 * optional sniffer, and carries joining, sending, receiving and lost-contact handling. Connecting,
 * joining and creating begin with BeginSession and end by starting the receive thread, which also
 * makes the queue. Sends stamp each packet with a sequence number from a per-receiver or
 * per-server counter in the queue, or write it to the e-mail file in e-mail or file-send mode. A
 * loss of contact is reported at most once per session, and never once the game has ended. An
 * agreed load is remembered by save identifier, and its load-data packet is kept for the main
 * loop.
 */
#include "Game/net/NetSession.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "Game/base/ClientShell.h"
#include "Game/base/GInstData.h"
#include "Game/base/PacketSink.h"
#include "Game/base/Packets.h"
#include "Game/base/TraceError.h"
#include "Game/model/GLocalChapter.h"
#include "Game/net/PacketQueue.h"
#include "Game/net/PacketSniffer.h"
#include "hvmulti/HvChatManager.h"
#include "hvmulti/HvMulti.h"
#include "hvmulti/HvPlayerList.h"
#include "platform/core/bytes.h"
#include "platform/core/clock.h"
#include "platform/core/dospath.h"

namespace {

constexpr std::size_t kJoinNameSize = 260;
// Every player but the server program.
constexpr std::uint32_t kMaxSessionPlayers = HVM_MAX_PLAYERS - 1;
// Once this many library sends have succeeded, the next SendPacket pumps the queue and restarts
// the count.
constexpr std::uint16_t kSendsPerPump = 20;
// Pause after each retry of a send the library reports busy.
constexpr plat::DWORD kBusyRetryMs = 100;
// Started as the server when this player hosts a client-server session.
constexpr const char* kServerProgram = "QuenSrvr.exe";
constexpr const char* kLostContactText = "We've lost contact with the server. You will have to try and reconnect.";
// The save identifier in a load data packet.
constexpr std::size_t kLoadIdentifierAt = 264;

}  // namespace

// The default constructor supplies a new library object.
CNetSession::CNetSession() : CNetSession(std::make_unique<CHvMulti>()) {}

CNetSession::CNetSession(std::unique_ptr<CHvMulti> library) {
  joinName = std::make_unique<char[]>(kJoinNameSize);
  // A sniffer exists only when the instance data enables it; SendOne logs through it when present.
  if (g_instData.GetPacketSniffer() != 0) sniffer = std::make_unique<CPacketSniffer>();
  multi = std::move(library);
  players = std::make_unique<CHvPlayerList>(HVM_ID_SESSION, nullptr);
  chat = std::make_unique<CHvChatManager>(multi.get());
  multi->HeartBeatControl(0);
}

CNetSession::~CNetSession() {
  multi.reset();
  queue.reset();
  chat.reset();
  players.reset();
  sessionDesc.reset();
  sniffer.reset();
}

// The queue is made on first need and kept afterwards, so its sequence counters persist across
// calls.
void CNetSession::EnsureQueue() {
  if (!queue) queue = std::make_unique<CPacketQueue>(multi.get(), 5);
}

// Returns the library's result for starting its receive thread.
int CNetSession::StartReceiving() {
  EnsureQueue();
  return multi->ReceiveThread();
}

// Services the library does not report keep id 0.
void CNetSession::EnumServices(ConnectionInfo& info) {
  std::memset(info.serviceIds, 0, sizeof info.serviceIds);
  // Cleared once per enumeration rather than per reported service, so the
  // online service's flags survive whatever order the library reports in.
  info.onlineFlags = 0;
  multi->EnumServices(&CNetSession::ServiceCallback, &info, 0);
}

// Called by the library for each service it reports; the service type picks the slot, unknown
// types are ignored, and a second service of one type overwrites the first's id.
int CNetSession::ServiceCallback(const HvMService_Struct* service, void* table, std::uint32_t) {
  auto& info = *static_cast<ConnectionInfo*>(table);
  const std::uint32_t id = service->U32(HvMService_Struct::kId);
  switch (service->U8(HvMService_Struct::kType)) {
    case HVM_SERVICE_ONLINE:
      info.serviceIds[CONNECT_ONLINE] = id;
      info.onlineFlags = service->U8(HvMService_Struct::kFlags);
      break;
    case HVM_SERVICE_TCPIP:
      info.serviceIds[CONNECT_TCPIP] = id;
      break;
    case HVM_SERVICE_IPX:
      info.serviceIds[CONNECT_IPX] = id;
      break;
    case HVM_SERVICE_MODEM:
      info.serviceIds[CONNECT_MODEM] = id;
      break;
    case HVM_SERVICE_SERIAL:
      info.serviceIds[CONNECT_SERIAL] = id;
      break;
    default:
      break;
  }
  return 0;
}

// Marks the session opened even without launch text, and returns 0 in that case.
int CNetSession::InitAutoLaunch(const char* launchText) {
  opened = 1;
  if (!launchText) return 0;
  return multi->InitAutoLaunch(launchText, kApplicationGuid, kApplicationVersion);
}

int CNetSession::AutoLaunchConnect(const char* launchText) {
  BeginSession();
  opened = 1;
  // A null or empty launch text falls back to the local service name.
  const bool given = launchText && *launchText;
  const int launch =
      multi->InitAutoLaunch(given ? launchText : HVM_LOCAL_SERVICE_NAME, kApplicationGuid, kApplicationVersion);
  int result = launch;
  // The launch result decides whether to join, to host with the server program, or neither; in the
  // last case the launch result itself is returned.
  if (launch == HVM_LAUNCH_JOIN) {
    result = multi->OpenAndJoin(0, "", &player);
  } else if (launch == HVM_LAUNCH_HOST) {
    auto record = std::make_unique<HvMSession_Struct>();
    record->SetText(HvMSession_Struct::kName, HvMSession_Struct::kNameWidth, "Single");
    record->SetU32(HvMSession_Struct::kMaxPlayers, kMaxSessionPlayers);
    const std::string program = std::string(g_instData.GetInstallPath()) + kServerProgram;
    const int created =
        multi->CreateAndJoinCS(record.get(), &player, program.c_str(), given ? launchText : "", 0, nullptr);
    // Only results 1 and 2 count as created; any other result is shown in two boxes as "Error
    // <n>". StopJoin's result is returned in every case.
    if (created != 1 && created != 2) {
      char text[32];
      std::snprintf(text, sizeof text, "Error %d", created);
      ClientShell().ShowSystemBox(text, "AutoConnectToMe");
      ClientShell().ShowPlainBox(text);
    }
    record.reset();
    result = multi->StopJoin();
  }
  // The receive thread starts whichever branch ran.
  StartReceiving();
  return result;
}

int CNetSession::InitService(const ConnectionInfo& info, HvMServiceEx_Struct* settings) {
  // A login is run first only when the online service's flags ask for one and settings were given.
  if ((info.onlineFlags & kOnlineNeedsLogin) && settings) ClientShell().RunLogin(*settings);
  // A connection kind outside the table gives service 0.
  const std::uint32_t service = info.connectionKind < kConnectionKinds ? info.serviceIds[info.connectionKind] : 0;
  return multi->InitServiceEx(service, kApplicationGuid, settings);
}

int CNetSession::OpenAndJoin(const ConnectionInfo& info) {
  BeginSession();
  joinState = 0;
  plat::FixedText::Set(player.longName, plat::FixedText::Of(info.playerName));
  plat::FixedText::Set(player.shortName, plat::FixedText::Of(info.nickname));
  const std::string password = plat::FixedText::Of(info.password);
  const int result = multi->OpenAndJoin(info.sessionId, password.c_str(), &player);
  StartReceiving();
  return result;
}

void CNetSession::FillSessionRecord(HvMSession_Struct& record, const ConnectionInfo& info) const {
  // Reset to a value-initialized record, so fields not set below are zero.
  record = HvMSession_Struct{};
  record.SetText(HvMSession_Struct::kName, HvMSession_Struct::kNameWidth, plat::FixedText::Of(info.sessionName));
  record.SetText(HvMSession_Struct::kDescription, HvMSession_Struct::kDescriptionWidth,
                 plat::FixedText::Of(info.description));
  const std::string password = plat::FixedText::Of(info.password);
  // A password of "0" means none, so an empty password is stored.
  record.SetText(HvMSession_Struct::kPassword, HvMSession_Struct::kPasswordWidth, password == "0" ? "" : password);
  record.SetU32(HvMSession_Struct::kMaxPlayers, kMaxSessionPlayers);
}

void CNetSession::PrepareCreate(const ConnectionInfo& info) {
  BeginSession();
  opened = 1;
  joinState = 0;
  // The record lives in sessionDesc only until the create call returns.
  sessionDesc = std::make_unique<HvMSession_Struct>();
  FillSessionRecord(*sessionDesc, info);
  plat::FixedText::Set(player.longName, plat::FixedText::Of(info.playerName));
  plat::FixedText::Set(player.shortName, plat::FixedText::Of(info.nickname));
}

int CNetSession::CreateAndJoinCS(const ConnectionInfo& info, HvMServiceEx_Struct* settings) {
  PrepareCreate(info);
  // The server program is passed by its bare name, with the install directory made current for the
  // call and restored afterwards, whatever the result.
  const std::string previous = plat::GetCurrentDosDirectory();
  plat::SetCurrentDosDirectory(g_instData.GetInstallPath());
  const int result = multi->CreateAndJoinCS(sessionDesc.get(), &player, kServerProgram, "", info.serviceType, settings);
  plat::SetCurrentDosDirectory(previous);

  sessionDesc.reset();
  StartReceiving();
  return result;
}

int CNetSession::CreateAndJoin(const ConnectionInfo& info) {
  PrepareCreate(info);
  const int result = multi->CreateAndJoin(sessionDesc.get(), &player);
  sessionDesc.reset();
  StartReceiving();
  return result;
}

bool CNetSession::StoreOwnId(int slot) { return StorePlayerId(slot, player.id); }

bool CNetSession::StorePlayerId(int slot, std::uint32_t id) {
  // Slots outside 0..kPlayerSlots-1 are traced and refused, and the table is left unchanged.
  if (slot < 0 || slot >= kPlayerSlots) {
    TraceError("player slot outside the table", __FILE__, __LINE__);
    return false;
  }
  playerIds[slot] = id;
  return true;
}

// Real tick counts and real-time sleeps; one function-local instance.
IContactClock& RealContactClock() {
  struct RealClock : IContactClock {
    plat::DWORD Now() override { return plat::RealTickCount(); }
    void Pause(plat::DWORD ms) override { plat::SleepInRealTime(ms); }
  };
  static RealClock clock;
  return clock;
}

// The program's timeGetTime and Sleep; one function-local instance.
IContactClock& ProgramContactClock() {
  struct ProgramClock : IContactClock {
    plat::DWORD Now() override { return plat::timeGetTime(); }
    void Pause(plat::DWORD ms) override { plat::Sleep(ms); }
  };
  static ProgramClock clock;
  return clock;
}

// Waits for the next game packet, pumping on each loop and discarding other results. It returns 0
// on success, or HVM_ERR_CONNECTIONLOST when no other player is listed, when the queue has
// overflowed, or when receiveLimitMs has passed since the call.
int CNetSession::Receive(std::uint8_t** data) {
  EnsureQueue();
  const plat::DWORD start = contactClock->Now();
  for (;;) {
    Pump(200);
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    const int result = queue->GetNext(&bytes, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == HVM_MSG_PACKET) {
      // A null data pointer only waits for the packet.
      if (data) *data = bytes;
      return 0;
    }
    HvMNotice notice;
    if (result == HVM_MSG_SYSTEM && HvMNotice::Read({bytes, length}, notice) && notice.code == HVM_NOTICE_LEFT) {
      // With nobody else left nothing can answer any more.
      bool others = false;
      // Any listed id other than this player's counts as someone else still present.
      for (const auto& p : multi->GetPlayers()) others = others || p.id != player.id;
      if (!others) return HVM_ERR_CONNECTIONLOST;
    }
    // A packet of the sequence that never comes holds back every later one.
    if (queue->Overflowed()) return HVM_ERR_CONNECTIONLOST;  // reported by the pump
    // Unsigned subtraction keeps the elapsed time correct across one wrap of the tick count.
    if (contactClock->Now() - start >= receiveLimitMs) {
      ReportLostConnection();
      return HVM_ERR_CONNECTIONLOST;
    }
    // Only an empty queue pauses; after any other result the loop tries again at once.
    if (result == kQueueEmpty) contactClock->Pause(1);
  }
}

bool CNetSession::Send(int slot, void* packet, std::uint32_t length) {
  // The all-players slot maps to the library's broadcast id; other slots use the id stored by
  // StorePlayerId.
  if (slot == kAllPlayersSlot) return SendPacket(HVM_ID_ALLPLAYERS, packet, length, slot, slot, 0, 1);
  if (slot < 0 || slot >= kPlayerSlots) {
    TraceError("player slot outside the table", __FILE__, __LINE__);
    return false;
  }
  return SendPacket(playerIds[slot], packet, length, slot, slot, 0, 1);
}

// Broadcast only: any other slot is refused without sending. The packet carries sequence 0.
bool CNetSession::BroadcastUnsequenced(int slot, void* packet, std::uint32_t length) {
  if (slot != kAllPlayersSlot) return false;
  return SendPacket(HVM_ID_ALLPLAYERS, packet, length, slot, slot, 1, 1);
}

bool CNetSession::SendPacket(std::uint32_t to, void* packet, std::uint32_t length, int snifferSlot, int fileSlot,
                             int unsequenced, int guaranteed) {
  if (!packet) return false;
  const std::span<std::uint8_t> bytes(static_cast<std::uint8_t*>(packet), length);
  // Unsequenced packets and every packet in e-mail mode carry sequence 0.
  const bool sequenced = !unsequenced && !game.emailMode;
  EnsureQueue();  // the counters live in the queue, which a file-only game never started
  const std::uint32_t server = multi->GetServerId();
  // Packets are relayed when a server other than this player exists; they are then numbered on the
  // server's counter rather than the receiver's.
  const bool relayed = server != HVM_ID_NONE && server != player.id;
  if (game.emailMode || game.fileSendMode) {
    // The turn file goes to the server program as a whole: one sequence.
    WritePacketSequence(bytes, sequenced ? queue->NextSequence(relayed ? server : HVM_ID_NONE) : 0);
    // Written to the e-mail sink for fileSlot; nothing goes through the library on this path.
    PacketSink().WriteEmailPacket(bytes, fileSlot);
  } else if (to != HVM_ID_NONE) {
    // (A packet that goes nowhere takes no sequence number: a number spent on
    // it would leave a gap that the receiver waits on for ever.)
    if (sequenced && to == HVM_ID_ALLPLAYERS && !relayed) {
      // A sequenced broadcast with no relaying server is sent once per other player, each numbered
      // on that player's counter; the first failure stops the rest.
      for (const auto& p : multi->GetPlayers()) {
        if (p.id != player.id && !SendOne(p.id, bytes, true, p.id, snifferSlot, guaranteed)) return false;
      }
    } else if (!SendOne(to, bytes, sequenced, relayed ? server : to, snifferSlot, guaranteed)) {
      return false;
    }
  }
  // Checked on every path, including the file path, although only library sends raise the count.
  if (sendCount >= kSendsPerPump) {
    Pump(500);
    sendCount = 0;
  }
  return true;
}

bool CNetSession::SendOne(std::uint32_t to, std::span<std::uint8_t> packet, bool sequenced, std::uint32_t counter,
                          int snifferSlot, int guaranteed) {
  // The sequence is written into the packet itself before logging, so the sniffer sees the
  // numbered packet.
  WritePacketSequence(packet, sequenced ? queue->NextSequence(counter) : 0);
  if (sniffer) sniffer->LogSent(packet.data(), static_cast<std::uint32_t>(packet.size()), snifferSlot);
  const auto length = static_cast<std::uint32_t>(packet.size());
  const plat::DWORD start = contactClock->Now();
  int result = multi->Send(player.id, to, packet.data(), length, 1, guaranteed);
  // The library itself gives a busy peer up only after half a minute; a send
  // still busy at our own limit is a lost connection like any other failure.
  while (result == HVM_ERR_BUSY && contactClock->Now() - start < kSendBusyLimitMs) {
    // Retries continue only while under kSendBusyLimitMs, with a 100 ms pause after each.
    result = multi->Send(player.id, to, packet.data(), length, 1, guaranteed);
    contactClock->Pause(kBusyRetryMs);
  }
  // Any non-zero result, busy included, reports the lost connection and fails the send.
  if (result != 0) {
    ReportLostConnection();
    return false;
  }
  // Only a successful send flushes and counts toward kSendsPerPump.
  multi->Flush();
  ++sendCount;
  return true;
}

// Clears the previous session's loss report and server id, so a loss in this session is reported
// again.
void CNetSession::BeginSession() {
  lostReported_ = false;
  serverId_ = HVM_ID_NONE;
}

void CNetSession::ReportLostConnection() {
  // At most one report per session, and none once the game has ended.
  if (lostReported_ || game.ended) return;
  lostReported_ = true;
  // With a game running, the player sees the COMM_ERR box and the program quits; before a game
  // exists, only a plain box is shown.
  if (GameExists()) {
    ClientShell().ShowTextBox("COMM_ERR", nullptr);
    ClientShell().PostQuit(0);
  } else {
    ClientShell().ShowPlainBox(kLostContactText);
  }
}

void CNetSession::NoteLeft(std::uint32_t id) {
  // Only the leave of the last server seen, or of this player, counts as lost contact.
  if (id == HVM_ID_NONE) return;
  if (id == serverId_ || id == player.id) ReportLostConnection();
}

void CNetSession::AgreeLoad(std::uint32_t identifier) {
  // One load is agreed at a time; a later agreement replaces the identifier.
  game.loadAgreed = true;
  game.agreedLoadId = identifier;
}

bool CNetSession::KeepAgreedLoad(std::span<const std::uint8_t> packet) {
  std::uint32_t identifier = 0;
  // Refused when no load was agreed, when the packet is too short for the identifier, or when it
  // names another save; agreeing to 7 and then receiving 8 keeps nothing.
  if (!game.loadAgreed || !plat::ByteReader(packet).ReadAt(kLoadIdentifierAt, identifier) ||
      identifier != game.agreedLoadId)
    return false;
  // The flag is cleared, so a second load-data packet for the same agreement is refused.
  game.loadAgreed = false;
  game.keptLoad.assign(packet.begin(), packet.end());
  return true;
}

// Hands over the kept packet and leaves an empty one behind.
std::vector<std::uint8_t> CNetSession::TakeKeptLoad() { return std::exchange(game.keptLoad, {}); }

// Pumps once, then asks the queue whether any waiting packet is the load data for the agreed
// identifier.
bool CNetSession::AgreedLoadWaits() {
  if (!game.loadAgreed || !queue) return false;
  Pump(0);
  return queue->AnyWaiting([this](std::span<const std::uint8_t> packet, std::uint32_t) {
    const plat::ByteReader r(packet);
    std::uint16_t type = 0;
    std::uint32_t identifier = 0;
    return r.ReadAt(0, type) && type == PKT_LOAD_GAME && r.ReadAt(kLoadIdentifierAt, identifier) &&
           identifier == game.agreedLoadId;
  });
}

bool CNetSession::HostLeaveWaits() {
  if (!queue || game.ended) return false;
  Pump(0);
  // Matches an end-game packet only from the last server seen; before any server is seen,
  // serverId_ is HVM_ID_NONE and nothing matches.
  return queue->AnyWaiting([this](std::span<const std::uint8_t> packet, std::uint32_t from) {
    std::uint16_t type = 0;
    return from != HVM_ID_NONE && from == serverId_ && plat::ByteReader(packet).ReadAt(0, type) && type == PKT_END_GAME;
  });
}

void CNetSession::Pump(std::uint32_t) {
  if (!queue) return;
  // serverId_ changes only when the library reports a server, so it keeps the last server seen
  // after that server leaves the list.
  if (const std::uint32_t server = multi->GetServerId(); server != HVM_ID_NONE) serverId_ = server;
  queue->Fill();
  // An overflowed queue is reported as lost contact, once per session through
  // ReportLostConnection's guard.
  if (queue->Overflowed()) ReportLostConnection();
}

void CNetSession::BroadcastEndGame() {
  // A header-only packet sent unsequenced to everyone, so it takes no sequence number.
  std::uint8_t packet[kPacketHeaderSize] = {};
  WritePacketHeader(packet, PacketHeader{PKT_END_GAME, 0, 0});
  BroadcastUnsequenced(kAllPlayersSlot, packet, sizeof packet);
}
