#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/BindTraits.h"
#include "objweave/imp/ValueCodec.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <memory>
#include <type_traits>

namespace objweave {
namespace detail {

// A record (any type with setBind) is written and read by its own setBind,
// one fresh Binder per record; nothing here knows its keys.
template <class R>
struct ValueCodec<R, std::enable_if_t<has_member_function_setBind<R>::value>> {
  static void write(R& value, Json::Value& out, JsonEncodeBinder* encoder) {
    Json::Value written;
    Binder binder(encoder, &written);
    value.setBind(&binder, false);
    encoder->getBinder().setWrittenKeys(binder.getWrittenKeys());
    out = written;
  }
  static void read(const Json::Value& in, R& value, JsonDecodeBinder* decoder) {
    JsonDecodeBinder::SetBindMemberFunctionCaller::call(in, &value, decoder);
  }
};

// A record behind a shared pointer: written through the pointer (a virtual
// setBind writes the derived record's keys), read into a new record of the
// declared type.
template <class R>
struct ValueCodec<boost::shared_ptr<R>, std::enable_if_t<has_member_function_setBind<R>::value>> {
  static void write(const boost::shared_ptr<R>& value, Json::Value& out, JsonEncodeBinder* encoder) {
    if (value) {
      ValueCodec<R>::write(*value, out, encoder);
    } else {
      out = Json::Value();
    }
  }
  static void read(const Json::Value& in, boost::shared_ptr<R>& value, JsonDecodeBinder* decoder) {
    boost::shared_ptr<R> fresh(new R());
    ValueCodec<R>::read(in, *fresh, decoder);
    value = fresh;
  }
};

// A raw record pointer: reading makes a new record that whoever holds the
// container owns; a record that fails to read is destroyed here.
template <class R>
struct ValueCodec<R*, std::enable_if_t<has_member_function_setBind<R>::value>> {
  static void write(R* value, Json::Value& out, JsonEncodeBinder* encoder) {
    if (value) {
      ValueCodec<R>::write(*value, out, encoder);
    } else {
      out = Json::Value();
    }
  }
  static void read(const Json::Value& in, R*& value, JsonDecodeBinder* decoder) {
    std::unique_ptr<R> fresh(new R());
    ValueCodec<R>::read(in, *fresh, decoder);
    value = fresh.release();
  }
};

}  // namespace detail
}  // namespace objweave
