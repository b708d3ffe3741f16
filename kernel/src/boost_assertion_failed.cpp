// The one definition of boost's assertion handlers for the whole process:
// every deliverable is built with BOOST_ENABLE_ASSERT_HANDLER and resolves
// these two symbols to the kernel library. A failed assertion is a
// programming error, so the handler reports it and ends the process.
#include <cstdlib>
#include <iostream>

#include <boost/assert.hpp>
#include <boost/stacktrace.hpp>

namespace boost {

void assertion_failed_msg(char const* expr, char const* msg, char const* function, char const* /*file*/,
                          long /*line*/) {
  std::cerr << "Expression '" << expr << "' is false in function '" << function
            << "': " << (msg != nullptr ? msg : "<...>") << ".\n"
            << "Backtrace:\n"
            << boost::stacktrace::stacktrace() << '\n';
  std::cerr.flush();
  std::abort();
}

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
  assertion_failed_msg(expr, nullptr, function, file, line);
}

}  // namespace boost
