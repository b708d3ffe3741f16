#pragma once

namespace algorithm {

// Empty on purpose: the executable calls it so the linker keeps the algorithm
// library, whose static initialisers register every algorithm class.
void initModule();

}  // namespace algorithm
