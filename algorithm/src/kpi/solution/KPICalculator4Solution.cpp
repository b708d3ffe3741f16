/*
 * Binds the calculator's weight under the key "weight", passing 1.0 as its default.
 */
#include "algorithm/kpi/solution/KPICalculator4Solution.h"

#include "objweave/objweave.h"

namespace algorithm {

void KPICalculator4Solution::setBind(objweave::Binder* binder, bool) {
  const double unweighted = 1.0;
  binder->bind("weight", weight, &unweighted);
}

}  // namespace algorithm
