#include "algorithm/InitModule.h"

namespace algorithm {

void initModule() {}

}  // namespace algorithm
