// The message that the program and the drawing viewer exchange, and the
// socket that carries it. Both sides use this file; it needs only the
// standard library and POSIX.
//
// The message has one id, "YYYToCADMessage"'s, and carries a code and a
// parameter: a frame of three little-endian 32-bit words (id, code, lParam).
// It travels over a Unix-domain socket of sequenced packets, so that a frame
// arrives whole or not at all and a hang-up of either side is seen at once.
//
//   code 1 probe          the viewer replies the id as lParam  (200 ms)
//   code 2 hello          the viewer replies lParam 0          (2000 ms)
//   code 3 goodbye        the viewer replies lParam 0          (2000 ms)
//   code 4 data changed   sent without waiting; no reply
//
// A reply is a frame with the id and code of the request. A request whose
// reply does not come within its time is abandoned.
//
// The socket is "$XDG_RUNTIME_DIR/Drafmont/YYYToCADMessage", or without a
// runtime folder "<temporary folder>/Drafmont-<uid>/YYYToCADMessage". Its
// folder must be a folder of this user that no one else may enter (0700):
// another folder is refused, and so is a path longer than a socket address
// holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

inline constexpr std::string_view kViewerMessageName = "YYYToCADMessage";

// Codes of the message.
enum : int32_t { kViewerProbe = 1, kViewerHello = 2, kViewerGoodbye = 3, kViewerDataChanged = 4 };

// How long the program waits for a reply, in milliseconds.
inline constexpr int kViewerProbeTimeoutMs = 200;
inline constexpr int kViewerReplyTimeoutMs = 2000;

// The message's id: a value of the registered-message range 0xC000-0xFFFF
// derived from its name, the same in every process and every run.
constexpr uint32_t ViewerMessageId() {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : kViewerMessageName) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return 0xC000u + hash % 0x4000u;
}

inline constexpr size_t kViewerFrameBytes = 12;

struct ViewerFrame {
  uint32_t id = ViewerMessageId();
  int32_t code = 0;
  int32_t lParam = 0;
};

std::array<uint8_t, kViewerFrameBytes> EncodeViewerFrame(const ViewerFrame& frame);
// False unless the bytes are exactly one frame of the message's id.
bool DecodeViewerFrame(const void* bytes, size_t count, ViewerFrame& frame);

// What a viewer answers a request with: true and the reply for codes 1-3,
// false for a code that takes no reply.
bool ViewerReplyTo(const ViewerFrame& request, ViewerFrame& reply);

// The socket's path; its folder is created (0700) when missing. Returns 0, or
// the error that refuses it: ENOTDIR (the folder is not a folder), EACCES (not
// this user's, or open to others), ENAMETOOLONG (over a socket address), or
// that of the folder's creation. runtimeFolder and tempFolder stand for
// $XDG_RUNTIME_DIR (empty: none) and the temporary folder.
int ViewerSocketPathIn(const std::string& runtimeFolder, const std::string& tempFolder, std::string& path);
// The same for this process's environment.
int ViewerSocketPath(std::string& path);

// The program's side. A connected socket (non-blocking, closed on exec), or
// -1 with errno set.
int ConnectViewerSocket(const std::string& path);
// Sends one frame without waiting; false when it cannot be sent now (the
// viewer is not reading) or the viewer has gone.
bool SendViewerFrame(int socket, const ViewerFrame& frame);
// Sends the request and waits at most timeoutMs, in all, for its reply;
// replies to earlier requests met on the way are passed over. False when no
// reply came in time or the viewer has gone.
bool RequestViewerReply(int socket, const ViewerFrame& request, int timeoutMs, ViewerFrame& reply);
// Sends a request of the code and waits at most timeoutMs for its reply;
// true when it came.
bool AskViewer(int socket, int32_t code, int timeoutMs = kViewerReplyTimeoutMs);
// Probes the viewer at the path (200 ms): the connection when it replied the
// message's id, else -1 (nothing listens, no reply in time, another answer).
int ProbeViewer(const std::string& path);
// True while the socket is connected and the viewer has not hung up.
bool ViewerSocketLive(int socket);

// Receives one packet without waiting.
enum class ViewerReceipt {
  kFrame,    // a frame of the message
  kOther,    // a packet that is not one, an empty one included (dropped)
  kNothing,  // nothing waiting
  kClosed,   // the other side hung up and all it sent is read, or the socket failed
};
ViewerReceipt ReceiveViewerFrame(int socket, ViewerFrame& frame);

// The viewer's side: a listening socket (non-blocking, closed on exec) at
// the path, replacing a socket left there. Closing it removes the socket,
// unless another viewer has put its own in its place since.
class ViewerListener {
 public:
  explicit ViewerListener(std::string path);
  ~ViewerListener();
  ViewerListener(const ViewerListener&) = delete;
  ViewerListener& operator=(const ViewerListener&) = delete;

  // -1 when it could not listen; Error() says why (EEXIST: something that
  // is not a socket stands at the path).
  int Socket() const { return socket_; }
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int socket_ = -1;
  int error_ = 0;
  unsigned long long inode_ = 0;
};
// The next client waiting (non-blocking, closed on exec); -1 when none.
int AcceptViewerClient(int listener);

}  // namespace ek
