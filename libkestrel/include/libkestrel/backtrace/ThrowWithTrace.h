#pragma once

#include <boost/exception/enable_error_info.hpp>
#include <boost/exception/error_info.hpp>
#include <boost/exception/info.hpp>
// frame.hpp carries the inline definitions the stack's text needs; without
// it every library that throws through here must find them in another one.
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/stacktrace.hpp>

namespace libkestrel {

// Tag of the call stack attached to exceptions thrown through `throw_with_trace`.
struct tag_stacktrace {};

typedef boost::error_info<tag_stacktrace, boost::stacktrace::stacktrace> traced;

// Throws `e` with the current call stack attached as boost error information.
// The thrown object is still caught by a handler for E and keeps e's text;
// `boost::get_error_info<libkestrel::traced>(e)` yields the stack.
template <class E>
[[noreturn]] void throw_with_trace(E const& e) {
  throw boost::enable_error_info(e) << traced(boost::stacktrace::stacktrace());
}

}  // namespace libkestrel
