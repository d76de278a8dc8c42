// Tables that hand out non-zero 32-bit ids for objects the application layer
// keeps in 4-byte fields of its records (files, memory blocks). Ids are never
// reused while the object lives, and 0 always means "none".
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace ek::platform {

template <typename T>
class HandleTable {
 public:
  // Stores the object and returns its id (never 0).
  uint32_t Add(T value) {
    do {
      ++next_;
    } while (next_ == 0 || items_.count(next_) != 0);
    items_.emplace(next_, std::move(value));
    return next_;
  }

  T* Find(uint32_t id) {
    if (id == 0) return nullptr;
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
  }

  // Removes the object; false when the id is unknown.
  bool Remove(uint32_t id, T* removed = nullptr) {
    auto it = items_.find(id);
    if (id == 0 || it == items_.end()) return false;
    if (removed != nullptr) *removed = std::move(it->second);
    items_.erase(it);
    return true;
  }

  size_t Size() const { return items_.size(); }

 private:
  std::unordered_map<uint32_t, T> items_;
  uint32_t next_ = 0;
};

}  // namespace ek::platform
