#pragma once

#include <string>

namespace aps {
class ApsContext;
}

namespace algorithm {

// Refuses the run of a module that plans on a context no "confLoader" has
// prepared. Such a context holds a bare scheduling parameter without an
// operation order ("sortStrategyForOperation"), and every solve orders its
// backlog by it: the missing step is named here, before the module changes
// anything, instead of the missing order deep inside a solver it runs.
// Throws std::runtime_error "module <module>: the chain lacks "confLoader"
// before this module: the context has no scheduling parameter
// ("sortStrategyForOperation") to <purpose>".
void requireConfLoaderRan(const aps::ApsContext& context, const std::string& module, const std::string& purpose);

}  // namespace algorithm
