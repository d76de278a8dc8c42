// A stand-in for the drawing viewer without a toolkit: it listens at the
// viewer's socket in a thread of its own, records every code it receives, in
// order, from every client, and answers as it is told. The program
// ek_fake_viewer (fake_viewer_main.cpp) runs one as a process for the tests
// that start the viewer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "viewer/protocol/viewer_protocol.h"

namespace ek::test {

struct FakeViewerBehaviour {
  // What a probe is answered with.
  int32_t probeAnswer = static_cast<int32_t>(ViewerMessageId());
  // False: nothing is ever answered (requests are read and recorded).
  bool replies = true;
  // True: a client is read no more after its hello.
  bool stopsReading = false;
};

class FakeViewer {
 public:
  // Listens at the path (replacing a socket there); the thread runs until
  // the fake is destroyed. onCode, when set, is called from that thread with
  // each code as it is recorded.
  explicit FakeViewer(std::string socketPath, FakeViewerBehaviour behaviour = {},
                      std::function<void(int32_t code)> onCode = {});
  ~FakeViewer();
  FakeViewer(const FakeViewer&) = delete;
  FakeViewer& operator=(const FakeViewer&) = delete;

  bool Listening() const { return listener_.Socket() >= 0; }
  std::vector<int32_t> Codes() const;
  // Waits until at least count codes were recorded; false at the time-out.
  bool WaitForCodes(size_t count, std::chrono::milliseconds timeout) const;
  // Waits until no client is connected; false at the time-out.
  bool WaitForNoClients(std::chrono::milliseconds timeout) const;

 private:
  void Run();
  void Record(int32_t code);

  FakeViewerBehaviour behaviour_;
  std::function<void(int32_t)> onCode_;
  ViewerListener listener_;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<int32_t> codes_;
  size_t clients_ = 0;
  std::thread thread_;
};

// Checks the condition until it holds or the time is up, every few
// milliseconds; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace ek::test
