#pragma once

#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/greedy/OperationWithCodeWrapper.h"

namespace aps {
class Solution;
}

namespace algorithm {

class KPICalculator4Solution;

// One scored plan of the greedy solver: the weighted KPI sum (the vector
// holds that one entry), the roulette weight `normalization` gives it, the
// per-resource plans in resource-id order and the decoded individual it
// owns. Larger values are better.
class SolutionWithValue {
 public:
  typedef boost::shared_ptr<SolutionWithValue> Ptr;
  typedef std::vector<boost::shared_ptr<KPICalculator4Solution>> KpiList;

  // True when `a` is better: at the first differing entry a's is larger. A
  // pair with NaN counts as differing and answers false, so a plan whose
  // score is not a number never beats another.
  static bool compareMoreWithValue(const std::vector<double>& a, const std::vector<double>& b);
  static bool compareMoreWithValue(const Ptr& a, const Ptr& b);

  // Sets every plan's roulette weight from its entry against the others':
  // (entry - min) / (max - min), 1 when all are equal, times the
  // calculator's weight when there is exactly one calculator.
  static void normalization(const KpiList& kpis, const std::vector<Ptr>& plans);

  std::vector<double> values;
  double value = 0.0;
  // Whether the plan places at least as much of every backlog operation as
  // the plan the search started from; a plan that does not never wins.
  bool placesAsMuch = true;
  std::vector<boost::shared_ptr<aps::Solution>> solutions;
  OperationWithCodeWrapper::Ptr individual;
  // The thread that decoded the plan: the allocator frees what a thread
  // allocated fastest on that thread, without the atomic hand-back to its
  // owner that a free from another thread costs.
  std::thread::id madeOn;
};

// Each entry "%f" and a comma: "1.500000,2.000000,".
std::string toString(const std::vector<double>& values);

}  // namespace algorithm
