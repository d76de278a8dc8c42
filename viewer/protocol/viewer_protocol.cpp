/*
 * Finds the socket path, then moves fixed-size frames over it. On the asking side,
 * ConnectViewerSocket opens a connection and RequestViewerReply alternates sending, receiving and
 * polling under one deadline; ProbeViewer and AskViewer build on it. On the answering side,
 * ViewerListener owns the bound socket, AcceptViewerClient takes connections from it, and
 * ViewerReplyTo fills in a reply that its caller has to send. The sockets made here are
 * non-blocking, so the time spent waiting for the other side is spent in WaitFor. Failures are
 * reported through return values, errno or ViewerListener::Error().
 */
#include "viewer/protocol/viewer_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace ek {
namespace {

using Clock = std::chrono::steady_clock;

// Lowest byte first, whatever the machine's byte order: 01 02 00 00 gives 0x0201, or 513. Each
// byte is widened to unsigned before the shift, so a high top byte never reaches a sign bit.
uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The inverse of Word: 513 is stored as 01 02 00 00.
void PutWord(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The socket address of the path; false when the path does not fit.
bool Address(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field, not equal to it: the copy below brings no terminator,
  // and the zeroed rest of the field supplies it.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at 0 because poll takes a negative timeout as "wait forever". A rest below one
  // millisecond also becomes 0, which makes poll look once and return.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events until the deadline; the events seen, 0 at the deadline.
short WaitFor(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{socket, events, 0};
    const int n = ::poll(&p, 1, Remaining(deadline));
    if (n > 0) return p.revents;
    if (n == 0) return 0;
    // A failed poll is reported as POLLERR, so callers that test for POLLIN or POLLOUT give up. An
    // interrupted one goes round again with the time that is left.
    if (errno != EINTR) return POLLERR;
  }
}

// After a read of no bytes: whether it was the end of the connection. A
// packet socket reads an empty packet as no bytes too; the connection has
// ended only when the other side has hung up and nothing is left to read
// (the packets it sent before it went are read first).
bool HungUpWithNothingLeft(int socket) {
  for (;;) {
    pollfd p{socket, POLLRDHUP, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (p.revents & (POLLERR | POLLNVAL)) != 0) return true;
    if ((p.revents & (POLLHUP | POLLRDHUP)) == 0) return false;
    int queued = 0;
    return ::ioctl(socket, FIONREAD, &queued) != 0 || queued == 0;
  }
}

// The folder of the socket: created when missing, then it must be a folder
// of this user closed to everyone else.
int CheckedFolder(const std::string& folder) {
  // An existing entry is no error yet; the checks below decide whether it will do.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link to a folder is refused with ENOTDIR.
  if (::lstat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // The mask 077 covers the group's and others' bits: 0700 passes, while 0750 leaves 050 and is
  // refused.
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return EACCES;
  return 0;
}

}  // namespace

std::array<uint8_t, kViewerFrameBytes> EncodeViewerFrame(const ViewerFrame& frame) {
  std::array<uint8_t, kViewerFrameBytes> bytes{};
  PutWord(bytes.data(), frame.id);
  PutWord(bytes.data() + 4, static_cast<uint32_t>(frame.code));
  PutWord(bytes.data() + 8, static_cast<uint32_t>(frame.lParam));
  return bytes;
}

bool DecodeViewerFrame(const void* bytes, size_t count, ViewerFrame& frame) {
  // The size is checked before any word is read, and frame stays untouched on either refusal.
  if (count != kViewerFrameBytes) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (Word(p) != ViewerMessageId()) return false;
  frame.id = Word(p);
  frame.code = static_cast<int32_t>(Word(p + 4));
  frame.lParam = static_cast<int32_t>(Word(p + 8));
  return true;
}

bool ViewerReplyTo(const ViewerFrame& request, ViewerFrame& reply) {
  // The reply is reset even when the result is false. Its id comes from ViewerFrame's default.
  reply = ViewerFrame{};
  reply.code = request.code;
  switch (request.code) {
    case kViewerProbe: reply.lParam = static_cast<int32_t>(ViewerMessageId()); return true;
    case kViewerHello:
    case kViewerGoodbye: return true;
    default: return false;
  }
}

int ViewerSocketPathIn(const std::string& runtimeFolder, const std::string& tempFolder, std::string& path) {
  path.clear();
  std::string folder;
  if (!runtimeFolder.empty()) {
    folder = runtimeFolder + "/Drafmont";
  } else {
    folder = tempFolder + "/Drafmont-" + std::to_string(::geteuid());
  }
  std::string socket = folder + "/" + std::string(kViewerMessageName);
  sockaddr_un address{};
  // Only the length matters here. Testing it before CheckedFolder means that a path too long to
  // use creates no folder.
  if (!Address(socket, address)) return ENAMETOOLONG;
  if (const int error = CheckedFolder(folder); error != 0) return error;
  path = std::move(socket);
  return 0;
}

int ViewerSocketPath(std::string& path) {
  // A runtime folder counts only when it is an absolute path.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimeFolder = runtime != nullptr && runtime[0] == '/' ? runtime : "";
  return ViewerSocketPathIn(runtimeFolder, platform::TempFolder(), path);
}

int ConnectViewerSocket(const std::string& path) {
  sockaddr_un address{};
  if (!Address(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // A Unix-domain connect does not wait: it is queued or refused at once.
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close may overwrite errno, and callers read the reason for the failed connect from it.
    const int error = errno;
    ::close(s);
    errno = error;
    return -1;
  }
  return s;
}

bool SendViewerFrame(int socket, const ViewerFrame& frame) {
  const auto bytes = EncodeViewerFrame(frame);
  ssize_t n = 0;
  do {
    n = ::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

bool RequestViewerReply(int socket, const ViewerFrame& request, int timeoutMs, ViewerFrame& reply) {
  // One deadline covers sending, waiting and skipped packets: if 150 of 200 ms go by before a
  // stray packet, 50 remain for the reply.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!SendViewerFrame(socket, request)) {
    // A full send buffer is worth waiting for; other errors end the request. This reads the errno
    // that send left in SendViewerFrame.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const short seen = WaitFor(socket, POLLOUT, deadline);
    if ((seen & POLLOUT) == 0 || (seen & (POLLHUP | POLLERR)) != 0) return false;
  }
  for (;;) {
    ViewerFrame frame;
    switch (ReceiveViewerFrame(socket, frame)) {
      case ViewerReceipt::kFrame:
        // The code pairs a reply with its request: a hello reply (2) met while waiting for goodbye
        // (3) is dropped and the loop reads on.
        if (frame.code == request.code) {
          reply = frame;
          return true;
        }
        break;  // a late reply to an earlier request
      case ViewerReceipt::kOther: break;
      case ViewerReceipt::kClosed: return false;
      case ViewerReceipt::kNothing:
        if ((WaitFor(socket, POLLIN, deadline) & POLLIN) == 0) return false;
        break;
    }
  }
}

ViewerReceipt ReceiveViewerFrame(int socket, ViewerFrame& frame) {
  // One byte more than a frame, so that a longer packet shows: 20 bytes arrive cut to 13 and fail
  // the size check, where a 12-byte buffer would make them look like a whole frame.
  uint8_t bytes[kViewerFrameBytes + 1];
  for (;;) {
    const ssize_t n = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0) {
      return DecodeViewerFrame(bytes, static_cast<size_t>(n), frame) ? ViewerReceipt::kFrame : ViewerReceipt::kOther;
    }
    if (n == 0) return HungUpWithNothingLeft(socket) ? ViewerReceipt::kClosed : ViewerReceipt::kOther;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? ViewerReceipt::kNothing : ViewerReceipt::kClosed;
  }
}

bool AskViewer(int socket, int32_t code, int timeoutMs) {
  ViewerFrame request;
  request.code = code;
  ViewerFrame reply;
  return RequestViewerReply(socket, request, timeoutMs, reply);
}

int ProbeViewer(const std::string& path) {
  const int s = ConnectViewerSocket(path);
  if (s < 0) return -1;
  ViewerFrame probe;
  probe.code = kViewerProbe;
  ViewerFrame reply;
  // On success the open socket passes to the caller, who must close it; on any other outcome it is
  // closed here.
  if (RequestViewerReply(s, probe, kViewerProbeTimeoutMs, reply) &&
      static_cast<uint32_t>(reply.lParam) == ViewerMessageId()) {
    return s;
  }
  ::close(s);
  return -1;
}

bool ViewerSocketLive(int socket) {
  if (socket < 0) return false;
  pollfd p{socket, POLLRDHUP, 0};
  // The zero timeout makes this a glance, not a wait. An interrupted poll says nothing about the
  // connection, so it counts as live.
  if (::poll(&p, 1, 0) < 0) return errno == EINTR;
  return (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) == 0;
}

ViewerListener::ViewerListener(std::string path) : path_(std::move(path)) {
  sockaddr_un address{};
  if (!Address(path_, address)) {
    error_ = ENAMETOOLONG;
    return;
  }
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0) {
    // Only a socket is cleared away, which bind needs since it refuses an existing path. Any other
    // kind of file stays and gives EEXIST.
    if (!S_ISSOCK(st.st_mode)) {
      error_ = EEXIST;
      return;
    }
    ::unlink(path_.c_str());
  }
  socket_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    error_ = errno;
    return;
  }
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 16) != 0 ||
      ::lstat(path_.c_str(), &st) != 0) {
    error_ = errno;
    ::close(socket_);
    socket_ = -1;
    return;
  }
  // st was filled again after bind, so this is the new socket's inode, which the destructor
  // compares.
  inode_ = st.st_ino;
}

ViewerListener::~ViewerListener() {
  // A listener that failed to start leaves the path alone.
  if (socket_ < 0) return;
  ::close(socket_);
  struct stat st {};
  // A different inode means that another listener has since bound the path, and its socket must
  // stay.
  if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
}

int AcceptViewerClient(int listener) {
  for (;;) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client >= 0 || errno != EINTR) return client;
  }
}

}  // namespace ek
