/*
 * Holds one string constant, a comma, under the name `split`.
 */
#include "algorithm/module/TextOutputColumns.h"

namespace algorithm {

const std::string split = ",";

}  // namespace algorithm
