#pragma once

#include <memory>
#include <utility>

namespace aps {

// An owning pointer that copies its object when it is copied: for members
// that most objects leave empty and that are moved out of line to keep the
// object small, while the holder stays copyable as if they were held by
// value. Empty stays empty on copy.
template <class T>
class DeepCopyPtr {
 public:
  DeepCopyPtr() = default;
  DeepCopyPtr(const DeepCopyPtr& other) : object_(other.object_ ? new T(*other.object_) : nullptr) {}
  DeepCopyPtr(DeepCopyPtr&& other) noexcept = default;
  DeepCopyPtr& operator=(const DeepCopyPtr& other) {
    if (this != &other) object_.reset(other.object_ ? new T(*other.object_) : nullptr);
    return *this;
  }
  DeepCopyPtr& operator=(DeepCopyPtr&& other) noexcept = default;

  T* get() const { return object_.get(); }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_.get(); }
  explicit operator bool() const { return static_cast<bool>(object_); }
  void reset(T* object = nullptr) { object_.reset(object); }

  // For values with empty(): the object, or one empty T that every empty
  // holder shares; and holding a value only when it is not empty.
  const T& valueOrEmpty() const {
    static const T empty{};
    return object_ ? *object_ : empty;
  }
  void assignOrClear(T value) { object_.reset(value.empty() ? nullptr : new T(std::move(value))); }
  // Lets `change` work on the value as if it were held in place (an empty
  // one when none is held), then holds the result only when it is not
  // empty; a throw leaves the value as it was.
  template <class Change>
  void edit(Change change) {
    T value = valueOrEmpty();
    change(value);
    assignOrClear(std::move(value));
  }

 private:
  std::unique_ptr<T> object_;
};

}  // namespace aps
