#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// How late an operation ends. By default against the operation's own latest
// end, in seconds (0 when it ends in time, minus the whole seconds past it
// otherwise); with "kpiForDay" against its work order's due date, in
// calendar days (an end on the due day at any hour is on time, the next day
// -1.0). Both are what the plan's delivery figures count: the latest end
// carries the due date down the routing, the day count is the customer's.
//
// An unplaced operation scores MIN_SCORE; one without work order has no
// lateness to measure and scores 0, as does a due date that is not a date;
// a placement whose end is not a date scores MIN_SCORE.
class EvaluationFunctionForDueDate : public EvaluationFunctionWithWeight {
 public:
  // "kpiForDay" (false), then the base's keys.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  bool kpiForDay = false;
};

}  // namespace algorithm
