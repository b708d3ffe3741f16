#include "algorithm/InitModule.h"

#include <boost/dll/alias.hpp>

namespace algorithm {

void initModule() {}

}  // namespace algorithm

namespace modulesManager {

void initModule() {}

}  // namespace modulesManager

// The library manager looks for a data symbol "initModule" holding a function
// address (the form boost.dll aliases take: weak, in section "boostdll").
BOOST_DLL_ALIAS(modulesManager::initModule, initModule)
