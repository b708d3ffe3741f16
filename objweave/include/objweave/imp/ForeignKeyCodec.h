#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/ForeignKeyTraits.h"
#include "objweave/imp/ValueCodec.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <vector>

namespace objweave {
namespace detail {

// Writes a foreign key as the referenced object's identifier. An empty
// reference has no identifier and writes nothing (write returns false); a
// list is written as the array of its identifiers, which reads back as the
// same list.
template <class T>
struct ForeignKeyCodec {
  static_assert(DependentFalse<T>::value, "a foreign key is an X*, a boost::shared_ptr<X> or a std::vector<X*>");
};

template <class X>
struct ForeignKeyCodec<X*> {
  static bool write(const X* value, Json::Value& out) {
    if (!value) return false;
    out = Json::Value(ForeignKeyTraits<X>::keyOf(*value));
    return true;
  }
};

template <class X>
struct ForeignKeyCodec<boost::shared_ptr<X>> {
  static bool write(const boost::shared_ptr<X>& value, Json::Value& out) {
    if (!value) return false;
    out = Json::Value(ForeignKeyTraits<X>::keyOf(*value));
    return true;
  }
};

template <class X>
struct ForeignKeyCodec<std::vector<X*>> {
  static bool write(const std::vector<X*>& value, Json::Value& out) {
    out = Json::Value(Json::arrayValue);
    for (const X* element : value) {
      if (element) out.append(Json::Value(ForeignKeyTraits<X>::keyOf(*element)));
    }
    return true;
  }
};

}  // namespace detail
}  // namespace objweave
