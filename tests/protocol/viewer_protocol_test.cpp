/*
 * Checks the viewer protocol at three levels: the 12-byte frame and its replies, frames sent over
 * a connected socket pair, and the choice of folder for the socket path. The socket tests run in
 * one thread, so whatever an end is to receive must be queued before the call that reads it. The
 * path tests work in temporary folders and compare returned errno values, folder modes and path
 * lengths.
 */
#include "viewer/protocol/viewer_protocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support/process_guard.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

TEST(ViewerProtocol, OneIdOfTheRegisteredRangeAndLittleEndianFrames) {
  constexpr uint32_t id = ViewerMessageId();
  // Being constexpr, the id is checked at compile time against 0xC000 to 0xFFFF, the range Windows
  // uses for registered window messages.
  static_assert(id >= 0xC000 && id <= 0xFFFF);
  EXPECT_EQ(id, ViewerMessageId());

  const auto bytes = EncodeViewerFrame({id, kViewerDataChanged, 0x01020304});
  // Three 32-bit fields, low byte first: the id fills two bytes and leaves two zero, the code is
  // 4, and 0x01020304 becomes 4, 3, 2, 1.
  const std::array<uint8_t, 12> expected = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, 4, 0, 0, 0,
                                            4, 3, 2, 1};
  EXPECT_EQ(bytes, expected);
  ViewerFrame frame;
  ASSERT_TRUE(DecodeViewerFrame(bytes.data(), bytes.size(), frame));
  EXPECT_EQ(frame.id, id);
  EXPECT_EQ(frame.code, kViewerDataChanged);
  EXPECT_EQ(frame.lParam, 0x01020304);
  const auto negative = EncodeViewerFrame({id, kViewerProbe, -1});
  ASSERT_TRUE(DecodeViewerFrame(negative.data(), negative.size(), frame));
  EXPECT_EQ(frame.lParam, -1);

  // Only whole frames of the message's own id.
  EXPECT_FALSE(DecodeViewerFrame(bytes.data(), 11, frame));
  const uint8_t longer[13] = {};
  EXPECT_FALSE(DecodeViewerFrame(longer, 13, frame));
  // Flipping the lowest bit keeps the frame whole, so only the id can be the reason to refuse it.
  const auto foreign = EncodeViewerFrame({id ^ 1u, kViewerProbe, 0});
  EXPECT_FALSE(DecodeViewerFrame(foreign.data(), foreign.size(), frame));

  // The viewer replies the id to a probe, 0 to hello and goodbye, nothing to 4.
  ViewerFrame reply;
  ASSERT_TRUE(ViewerReplyTo({id, kViewerProbe, 0}, reply));
  EXPECT_EQ(static_cast<uint32_t>(reply.lParam), id);
  EXPECT_EQ(reply.code, kViewerProbe);
  for (int32_t code : {kViewerHello, kViewerGoodbye}) {
    // The request carries 7, so a reply that merely echoed lParam would fail the check for 0.
    ASSERT_TRUE(ViewerReplyTo({id, code, 7}, reply));
    EXPECT_EQ(reply.code, code);
    EXPECT_EQ(reply.lParam, 0);
  }
  EXPECT_FALSE(ViewerReplyTo({id, kViewerDataChanged, 0}, reply));
  EXPECT_FALSE(ViewerReplyTo({id, 9, 0}, reply));
}

// The two ends of a connection, as the listener's socket gives them.
struct Connection {
  int ends[2] = {-1, -1};
  // SEQPACKET keeps packet boundaries, and NONBLOCK lets a read with nothing queued return at once
  // instead of hanging the test.
  Connection() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, ends), 0); }
  // A copy would close the same descriptors a second time.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  void Hangup(int side) {
    ::close(ends[side]);
    // The destructor skips -1; without this it would close a number that may since belong to
    // another file.
    ends[side] = -1;
  }
  // A plain recv returns 0 both for this packet and for a closed peer, which is the ambiguity the
  // tests below exercise.
  void SendEmpty(int side) const { EXPECT_EQ(::send(ends[side], "", 0, MSG_NOSIGNAL), 0); }
};

TEST(ViewerProtocol, AnEmptyPacketIsPassedOverAndOnlyAClosedConnectionIsAHangUp) {
  struct Case {
    const char* what;
    bool emptyFirst;
    bool hello;
    bool hangUp;
    std::vector<ViewerReceipt> expected;
  };
  using R = ViewerReceipt;
  // With an empty packet queued and the peer gone, the first receipt is already kClosed; a hello
  // queued in between must still be delivered before the hang-up is reported.
  const std::vector<Case> cases = {
      {"an empty packet alone", true, false, false, {R::kOther, R::kNothing}},
      {"an empty packet, then a hello", true, true, false, {R::kOther, R::kFrame, R::kNothing}},
      {"an empty packet, a hello and the hang-up", true, true, true, {R::kOther, R::kFrame, R::kClosed}},
      {"an empty packet and the hang-up", true, false, true, {R::kClosed}},
      {"the hang-up alone", false, false, true, {R::kClosed}},
  };
  for (const Case& c : cases) {
    Connection connection;
    if (c.emptyFirst) connection.SendEmpty(1);
    ViewerFrame hello;
    hello.code = kViewerHello;
    if (c.hello) {
      ASSERT_TRUE(SendViewerFrame(connection.ends[1], hello));
    }
    // Closing comes after the sends, because packets already queued stay readable at the other
    // end.
    if (c.hangUp) connection.Hangup(1);
    std::vector<ViewerReceipt> seen;
    ViewerFrame frame;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      seen.push_back(ReceiveViewerFrame(connection.ends[0], frame));
      if (seen.back() == R::kFrame) {
        EXPECT_EQ(frame.code, kViewerHello) << c.what;
      }
    }
    EXPECT_EQ(seen, c.expected) << c.what;
  }
}

TEST(ViewerProtocol, AReplyAfterAnEmptyPacketIsTheReply) {
  Connection connection;
  ViewerFrame reply;
  reply.code = kViewerHello;
  reply.lParam = 5;
  // The empty packet and the reply are queued before the request is made, so the wait must pass
  // over the first and return the second.
  connection.SendEmpty(1);
  ASSERT_TRUE(SendViewerFrame(connection.ends[1], reply));
  ViewerFrame request, received;
  request.code = kViewerHello;
  ASSERT_TRUE(RequestViewerReply(connection.ends[0], request, kViewerReplyTimeoutMs, received));
  EXPECT_EQ(received.lParam, 5);
  ViewerFrame sent;
  ASSERT_EQ(ReceiveViewerFrame(connection.ends[1], sent), ViewerReceipt::kFrame) << "the request went out";
  EXPECT_EQ(sent.code, kViewerHello);
}

class ViewerSocketPathTest : public ::testing::Test {
 protected:
  // lstat reports a link itself rather than its target, and -1 for a missing path can't equal any
  // mode.
  static int Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }

  test::ProcessGuard guard;
  test::TempDir runtime;
  test::TempDir temp;
};

TEST_F(ViewerSocketPathTest, RuntimeFolderFirstThenTheTemporaryFolder) {
  std::string path;
  ASSERT_EQ(ViewerSocketPathIn(runtime.path(), temp.path(), path), 0);
  EXPECT_EQ(path, runtime.path() + "/Drafmont/YYYToCADMessage");
  EXPECT_EQ(Mode(runtime.File("Drafmont")), 0700);
  ASSERT_EQ(ViewerSocketPathIn(runtime.path(), temp.path(), path), 0) << "an existing folder of ours";

  // The user id in the name keeps users apart in a shared temporary folder.
  const std::string own = temp.File("Drafmont-" + std::to_string(::geteuid()));
  ASSERT_EQ(ViewerSocketPathIn("", temp.path(), path), 0);
  EXPECT_EQ(path, own + "/YYYToCADMessage");
  EXPECT_EQ(Mode(own), 0700);
}

TEST_F(ViewerSocketPathTest, FoldersOthersMayEnterAndLongPathsAreRefused) {
  // Starting non-empty shows that a refusal clears the path.
  std::string path = "x";
  ASSERT_TRUE(platform::MakeDirectory(runtime.File("Drafmont")));
  ASSERT_EQ(::chmod(runtime.File("Drafmont").c_str(), 0755), 0);
  EXPECT_EQ(ViewerSocketPathIn(runtime.path(), temp.path(), path), EACCES);
  EXPECT_EQ(path, "");
  // Group search permission alone, without read or write, is enough for refusal.
  ASSERT_EQ(::chmod(runtime.File("Drafmont").c_str(), 0710), 0);
  EXPECT_EQ(ViewerSocketPathIn(runtime.path(), temp.path(), path), EACCES);

  // A link to a folder of ours is not the folder.
  ASSERT_TRUE(platform::MakeDirectory(temp.File("real")));
  ASSERT_EQ(::chmod(temp.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(temp.File("real").c_str(), temp.File("Drafmont-" + std::to_string(::geteuid())).c_str()), 0);
  EXPECT_EQ(ViewerSocketPathIn("", temp.path(), path), ENOTDIR);

  // 107 bytes fit a socket address, 108 do not; a refused path creates nothing.
  const std::string tail = "/Drafmont/YYYToCADMessage";
  // The last 1 is for the slash that joins the name. With a 20-byte runtime path and the 25-byte
  // tail, 61 letters give 20 + 1 + 61 + 25 = 107. A runtime path over 81 bytes would wrap the
  // unsigned subtraction.
  const std::string fits = runtime.File(std::string(107 - tail.size() - runtime.path().size() - 1, 'a'));
  const std::string over = fits + "b";
  ASSERT_TRUE(platform::MakeDirectory(fits));
  // Both parents exist, so length is the only difference between the two calls.
  ASSERT_TRUE(platform::MakeDirectory(over));
  ASSERT_EQ(ViewerSocketPathIn(fits, temp.path(), path), 0);
  EXPECT_EQ(path.size(), 107u);
  EXPECT_EQ(ViewerSocketPathIn(over, temp.path(), path), ENAMETOOLONG);
  EXPECT_FALSE(platform::PathExists(over + "/Drafmont"));
}

}  // namespace
}  // namespace ek
