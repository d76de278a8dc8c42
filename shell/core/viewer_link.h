// The link with the drawing viewer Drafmont: finds the viewer or starts it,
// greets it, tells it when the drawings changed and says goodbye. It talks
// through the viewer's socket (viewer/protocol/viewer_protocol.h).
//
// Connect: nothing while the connection is live (open, and the viewer has not
// hung up). Else the socket is probed (200 ms); a viewer that replies the
// message's id is taken and greeted (hello, 2000 ms). Else the viewer program
// "<program folder>/../Drafmont/Drafmont" is started with "-X": its standard
// streams on /dev/null, no other descriptor of this process, its own process
// group, the default signal dispositions. When it cannot be started, box
// 20248 names the error, the program and "-X". A started viewer is probed
// until it answers, for at most 10 s; one that does not is killed (SIGKILL)
// and the link stays unconnected. One that answers is greeted and the main
// window is brought back to the front.
//
// A viewer that cannot be started (box 20248) is said once: later connects
// that fail in the same way go on without a viewer in silence, until a
// viewer has been connected again.
//
// Every viewer the link started is waited for by a thread of its own and
// reaped as soon as it ends, whatever the link is doing then (a viewer that
// found another one answering ends at once, long after the link took that
// other one): none is left a zombie. A viewer still running when the program
// ends runs on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/protocol/viewer_protocol.h"

namespace ek {

struct ViewerLinkOptions {
  // The viewer program; empty: the program folder's "../Drafmont/Drafmont".
  std::string program;
  // How long a started viewer has to answer the probe.
  std::chrono::milliseconds startWait{10000};
};

// What the last Connect did.
enum class ViewerConnectOutcome : int32_t {
  kNone = 0,
  kLive,          // the connection was live: nothing done
  kFound,         // a running viewer answered and was greeted
  kStarted,       // the viewer was started, answered and was greeted
  kStartFailed,   // the program could not be started (box 20248)
  kNoAnswer,      // the started viewer did not answer in time: killed
  kEnded,         // the started viewer ended before it answered
  kSocketRefused, // the socket's folder or path is refused (box 20248)
};

class CADWindowLink {
 public:
  CADWindowLink();
  virtual ~CADWindowLink();
  CADWindowLink(const CADWindowLink&) = delete;
  CADWindowLink& operator=(const CADWindowLink&) = delete;

  // Forgets the viewer (its connection is closed).
  virtual void Reset();
  // Finds or starts the viewer and greets it.
  virtual void Connect();
  // Connects first when the connection is not live; 0 when there is still no
  // viewer, else whether the code was sent (it is not waited for).
  virtual int32_t Post(int32_t code, int32_t lParam);
  // Goodbye when live, then the viewer is forgotten.
  virtual void Disconnect();
  // Goodbye when live; the connection stays.
  virtual void SayGoodbye();

  // The connection is open and the viewer has not hung up.
  bool Connected() const;

  ViewerLinkOptions options;
  // Brings the program's main window back to the front after the viewer was
  // started; nothing when unset.
  std::function<void()> raiseFrame;

  ViewerConnectOutcome LastOutcome() const { return lastOutcome_; }
  // The process of the last start; 0 when none was started.
  pid_t LastStarted() const { return lastStarted_; }
  // The wait status of the last started viewer once it was reaped; -1 while
  // it runs (or when none was started).
  int LastStartedStatus() const;

  // The viewers this link started and their ends.
  struct Children;

 protected:
  int socket_ = -1;  // the connection, -1 while unconnected

 private:
  std::string ViewerProgram() const;
  void Greet();
  void StartViewer(const std::string& socketPath);
  void ShowStartError(int error, const std::string& program);
  void Reap();

  std::shared_ptr<Children> children_;
  ViewerConnectOutcome lastOutcome_ = ViewerConnectOutcome::kNone;
  pid_t lastStarted_ = 0;
  bool startErrorSaid_ = false;  // box 20248 shown since the last connection
};

}  // namespace ek
