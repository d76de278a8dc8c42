// The viewer's end of the message: a listening socket and the programs
// connected to it. It answers a probe with the message's id and a hello or
// a goodbye at once, and hands every code it received to its owner, which
// watches the descriptors with its own event loop. No toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/protocol/viewer_protocol.h"

namespace ek::viewer {

class ViewerServer {
 public:
  // Listens at the path, replacing a socket left there.
  explicit ViewerServer(std::string socketPath) : listener_(std::move(socketPath)) {}
  // Closes every connection; the socket goes with the listener.
  ~ViewerServer();
  ViewerServer(const ViewerServer&) = delete;
  ViewerServer& operator=(const ViewerServer&) = delete;

  const ViewerListener& Listener() const { return listener_; }

  // A waiting program's connection; -1 when none waits, or when none can
  // be taken now for want of descriptors or memory: Stalled() then says so,
  // and the connection waits in the listener's queue until Accept is called
  // again with a descriptor free (the listener stays readable meanwhile).
  int Accept();
  bool Stalled() const { return stalled_; }
  // Reads what the client sent, answers the requests and returns the codes
  // in order; hungUp is set when the client has gone (Close it then).
  std::vector<int32_t> Serve(int client, bool& hungUp);
  void Close(int client);
  size_t Clients() const { return clients_.size(); }

 private:
  ViewerListener listener_;
  std::vector<int> clients_;
  bool stalled_ = false;
};

}  // namespace ek::viewer
