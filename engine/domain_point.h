// The point of a resisting domain, the row of the domain packets that every
// part of the engine, the drawings and the reports read, and the rows of a
// domain as a calculation gives them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "store/scoped_block.h"

namespace ek {

// One point of a domain (packets 6003, 6004, 6007): the actions and the
// strain plane (ez + cx·x + cy·y) that gives them.
struct DomainPoint {
  double n = 0.0;
  double mx = 0.0;
  double my = 0.0;
  double ez = 0.0;
  double cx = 0.0;
  double cy = 0.0;
};
static_assert(sizeof(DomainPoint) == 48);
static_assert(offsetof(DomainPoint, ez) == 24);

// Rows of a domain that a calculation gives back, in a memory block of the
// application that the holder owns; none until the calculation makes them.
class DomainRows {
 public:
  DomainRows() = default;
  // count rows, all zero (none for count 0 or less).
  explicit DomainRows(int32_t count) {
    if (count <= 0) return;
    block_ = ScopedBlock(int64_t{count} * static_cast<int64_t>(sizeof(DomainPoint)));
    count_ = count;
  }
  DomainRows(DomainRows&& other) noexcept : block_(std::move(other.block_)), count_(other.count_) {
    other.count_ = 0;
  }
  DomainRows& operator=(DomainRows&& other) {
    block_ = std::move(other.block_);
    count_ = other.count_;
    if (this != &other) other.count_ = 0;
    return *this;
  }

  int32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The rows (nullptr for none), at one address as long as they are held.
  DomainPoint* Data() const { return count_ > 0 ? block_.As<DomainPoint>() : nullptr; }
  int32_t Bytes() const { return count_ * static_cast<int32_t>(sizeof(DomainPoint)); }

 private:
  ScopedBlock block_;
  int32_t count_ = 0;
};

}  // namespace ek
