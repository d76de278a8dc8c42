// The link with the drawing viewer: finds or starts the viewer, greets it,
// tells it when the drawings changed and says goodbye. This build has no
// viewer to talk to yet: every operation leaves the link unconnected and
// sends nothing, so the frame and the commands run as they will with it.
#pragma once

#include <cstdint>

namespace ek {

// Codes the link sends to the viewer.
enum : int32_t { kViewerProbe = 1, kViewerHello = 2, kViewerGoodbye = 3, kViewerDataChanged = 4 };

class CADWindowLink {
 public:
  CADWindowLink() = default;
  virtual ~CADWindowLink() = default;
  CADWindowLink(const CADWindowLink&) = delete;
  CADWindowLink& operator=(const CADWindowLink&) = delete;

  // Forgets the viewer's window.
  virtual void Reset();
  // Finds or starts the viewer and greets it.
  virtual void Connect();
  // Connects first when needed; non-zero when the code was posted.
  virtual int32_t Post(int32_t code, int32_t lParam);
  // Goodbye, then the window is forgotten.
  virtual void Disconnect();
  // Goodbye only.
  virtual void SayGoodbye();

  bool Connected() const { return window_ != 0; }

 protected:
  uint32_t window_ = 0;  // the viewer's window, 0 while unconnected
};

}  // namespace ek
