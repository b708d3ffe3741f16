#pragma once

#include <boost/core/demangle.hpp>

#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

namespace testsupport {

// What a callable threw: the dynamic type (demangled) and the text, so that a
// table of error cases can compare both in one line instead of a try/FAIL
// block per case.
struct Thrown {
  bool thrown = false;
  std::string type;  // demangled dynamic type, "" for a non-standard exception
  std::string what;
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
  } catch (...) {
    result.thrown = true;
  }
  return result;
}

}  // namespace testsupport
