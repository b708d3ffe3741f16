#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/imp/ValueCodec.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <json/value.h>

#include <type_traits>

namespace objweave {
namespace detail {

template <class T>
struct IsConvertedTime
    : std::integral_constant<bool, std::is_same<T, boost::posix_time::ptime>::value ||
                                       std::is_same<T, boost::gregorian::date>::value ||
                                       std::is_same<T, boost::posix_time::time_duration>::value> {};

// Times, dates and durations travel as text through the binder's string
// converters; a number is never taken for a time.
template <class T>
struct ValueCodec<T, std::enable_if_t<IsConvertedTime<T>::value>> {
  static void write(const T& value, Json::Value& out, JsonEncodeBinder* encoder) {
    T copy = value;
    JsonEncodeBinder::RunTimeBinderCaller::call(copy, encoder, &out);
  }
  static void read(const Json::Value& in, T& value, JsonDecodeBinder* decoder) {
    JsonDecodeBinder::RunTimeBinderCaller::call(in, &value, decoder);
  }
};

}  // namespace detail
}  // namespace objweave
