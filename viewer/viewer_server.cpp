#include "viewer/viewer_server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace ek::viewer {

ViewerSocketClaim::ViewerSocketClaim(const std::string& socketPath, std::chrono::milliseconds wait) {
  const std::string lockPath = socketPath + ".lock";
  lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) {
    error_ = errno;
    return;
  }
  // The first check is made at once, the last at the end of the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
      outcome_ = ViewerClaim::kHeld;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = errno;
      break;
    }
    if (const int other = ProbeViewer(socketPath); other >= 0) {
      ::close(other);
      outcome_ = ViewerClaim::kAnswered;
      break;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      outcome_ = ViewerClaim::kSilent;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
  }
  ::close(lock_);
  lock_ = -1;
}

// The lock file stays: removing it would let a viewer that opened it a
// moment before lock a file no longer at the path, beside a newcomer that
// locks the new one.
ViewerSocketClaim::~ViewerSocketClaim() {
  if (lock_ >= 0) ::close(lock_);
}

ViewerServer::~ViewerServer() {
  for (int client : clients_) ::close(client);
}

int ViewerServer::Accept() {
  stalled_ = false;
  if (listener_.Socket() < 0) return -1;
  const int client = AcceptViewerClient(listener_.Socket());
  if (client >= 0) {
    clients_.push_back(client);
  } else {
    stalled_ = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
  }
  return client;
}

std::vector<int32_t> ViewerServer::Serve(int client, bool& hungUp) {
  hungUp = false;
  std::vector<int32_t> codes;
  for (;;) {
    ViewerFrame request;
    switch (ReceiveViewerFrame(client, request)) {
      case ViewerReceipt::kFrame: {
        codes.push_back(request.code);
        ViewerFrame reply;
        if (ViewerReplyTo(request, reply)) SendViewerFrame(client, reply);
        break;
      }
      case ViewerReceipt::kOther: break;
      case ViewerReceipt::kNothing: return codes;
      case ViewerReceipt::kClosed:
        hungUp = true;
        return codes;
    }
  }
}

void ViewerServer::Close(int client) {
  const auto at = std::find(clients_.begin(), clients_.end(), client);
  if (at == clients_.end()) return;
  clients_.erase(at);
  ::close(client);
}

}  // namespace ek::viewer
