/*
 * Drives a ViewerServer by direct calls, without a window, on a socket path inside a temporary
 * folder made for each test. One test hands Serve one end of a socket pair and checks the codes
 * returned, the reply and the hang-up flag. The other uses up the process's descriptors between a
 * connect and Accept, then frees one so the waiting connection can be taken.
 */
#include "viewer/viewer_server.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "viewer/protocol/viewer_protocol.h"

namespace ek::viewer {
namespace {

class ViewerServerTest : public ::testing::Test {
 protected:
  ViewerServerTest() { EXPECT_EQ(ViewerSocketPathIn(runtime.path(), "", socketPath), 0); }

  test::TempDir runtime;
  std::string socketPath;
};

// A SOCK_SEQPACKET read of zero bytes can mean an empty packet or the peer's end, so its length
// alone cannot tell them apart.
TEST_F(ViewerServerTest, AnEmptyPacketIsNoHangUpAndTheHelloAfterItIsAnswered) {
  ViewerServer server(socketPath);
  int ends[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, ends), 0);
  ViewerFrame hello;
  hello.code = kViewerHello;
  ASSERT_EQ(::send(ends[1], "", 0, MSG_NOSIGNAL), 0);
  ASSERT_TRUE(SendViewerFrame(ends[1], hello));

  // Starts true, so the check below passes only if Serve clears it.
  bool hungUp = true;
  EXPECT_EQ(server.Serve(ends[0], hungUp), std::vector<int32_t>{kViewerHello});
  EXPECT_FALSE(hungUp);
  ViewerFrame reply;
  ASSERT_EQ(ReceiveViewerFrame(ends[1], reply), ViewerReceipt::kFrame);
  EXPECT_EQ(reply.code, kViewerHello);

  // An empty packet and then the end: the hang-up, after what came before it.
  ASSERT_EQ(::send(ends[1], "", 0, MSG_NOSIGNAL), 0);
  ASSERT_TRUE(SendViewerFrame(ends[1], hello));
  ::close(ends[1]);
  EXPECT_EQ(server.Serve(ends[0], hungUp), std::vector<int32_t>{kViewerHello});
  EXPECT_TRUE(hungUp);
  ::close(ends[0]);
}

TEST_F(ViewerServerTest, OutOfDescriptorsTheConnectionWaitsUntilOneIsFree) {
  ViewerServer server(socketPath);
  ASSERT_GE(server.Listener().Socket(), 0);
  const int program = ConnectViewerSocket(socketPath);
  ASSERT_GE(program, 0);

  // Every descriptor this process may have is taken, for a moment.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> taken;
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  taken.push_back(probe);
  rlimit tight = saved;
  // Only the soft limit drops, so it can be raised again without privilege. With probe at 10 the
  // limit is 18, leaving at most descriptors 10 to 17 to fill.
  tight.rlim_cur = static_cast<rlim_t>(probe) + 8;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  for (int fd = ::dup(probe); fd >= 0; fd = ::dup(probe)) taken.push_back(fd);
  const int dupError = errno;
  // Results are kept in locals and checked after the limit is restored, since reporting a failure
  // may itself need a descriptor.
  const int stalled = server.Accept();
  const bool wasStalled = server.Stalled();
  ::close(taken.back());
  taken.pop_back();
  const int accepted = server.Accept();
  const bool stillStalled = server.Stalled();
  for (int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_EQ(dupError, EMFILE);
  EXPECT_EQ(stalled, -1);
  EXPECT_TRUE(wasStalled);
  EXPECT_GE(accepted, 0) << "the waiting connection, once a descriptor is free";
  EXPECT_FALSE(stillStalled);
  EXPECT_EQ(server.Clients(), 1u);
  EXPECT_EQ(server.Accept(), -1);
  EXPECT_FALSE(server.Stalled()) << "nothing waits: not stalled";
  ::close(program);
}

}  // namespace
}  // namespace ek::viewer
