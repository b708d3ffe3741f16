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
  // The held object, made (value-initialised) on first use: for writers
  // that fill one member of an out-of-line group.
  T& made() {
    if (!object_) object_.reset(new T());
    return *object_;
  }

  // The object, or one value-initialised T that every empty holder shares;
  // and, for values with empty(), holding a value only when it is not empty.
  const T& valueOrEmpty() const {
    static const T empty{};
    return object_ ? *object_ : empty;
  }
  void assignOrClear(T value) { object_.reset(value.empty() ? nullptr : new T(std::move(value))); }
  // Lets go of a held value that has become empty.
  void clearIfEmpty() {
    if (object_ && object_->empty()) object_.reset();
  }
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
