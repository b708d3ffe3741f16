#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace aps {

// A weak reference that a hot comparison can read without taking a share.
// Sorting the operations asks every pair for its work order; locking the
// plan unit's weak reference to it and releasing it again were two atomic
// counter updates per side and a visit to the counters' memory, a good part
// of sorting many operations. lock() answers as the weak pointer does.
// peek() gives the object without a share, null once its last owner has let
// go, for a caller that reads it at once while its owners (the context
// holds every work order for the whole run) keep it alive.
template <class T>
class PeekableWeakPtr {
 public:
  PeekableWeakPtr() = default;
  template <class Y>
  PeekableWeakPtr(const boost::shared_ptr<Y>& owner) : weak_(owner), raw_(owner.get()) {}
  template <class Y>
  PeekableWeakPtr(const boost::weak_ptr<Y>& weak) : PeekableWeakPtr(weak.lock()) {}

  boost::shared_ptr<T> lock() const { return weak_.lock(); }
  bool expired() const { return weak_.expired(); }
  void reset() { *this = PeekableWeakPtr(); }
  T* peek() const { return weak_.expired() ? nullptr : raw_; }

 private:
  boost::weak_ptr<T> weak_;
  // The pointer the weak one holds; read only while that one is not expired.
  T* raw_ = nullptr;
};

}  // namespace aps
