// What a scope made in part goes back when an exception leaves it (memory
// refused to a command unwinds the command to the shell): the guard runs its
// undo then, and only then. A scope left the ordinary way, by its end or a
// return, leaves what it made to its owner.
#pragma once

#include <exception>
#include <utility>

namespace ek::platform {

template <typename Undo>
class OnUnwind {
 public:
  explicit OnUnwind(Undo undo) : undo_(std::move(undo)) {}
  ~OnUnwind() {
    if (std::uncaught_exceptions() > exceptions_) undo_();
  }
  OnUnwind(const OnUnwind&) = delete;
  OnUnwind& operator=(const OnUnwind&) = delete;

 private:
  Undo undo_;
  const int exceptions_ = std::uncaught_exceptions();
};

}  // namespace ek::platform
