#pragma once

namespace algorithm {

// How the operation-ordering rules that read an order rank operations when
// an order is missing: the operation without one never comes first, the
// one with one always does, and values decide only when both have one.
// With neither, the answer is false both ways: no decision.
template <class OrderPtr, class Value>
bool lessWithOrderRequired(const OrderPtr& first, const OrderPtr& second, Value value) {
  if (!first) return false;
  if (!second) return true;
  return value(*first) < value(*second);
}

}  // namespace algorithm
