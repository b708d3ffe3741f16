#pragma once

namespace algorithm {

// Empty on purpose: the executable calls it so the linker keeps the algorithm
// library, whose static initialisers register every algorithm class.
void initModule();

}  // namespace algorithm

namespace modulesManager {

// Empty on purpose: the library manager calls what the library's exported
// "initModule" symbol points to, which is this function, when it loads the
// library by name; every registration has already run by then.
void initModule();

}  // namespace modulesManager
