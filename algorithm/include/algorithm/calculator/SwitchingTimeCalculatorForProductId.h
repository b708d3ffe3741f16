#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/thread/tss.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace aps {
class Product;
}

namespace algorithm {

// Decides the product switch-over between two neighbours from the product
// rows of the resource's tables. Exact rows (no wildcard in any key field)
// lie sorted by their joined key, so they are found by bisection plus a scan
// of the run of equal keys; the joined key is only an index ("A"+"BC" and
// "AB"+"C" join alike), so a row of the run counts only when its four fields
// equal the pair's. Wildcard rows are then scanned in load order. The first
// matching row wins and a later one replaces it only with a strictly greater
// priority, so among equal priorities exact rows beat wildcard rows and the
// first loaded exact row beats its equals.
//
// The probe row the bisection compares with is kept per thread and per
// calculator, created on the first call in a thread and released when that
// thread ends, so worker threads search at once without a lock and without
// building a row on every call. Every call fills the whole probe first, so
// nothing of an earlier call can leak into an answer.
//
// Answers null when nothing matches, when either schedule lacks an operation,
// a work order or a product, and, with the tables' noSwitchIfSameProduct,
// when both products have the same id. A product without series counts as
// series "".
class SwitchingTimeCalculatorForProductId : public aps::ISwitchingTimeCalculator {
 public:
  SwitchingTimeCalculatorForProductId();
  ~SwitchingTimeCalculatorForProductId() override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;

  // The same search for a pair of products already at hand.
  boost::shared_ptr<aps::SwitchDur::Result> lookup(const aps::Product& prev, const aps::Product& next,
                                                   const aps::SwitchDur& tables) const;

 private:
  mutable boost::thread_specific_ptr<aps::SwitchDur::ProductRecord> probe_;
};

}  // namespace algorithm
