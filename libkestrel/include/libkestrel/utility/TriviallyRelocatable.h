#pragma once

#include <type_traits>

namespace libkestrel {

// Whether an object of type T may be moved to other memory by copying its
// bytes, with the source then treated as raw memory whose destructor never
// runs. The language guarantees this only for trivially copyable types, so
// every other type is refused unless it declares itself by specialising this
// trait beside its own definition, saying there why its bytes are the same
// object at any address. Containers that shift long runs of elements (the
// calendar cuts of utility::TimeBlockV2) check the trait at compile time and
// move element by element for a type that does not declare it.
template <class T>
struct IsTriviallyRelocatable : std::is_trivially_copyable<T> {};

}  // namespace libkestrel
