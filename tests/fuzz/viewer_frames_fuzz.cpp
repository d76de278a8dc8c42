// The packets on the socket between the program and the viewer, at both
// ends. A packet is a frame when it is exactly one frame of the message's
// id, and encoded again it gives the same bytes; the receiver takes the
// packets in order, frames as frames and every other packet (an empty one
// included) as nothing, and a hang-up only once the other side has closed
// and all it sent is read. The program's request takes the first frame of
// its code as its reply, and none after the viewer has gone; the viewer
// hands on the codes of the frames in order and answers each request.
//
// The input: a control byte (bit 0 the viewer closes after its packets,
// bit 1 the program closes after its packets, bits 2-4 the code of the
// program's request), then the packets, each a length byte (its low five
// bits) and that many bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "viewer/protocol/viewer_protocol.h"
#include "viewer/viewer_server.h"

namespace {

using namespace ek;
using Packet = std::vector<uint8_t>;

constexpr size_t kMaxPackets = 64;

std::vector<Packet> PacketsOf(const uint8_t* data, size_t size) {
  std::vector<Packet> packets;
  for (size_t at = 0; at < size && packets.size() < kMaxPackets;) {
    const size_t length = data[at++] & 31u;
    const size_t n = length < size - at ? length : size - at;
    packets.emplace_back(data + at, data + at + n);
    at += n;
  }
  return packets;
}

// A frame by the protocol's own definition: 12 bytes, the message's id in
// the first little-endian word.
bool IsFrame(const Packet& p, ViewerFrame& frame) {
  if (p.size() != kViewerFrameBytes) return false;
  uint32_t words[3];
  for (int w = 0; w < 3; ++w) {
    words[w] = static_cast<uint32_t>(p[4 * w]) | static_cast<uint32_t>(p[4 * w + 1]) << 8 |
               static_cast<uint32_t>(p[4 * w + 2]) << 16 | static_cast<uint32_t>(p[4 * w + 3]) << 24;
  }
  frame.id = words[0];
  frame.code = static_cast<int32_t>(words[1]);
  frame.lParam = static_cast<int32_t>(words[2]);
  return words[0] == ViewerMessageId();
}

bool Same(const ViewerFrame& a, const ViewerFrame& b) {
  return a.id == b.id && a.code == b.code && a.lParam == b.lParam;
}

// A connected pair: [0] the receiving end, [1] the sending end.
struct Pair {
  Pair() {
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd) != 0) {
      fuzz::Fail("no socket pair");
    }
  }
  ~Pair() {
    for (int s : fd) {
      if (s >= 0) ::close(s);
    }
  }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;

  // Sends the packets from the sending end; the ones that went, in order.
  std::vector<Packet> Send(const std::vector<Packet>& packets) const {
    std::vector<Packet> sent;
    for (const Packet& p : packets) {
      if (::send(fd[1], p.data(), p.size(), MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(p.size())) break;
      sent.push_back(p);
    }
    return sent;
  }
  void CloseSender() {
    ::close(fd[1]);
    fd[1] = -1;
  }
  // The frames that arrived at the sending end.
  std::vector<ViewerFrame> Arrived() const {
    std::vector<ViewerFrame> frames;
    uint8_t bytes[64];
    for (ssize_t n; (n = ::recv(fd[1], bytes, sizeof bytes, MSG_DONTWAIT)) >= 0;) {
      ViewerFrame frame;
      if (!IsFrame(Packet(bytes, bytes + n), frame)) fuzz::Fail("a packet sent that is not a frame");
      frames.push_back(frame);
    }
    return frames;
  }

  int fd[2] = {-1, -1};
};

void CheckDecode(const std::vector<Packet>& packets) {
  for (const Packet& p : packets) {
    ViewerFrame expected, decoded;
    const bool frame = IsFrame(p, expected);
    if (DecodeViewerFrame(p.data(), p.size(), decoded) != frame) fuzz::Fail("a packet decoded against the protocol");
    if (!frame) continue;
    const auto encoded = EncodeViewerFrame(decoded);
    if (!Same(decoded, expected) || Packet(encoded.begin(), encoded.end()) != p) {
      fuzz::Fail("a frame decoded and encoded again differs");
    }
  }
}

// After a hang-up, the empty packets that no other packet follows may be
// taken as the hang-up itself: nothing is lost with them.
void CheckReceive(const std::vector<Packet>& packets, bool hangUp) {
  Pair pair;
  const std::vector<Packet> sent = pair.Send(packets);
  if (hangUp) pair.CloseSender();
  size_t last = 0;  // the packets up to the last one with bytes
  for (size_t i = 0; i < sent.size(); ++i) {
    if (!sent[i].empty()) last = i + 1;
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    const Packet& p = sent[i];
    ViewerFrame expected, received;
    const ViewerReceipt receipt = ReceiveViewerFrame(pair.fd[0], received);
    if (hangUp && i >= last && receipt == ViewerReceipt::kClosed) break;
    const bool frame = IsFrame(p, expected);
    if (receipt != (frame ? ViewerReceipt::kFrame : ViewerReceipt::kOther) || (frame && !Same(received, expected))) {
      fuzz::Fail("a packet received as what it is not, a packet of", std::to_string(p.size()) + " bytes");
    }
  }
  ViewerFrame none;
  if (ReceiveViewerFrame(pair.fd[0], none) != (hangUp ? ViewerReceipt::kClosed : ViewerReceipt::kNothing)) {
    fuzz::Fail(hangUp ? "a hang-up not seen once all was read" : "a hang-up seen while the other side is there");
  }
}

// The program's request against the viewer's packets, which wait before it.
void CheckRequest(const std::vector<Packet>& packets, bool viewerGone, int32_t code) {
  Pair pair;
  const std::vector<Packet> sent = pair.Send(packets);
  if (viewerGone) pair.CloseSender();
  ViewerFrame request;
  request.code = code;
  ViewerFrame reply;
  const bool replied = RequestViewerReply(pair.fd[0], request, 0, reply);
  const ViewerFrame* expected = nullptr;
  ViewerFrame frames[kMaxPackets];
  for (size_t i = 0; i < sent.size() && expected == nullptr; ++i) {
    if (IsFrame(sent[i], frames[i]) && frames[i].code == code) expected = &frames[i];
  }
  if (viewerGone) {
    if (replied) fuzz::Fail("a reply taken from a viewer that has gone");
    return;
  }
  if (replied != (expected != nullptr) || (replied && !Same(reply, *expected))) {
    fuzz::Fail("the request did not take the first frame of its code as its reply");
  }
  const std::vector<ViewerFrame> arrived = pair.Arrived();
  if (arrived.size() != 1 || !Same(arrived[0], request)) fuzz::Fail("the request did not reach the viewer once");
}

// The viewer serves the program's packets.
void CheckServe(const std::vector<Packet>& packets, bool programGone) {
  static viewer::ViewerServer* server = new viewer::ViewerServer("");  // no listener: Serve only
  Pair pair;
  const std::vector<Packet> sent = pair.Send(packets);
  if (programGone) pair.CloseSender();
  bool hungUp = false;
  const std::vector<int32_t> codes = server->Serve(pair.fd[0], hungUp);
  std::vector<int32_t> expectedCodes;
  std::vector<ViewerFrame> expectedReplies;
  for (const Packet& p : sent) {
    ViewerFrame frame, reply;
    if (!IsFrame(p, frame)) continue;
    expectedCodes.push_back(frame.code);
    if (ViewerReplyTo(frame, reply)) expectedReplies.push_back(reply);
  }
  if (codes != expectedCodes) fuzz::Fail("the viewer handed on other codes than the frames'");
  if (hungUp != programGone) fuzz::Fail(programGone ? "the viewer missed a hang-up" : "the viewer saw a hang-up that was not");
  if (programGone) return;
  const std::vector<ViewerFrame> replies = pair.Arrived();
  bool same = replies.size() == expectedReplies.size();
  for (size_t i = 0; same && i < replies.size(); ++i) same = Same(replies[i], expectedReplies[i]);
  if (!same) fuzz::Fail("the viewer's replies are not one for each request, in order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  return fuzz::RunInput([&] {
    const uint8_t control = data[0];
    const std::vector<Packet> packets = PacketsOf(data + 1, size - 1);
    CheckDecode(packets);
    CheckReceive(packets, (control & 1) != 0);
    CheckRequest(packets, (control & 1) != 0, (control >> 2) & 7);
    CheckServe(packets, (control & 2) != 0);
  });
}
