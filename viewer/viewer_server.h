// The viewer's end of the message: a listening socket and the programs
// connected to it. It answers a probe with the message's id and a hello or
// a goodbye at once, and hands every code it received to its owner, which
// watches the descriptors with its own event loop. No toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/protocol/viewer_protocol.h"

namespace ek::viewer {

// Only one viewer serves a socket at a time: the one that holds the lock
// file beside it ("<socket>.lock", an exclusive advisory lock) for as long as
// it lives. Only the holder looks at the socket and binds it, so two viewers
// started at the same moment never both listen: the second waits until the
// first answers, and then leaves it the socket, or until the first has ended,
// and then serves itself. A socket that no holder keeps is stale, whatever
// stands at it, and is replaced as before.
enum class ViewerClaim {
  kHeld,      // this process holds the lock: it serves the socket
  kAnswered,  // another viewer holds it and answers the probe: leave
  kSilent,    // another viewer held it and did not answer within the wait
  kFailed,    // the lock file could not be opened or locked; Error() says why
};

class ViewerSocketClaim {
 public:
  // Takes the lock, or waits at most `wait` for the viewer that holds it to
  // answer or to end, checking every 20 ms.
  ViewerSocketClaim(const std::string& socketPath, std::chrono::milliseconds wait);
  // Lets the lock go.
  ~ViewerSocketClaim();
  ViewerSocketClaim(const ViewerSocketClaim&) = delete;
  ViewerSocketClaim& operator=(const ViewerSocketClaim&) = delete;

  ViewerClaim Outcome() const { return outcome_; }
  int Error() const { return error_; }

 private:
  int lock_ = -1;
  ViewerClaim outcome_ = ViewerClaim::kFailed;
  int error_ = 0;
};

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
