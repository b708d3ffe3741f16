#pragma once

#include <type_traits>
#include <utility>

namespace objweave {

class Binder;

// Compile-time choice between the two bindable forms: a class with a nested
// Data4Bind record is built from that record, a class with setBind binds its
// own members. The record test decides first.
template <class T, class = void>
struct has_type_Data4Bind : std::false_type {};
template <class T>
struct has_type_Data4Bind<T, std::void_t<typename T::Data4Bind>> : std::true_type {};

template <class T, class = void>
struct has_member_function_setBind : std::false_type {};
template <class T>
struct has_member_function_setBind<
    T, std::void_t<decltype(std::declval<T&>().setBind(std::declval<Binder*>(), std::declval<bool>()))>>
    : std::true_type {};

// Keeps a parameter out of template argument deduction, so a null default
// (nullptr) or a default of a derived type can be passed where the member
// fixes the type.
template <class T>
struct NonDeduced {
  using type = T;
};

}  // namespace objweave
