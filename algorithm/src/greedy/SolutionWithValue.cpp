/*
 * Orders plans by their KPI value lists and scales the first entry of each list to one comparable
 * number. The comparison walks two lists to the first difference, and a larger entry wins.
 * Normalization needs two passes, because no share can be computed before the lowest and highest
 * entries are known.
 */
#include "algorithm/greedy/SolutionWithValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "algorithm/kpi/solution/KPICalculator4Solution.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

bool SolutionWithValue::compareMoreWithValue(const std::vector<double>& a, const std::vector<double>& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    // Past the end of `b` the other side is NaN, which equals nothing and is less than nothing:
    // {5, 3} against {5} returns false at index 1.
    const double other = k < b.size() ? b[k] : std::numeric_limits<double>::quiet_NaN();
    if (a[k] == other) continue;
    return a[k] > other;
  }
  return false;
}

bool SolutionWithValue::compareMoreWithValue(const Ptr& a, const Ptr& b) {
  return compareMoreWithValue(a->values, b->values);
}

void SolutionWithValue::normalization(const KpiList& kpis, const std::vector<Ptr>& plans) {
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (const Ptr& plan : plans) {
    if (plan->values.empty()) continue;
    low = std::min(low, plan->values.front());
    high = std::max(high, plan->values.front());
  }
  const double range = high - low;
  // One calculator: its weight scales the share; several are already
  // weighted into the one entry.
  const double weight = kpis.size() == 1 && kpis.front() ? kpis.front()->weight : 1.0;
  for (const Ptr& plan : plans) {
    const double entry = plan->values.empty() ? low : plan->values.front();
    // First entries 2, 4 and 6 give shares 0, 0.5 and 1. Equal entries all get 1, which avoids
    // dividing by zero.
    const double share = range == 0.0 ? 1.0 : (entry - low) / range;
    plan->value = weight * share;
  }
}

std::string toString(const std::vector<double>& values) {
  std::string text;
  char buffer[64];
  for (const double value : values) {
    std::snprintf(buffer, sizeof buffer, "%f,", value);
    text += buffer;
  }
  return text;
}

}  // namespace algorithm
