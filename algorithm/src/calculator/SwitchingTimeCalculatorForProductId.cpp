/*
 * Looks up the changeover between two products by their series and product id. getSwitchTime takes
 * the products from the neighbours' work orders, and lookup first searches the sorted exact rows
 * by a joined key, then scans the wildcard rows. Fitting rows of both kinds are offered to one
 * winner object, which supplies the answer, so an exact hit does not end the search.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"

#include <algorithm>
#include <string>

#include "calculator/SwitchWinner.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::ProductRecord ProductRow;

const aps::Product* productOf(const aps::Schedule* schedule) {
  if (!schedule) return nullptr;
  const aps::Operation* operation = schedule->getOperation();
  if (!operation) return nullptr;
  const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
  return order ? order->product.get() : nullptr;
}

// The static empty string gives the returned reference something lasting to point to; a product
// without a series is thus looked up as one with an empty series.
const std::string& seriesOf(const aps::Product& product) {
  static const std::string none;
  return product.productSeries ? *product.productSeries : none;
}

bool sameFields(const aps::Switch4Product& a, const aps::Switch4Product& b) {
  return a.productId == b.productId && a.series == b.series;
}

}  // namespace

SwitchingTimeCalculatorForProductId::SwitchingTimeCalculatorForProductId() = default;

SwitchingTimeCalculatorForProductId::~SwitchingTimeCalculatorForProductId() = default;

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForProductId::getSwitchTime(
    const Parameter& parameter) const {
  const aps::Product* prev = productOf(parameter.prev);
  const aps::Product* next = productOf(parameter.next);
  if (!prev || !next || !parameter.switchDur) return boost::shared_ptr<aps::SwitchDur::Result>();
  return lookup(*prev, *next, *parameter.switchDur);
}

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForProductId::lookup(
    const aps::Product& prevProduct, const aps::Product& nextProduct, const aps::SwitchDur& tables) const {
  // Compares the ids alone: with the flag set, equal ids give null even if the series differ.
  if (tables.noSwitchIfSameProduct && prevProduct.productId == nextProduct.productId) {
    return boost::shared_ptr<aps::SwitchDur::Result>();
  }

  // The probe is made on the first call and kept in probe_, so later calls refill its strings
  // instead of allocating a new row.
  ProductRow* probe = probe_.get();
  if (!probe) {
    probe = new ProductRow();
    probe_.reset(probe);
  }
  probe->prev.series = seriesOf(prevProduct);
  probe->prev.productId = prevProduct.productId;
  probe->next.series = seriesOf(nextProduct);
  probe->next.productId = nextProduct.productId;
  // Assigned piece by piece so the probe's buffer is reused between calls.
  std::string& key = probe->key;
  // The parts are joined without a separator, so different fields can give one key: series "A"
  // with id "B1" and series "AB" with id "1" both start it with "AB1". The sameFields checks below
  // tell such rows apart.
  key.assign(probe->prev.series);
  key.append(probe->prev.productId);
  key.append(probe->next.series);
  key.append(probe->next.productId);

  SwitchWinner<ProductRow> winner;
  const auto& exact = tables.productSwitchDurs;
  // std::string orders byte-wise (unsigned), as the loader sorted the rows.
  auto row = std::lower_bound(exact.begin(), exact.end(), key,
                              [](const boost::shared_ptr<ProductRow>& r, const std::string& k) { return r->key < k; });
  // Rows with the same key lie next to each other, so the walk ends at the first different key.
  for (; row != exact.end() && (*row)->key == key; ++row) {
    if (sameFields((*row)->prev, probe->prev) && sameFields((*row)->next, probe->next)) winner.offer(**row);
  }

  const aps::Switch4Product& p = probe->prev;
  const aps::Switch4Product& n = probe->next;
  // Patterns cannot be found by key, so these rows are tested one by one. For the next side the
  // two values change places: match gets the side's own value first, then the opposite one.
  for (const boost::shared_ptr<ProductRow>& wild : tables.wildcardProductSwitchDurs) {
    if (match(wild->prev.series, p.series, n.series) && match(wild->next.series, n.series, p.series) &&
        match(wild->prev.productId, p.productId, n.productId) &&
        match(wild->next.productId, n.productId, p.productId)) {
      winner.offer(*wild);
    }
  }
  return winner.answer();
}

}  // namespace algorithm
