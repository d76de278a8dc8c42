#include "viewer/viewer_server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ek::viewer {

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
