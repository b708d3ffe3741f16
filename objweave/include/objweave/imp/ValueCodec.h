#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include <json/value.h>

#include <type_traits>

namespace objweave {

class JsonDecodeBinder;
class JsonEncodeBinder;

namespace detail {

template <class T>
struct DependentFalse : std::false_type {};

// How one kind of member moves between JSON and C++: `write` builds the JSON
// form of a value, `read` converts a JSON value that is present (the binder
// has already dealt with absent keys and defaults). One specialisation per
// kind of member, so that lists, sets, maps and optional members reuse the
// same per-element rules.
template <class T, class Enable = void>
struct ValueCodec {
  static_assert(DependentFalse<T>::value, "objweave cannot bind a member of this type");
};

// Kinds whose written form of an empty value is JSON null (maps): a present
// null is read back as that empty value instead of "not found".
template <class T>
struct NullReadsAsEmpty : std::false_type {};

}  // namespace detail
}  // namespace objweave
