#pragma once

#include <set>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// The operations frozen in place: those whose pieces sit on a resource's
// fixed timeline. A step that takes the plan down and builds it again
// leaves them where the input put them, since every plan starts from its
// fixed timeline and would hold them twice once placed again.
std::set<const aps::Operation*> frozenOperations(const aps::ApsContext& context);

}  // namespace algorithm
