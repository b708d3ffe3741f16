#pragma once

namespace libkestrel {

// Base of the framework's own process-wide objects (the thread pool). The
// instance is a function-local static of an inline template, so every shared
// object that instantiates it reaches the same object; it is built on first
// use (thread-safe) and destroyed at process exit.
template <class T>
class Singleton {
 public:
  static T& instance() {
    static T object;
    return object;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;
};

}  // namespace libkestrel
