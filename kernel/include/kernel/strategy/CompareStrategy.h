#pragma once

#include <utility>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

// The direction of an order, ascending or descending; "ASC" and "DESC" in
// configuration files.
struct CompareOrderEnum {
  enum Type { ASC = 0, DESC = 1 };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;
};

// Binds "rule" into `order`, "ASC" when absent.
void bindCompareOrder(objweave::Binder* binder, CompareOrderEnum::Type& order);

// Base of the comparators a selection strategy chains to order what it
// selects from (operations, for P = OperationCompareParameter). It only
// decides the direction of the order, a setting every comparator of a chain
// has; the comparison itself belongs to the kinds.
template <class P>
class CompareStrategy : public objweave::Object {
 public:
  typedef CompareOrderEnum TypeEnum;
  typedef CompareOrderEnum::Type Type;

  ~CompareStrategy() override = default;

  // True when `first` comes before `second` in ascending order; the chain
  // that holds the comparator applies `order`.
  virtual bool natureLess(const P& parameter) const = 0;
  // The two answers a sort asks of one rule for one pair, `backward` being
  // `forward` with its sides swapped: natureLess(forward), then
  // natureLess(backward), asked in that order. Kinds that fetch a value per
  // side and remember nothing answer both from one fetch.
  virtual std::pair<bool, bool> natureLessBothWays(const P& forward, const P& backward) const {
    const bool forwardLess = natureLess(forward);
    return {forwardLess, natureLess(backward)};
  }
  virtual void setBind(objweave::Binder* binder, bool) { bindCompareOrder(binder, order); }

  Type order = CompareOrderEnum::ASC;
};

}  // namespace aps
