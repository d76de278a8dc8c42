/*
 * Runs a small poll loop in its own thread that plays the viewer's end of the socket. Run()
 * accepts clients, reads their frames, hands each code to Record() and sends the reply the
 * behaviour allows. The recorded codes and the client count are shared with the test's thread
 * under `mutex_`, and `changed_` wakes the waiting methods when either may satisfy them. The
 * destructor ends the loop by writing a byte to the wake pipe, and joins the thread before it
 * closes the pipe.
 */
#include "tests/support/fake_viewer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ek::test {

FakeViewer::FakeViewer(std::string socketPath, FakeViewerBehaviour behaviour, std::function<void(int32_t)> onCode)
    : behaviour_(behaviour), onCode_(std::move(onCode)), listener_(std::move(socketPath)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  // Started last, once the pipe and the other members that Run() uses are ready.
  thread_ = std::thread([this] { Run(); });
}

FakeViewer::~FakeViewer() {
  if (wake_[1] >= 0) {
    const char stop = 's';
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
  }
  thread_.join();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

std::vector<int32_t> FakeViewer::Codes() const {
  std::lock_guard lock(mutex_);
  return codes_;
}

bool FakeViewer::WaitForCodes(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return codes_.size() >= count; });
}

bool FakeViewer::WaitForNoClients(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // True at once when no client has connected yet, so a test should first see a code arrive.
  return changed_.wait_for(lock, timeout, [&] { return clients_ == 0; });
}

void FakeViewer::Record(int32_t code) {
  {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
  }
  // Called without the lock, so that the callback may itself call Codes().
  if (onCode_) onCode_(code);
  changed_.notify_all();
}

void FakeViewer::Run() {
  struct Client {
    int fd;
    bool reading;
  };
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> polled;
    polled.push_back({wake_[0], POLLIN, 0});
    polled.push_back({listener_.Socket(), POLLIN, 0});
    // A client no longer read stays in the set with no events asked for: poll still reports its
    // hang-up. Its place is kept too, as client i is found at polled[i + 2].
    for (const Client& c : clients) polled.push_back({c.fd, static_cast<short>(c.reading ? POLLIN : 0), 0});
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (polled[0].revents != 0) break;
    std::vector<Client> kept;
    for (size_t i = 0; i < clients.size(); ++i) {
      Client c = clients[i];
      const short seen = polled[i + 2].revents;
      // A hang-up with data still waiting is not the end yet: the frames are read first, one per
      // turn of the loop.
      bool gone = (seen & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (seen & POLLIN) == 0;
      if ((seen & POLLIN) != 0) {
        ViewerFrame request;
        const ViewerReceipt receipt = ReceiveViewerFrame(c.fd, request);
        if (receipt == ViewerReceipt::kClosed) {
          gone = true;
        } else if (receipt == ViewerReceipt::kFrame) {
          Record(request.code);
          ViewerFrame reply;
          if (behaviour_.replies && ViewerReplyTo(request, reply)) {
            if (request.code == kViewerProbe) reply.lParam = behaviour_.probeAnswer;
            SendViewerFrame(c.fd, reply);
          }
          if (behaviour_.stopsReading && request.code == kViewerHello) c.reading = false;
        }
      }
      if (gone) {
        ::close(c.fd);
        std::lock_guard lock(mutex_);
        --clients_;
        changed_.notify_all();
      } else {
        kept.push_back(c);
      }
    }
    clients.swap(kept);
    // Accepted after the clients were served, since a new client has no entry in `polled` this
    // turn.
    if ((polled[1].revents & POLLIN) != 0) {
      const int fd = AcceptViewerClient(listener_.Socket());
      if (fd >= 0) {
        clients.push_back({fd, true});
        std::lock_guard lock(mutex_);
        ++clients_;
      }
    }
  }
  for (const Client& c : clients) ::close(c.fd);
  std::lock_guard lock(mutex_);
  clients_ = 0;
  changed_.notify_all();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so even a zero time-out tests the condition once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace ek::test
