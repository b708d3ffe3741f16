#pragma once

#include <string>
#include <type_traits>
#include <utility>

namespace objweave {

template <class X, class = void>
struct has_member_function_getKeyStr : std::false_type {};
template <class X>
struct has_member_function_getKeyStr<X, std::void_t<decltype(std::declval<const X&>().getKeyStr())>>
    : std::true_type {};

// How a referenced object names itself when a foreign key to it is written.
// Any class with `getKeyStr() const` (the kernel's operation interface and
// everything derived from it) plugs in as it is; another class specialises
// this template with a static `keyOf(const X&)` returning its identifier.
template <class X, class = void>
struct ForeignKeyTraits {
  static_assert(has_member_function_getKeyStr<X>::value,
                "a class referred to by a foreign key needs getKeyStr() const or a ForeignKeyTraits specialisation");
};

template <class X>
struct ForeignKeyTraits<X, std::enable_if_t<has_member_function_getKeyStr<X>::value>> {
  static std::string keyOf(const X& object) { return object.getKeyStr(); }
};

}  // namespace objweave
