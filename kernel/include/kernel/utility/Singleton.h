#pragma once

namespace aps {

// Base of every process-wide object (managers, the library manager, class
// registers of strategy families). The instance is a function-local static of
// an inline template, which g++ emits as a unique symbol: the executable, both
// shared libraries and every plug-in reach the same object even though each
// of them instantiates the template. Created on first use (thread-safe),
// destroyed by the static destructors at exit in reverse order of creation.
template <class T>
class Singleton {
 public:
  template <class... Args>
  static T& instance(Args&&... args) {
    static T object(static_cast<Args&&>(args)...);
    return object;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;
};

}  // namespace aps
