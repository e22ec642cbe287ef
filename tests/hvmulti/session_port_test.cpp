// The session port an address without one stands for: the environment's
// QUENBAR_SESSION_PORT, so that games side by side on one machine keep to
// their own sessions, and the library's own port when that names none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "session_helpers.h"

using namespace hvmtest;

namespace {

// Sets QUENBAR_SESSION_PORT for one test and takes it away after it.
struct SessionPortVariable {
  explicit SessionPortVariable(const std::string& value) { ::setenv("QUENBAR_SESSION_PORT", value.c_str(), 1); }
  ~SessionPortVariable() { ::unsetenv("QUENBAR_SESSION_PORT"); }
};

// A loopback port nobody listens on at the moment.
std::uint16_t FreePort() {
  hvm::Endpoint bound;
  const hvm::Fd probe = hvm::ListenTcp(hvm::Endpoint{hvm::kLoopback, 0}, bound);
  return probe.Valid() ? bound.port : 0;
}

}  // namespace

TEST(HvMultiSessionPort, AnAddressWithoutAPortHostsAndFindsTheSessionAtTheEnvironmentsPort) {
  const std::uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  const SessionPortVariable variable(std::to_string(port));
  CHvMulti host, guest;
  HvMPlayer_Struct hp = Player("host"), gp = Player("guest");
  const auto at = Address("127.0.0.1");
  ASSERT_EQ(host.InitServiceEx(HVM_SERVICEID_TCPIP, kGuid, &at), 0);
  HvMSession_Struct s = Session();
  ASSERT_EQ(host.CreateAndJoin(&s, &hp), HVM_CREATED) << host.LastErrorText();
  EXPECT_EQ(host.GetHostPort(), port);

  ASSERT_EQ(guest.InitServiceEx(HVM_SERVICEID_TCPIP, kGuid, &at), 0);
  std::vector<HvMSession_Struct> found;
  guest.EnumSessions(
      [](const HvMSession_Struct* session, void* ctx) {
        static_cast<std::vector<HvMSession_Struct>*>(ctx)->push_back(*session);
        return 0;
      },
      &found, 3000);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(guest.OpenAndJoin(found[0].U32(HvMSession_Struct::kSessionId), "", &gp), 0);
}

TEST(HvMultiSessionPort, AVariableNamingNoPortLeavesTheLibrarysOwn) {
  ::unsetenv("QUENBAR_SESSION_PORT");
  EXPECT_EQ(HvMSessionPort(), HVM_DEFAULT_PORT);
  for (const char* value : {"", "0", "65536", "4731x", "-5", " 47400"}) {
    const SessionPortVariable variable(value);
    EXPECT_EQ(HvMSessionPort(), HVM_DEFAULT_PORT) << "\"" << value << "\"";
  }
  const SessionPortVariable variable("47400");
  EXPECT_EQ(HvMSessionPort(), 47400);
}
