#pragma once

#include <boost/core/demangle.hpp>

#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

namespace testsupport {

// What a callable threw: the dynamic type (demangled) and the text, so that a
// table of error cases can compare both in one line instead of a try/FAIL
// block per case. The exception itself is kept, for the few tests that look
// at more than its text (a key path, an error code, an attached stack).
struct Thrown {
  bool thrown = false;
  std::string type;  // demangled dynamic type, "" for a non-standard exception
  std::string what;
  std::exception_ptr error;

  // The exception as an E, or null when nothing was thrown or it is no E.
  // g++ rethrows the stored object itself, so the pointer stays valid for as
  // long as this Thrown lives.
  template <class E>
  const E* as() const {
    if (!error) {
      return nullptr;
    }
    try {
      std::rethrow_exception(error);
    } catch (const E& e) {
      return &e;
    } catch (...) {
    }
    return nullptr;
  }
};

template <class F>
Thrown thrownBy(F&& f) {
  Thrown result;
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    result.thrown = true;
    result.type = boost::core::demangle(typeid(e).name());
    result.what = e.what();
    result.error = std::current_exception();
  } catch (...) {
    result.thrown = true;
    result.error = std::current_exception();
  }
  return result;
}

}  // namespace testsupport
