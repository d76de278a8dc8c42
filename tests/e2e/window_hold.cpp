// ek_window_hold: holds a program at a paint of one of its windows, so that
// an end-to-end script can photograph the window and queue a click on it
// however fast the program runs on.
//   ek_window_hold <pid> <caption>
// Watches the display ($DISPLAY) for a top-level window titled <caption>;
// as soon as the window is painted (the DAMAGE extension reports it), the
// process <pid> is stopped (SIGSTOP). Nothing is polled: the program is
// stopped from the event of its paint, a step or so after the paint, long
// before the end of a calculation that takes many steps. Lines on stdout:
//   ready            the display is watched: the script may start the command
//   stopped <window> the process is stopped, the window (decimal id) painted
//   gone             the window was destroyed before it could be held
// Commands on stdin, one a line:
//   next             continue until the window's next paint, then stop again
//   go               continue the process and end
// At the end of stdin the process is continued as by "go", so that a script
// that fails never leaves it stopped. Exit code 0, or 1 with a line on
// stderr (no display, no DAMAGE extension, the process gone).
#include <signal.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "ek_window_hold: %s\n", why.c_str());
  return 1;
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The state letter of /proc/<pid>/stat ('T' once stopped), 0 when it is gone.
char ProcessState(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char buffer[512] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  // "pid (name) S ...": the name may hold blanks and parentheses.
  const char* close = std::strrchr(buffer, ')');
  if (n == 0 || close == nullptr || close[1] != ' ') return 0;
  return close[2];
}

class Holder {
 public:
  Holder(xcb_connection_t* c, pid_t pid, std::string caption) : c_(c), pid_(pid), caption_(std::move(caption)) {}

  bool Start(std::string& why) {
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
      why = "the display has no DAMAGE extension";
      return false;
    }
    damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    Reply<xcb_damage_query_version_reply_t> version(
        xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
    if (!version) {
      why = "the DAMAGE extension does not answer";
      return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    netWmName_ = Atom("_NET_WM_NAME");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (!Checked(xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask))) {
      why = "the root window cannot be watched";
      return false;
    }
    return true;
  }

  // Handles the display's events until the process is stopped at a paint
  // of the window ("stopped") or the window went ("gone"); false when the
  // display went.
  bool HoldAtPaint(std::string& outcome) {
    while (true) {
      Reply<xcb_generic_event_t> event(xcb_wait_for_event(c_));
      if (!event) return false;
      const uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
        if (e->parent == root_) Watch(e->window);
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (target_ == XCB_NONE && watched_.count(e->window) != 0) Consider(e->window);
      } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
        watched_.erase(e->window);
        if (e->window == target_) {
          outcome = "gone";
          return true;
        }
      } else if (type == damageEvent_) {
        const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
        if (target_ != XCB_NONE && e->drawable == target_) {
          ::kill(pid_, SIGSTOP);
          if (!WaitStopped()) return false;
          // What the program painted before it stopped is taken as seen:
          // the next report is of a paint after the next "next".
          xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
          if (Drain()) {
            // The window went between its paint and the stop.
            Continue();
            outcome = "gone";
          } else {
            outcome = "stopped " + std::to_string(target_);
          }
          return true;
        }
      }
    }
  }

  bool Continue() { return ::kill(pid_, SIGCONT) == 0; }

 private:
  bool Checked(xcb_void_cookie_t cookie) {
    Reply<xcb_generic_error_t> error(xcb_request_check(c_, cookie));
    return !error;
  }

  // A new top-level window: its name is watched (set now or later).
  void Watch(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (!Checked(xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, &mask))) return;  // gone already
    watched_.insert(window);
    if (target_ == XCB_NONE) Consider(window);
  }

  // Takes the window as the one to hold when it bears the caption.
  void Consider(xcb_window_t window) {
    if (Name(window) != caption_) return;
    target_ = window;
    damage_ = xcb_generate_id(c_);
    xcb_damage_create(c_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(c_);
  }

  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // The window's title (the toolkit sets both names, the first in UTF-8).
  std::string Name(xcb_window_t window) {
    for (const xcb_atom_t atom : {netWmName_, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
      if (atom == XCB_ATOM_NONE) continue;
      Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
      if (!value || value->format != 8) continue;
      const int length = xcb_get_property_value_length(value.get());
      if (length > 0) {
        return {static_cast<const char*>(xcb_get_property_value(value.get())), static_cast<size_t>(length)};
      }
    }
    return {};
  }

  // The stop is asked for; it has taken once the process shows it.
  bool WaitStopped() {
    while (true) {
      const char state = ProcessState(pid_);
      if (state == 0) return false;
      if (state == 'T' || state == 't') return true;
      ::usleep(1000);
    }
  }

  // Drops the reports of paints made before the stop: after a round trip
  // every one of them is in the queue. True when the window went meanwhile.
  bool Drain() {
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    bool gone = false;
    while (true) {
      Reply<xcb_generic_event_t> event(xcb_poll_for_queued_event(c_));
      if (!event) return gone;
      if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
        watched_.erase(e->window);
        gone = gone || e->window == target_;
      }
    }
  }

  xcb_connection_t* c_;
  pid_t pid_;
  std::string caption_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE;
  uint8_t damageEvent_ = 0;
  std::set<xcb_window_t> watched_;
  xcb_window_t target_ = XCB_NONE;
  xcb_damage_damage_t damage_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: ek_window_hold <pid> <caption>");
  char* end = nullptr;
  const long pid = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || pid <= 1) return Fail("no process " + std::string(argv[1]));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return Fail("no display");
  Holder holder(c, static_cast<pid_t>(pid), argv[2]);
  std::string why;
  if (!holder.Start(why)) return Fail(why);
  Say("ready");
  int rc = 0;
  bool stopped = false;
  std::string outcome;
  if (holder.HoldAtPaint(outcome)) {
    stopped = outcome != "gone";
    Say(outcome);
    char line[64];
    while (stopped && std::fgets(line, sizeof line, stdin) != nullptr) {
      if (std::strcmp(line, "next\n") != 0) break;
      if (!holder.Continue() || !holder.HoldAtPaint(outcome)) {
        rc = Fail("the process or the display went");
        stopped = false;
        break;
      }
      stopped = outcome != "gone";
      Say(outcome);
    }
  } else {
    rc = Fail("the process or the display went");
  }
  if (stopped) holder.Continue();
  xcb_disconnect(c);
  return rc;
}
