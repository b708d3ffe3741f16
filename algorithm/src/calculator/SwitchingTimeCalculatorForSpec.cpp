/*
 * Looks up the changeover between two operations from their specs. Each pair of a previous and a
 * next spec forms a key into the table's spec index, and the rows found there are checked field by
 * field and by value. One winner object collects the fitting rows of all pairs and supplies the
 * single answer.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"

#include <string>

#include "calculator/SwitchWinner.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::SpecRecord SpecRow;

// Needed because the index key is joined without separators: key "c" with name "ol" and key "co"
// with name "l" both give "col".
bool sameFields(const aps::Switch4Spec& side, const aps::Spec& spec) {
  return side.key == spec.key && side.name == spec.name;
}

}  // namespace

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForSpec::getSwitchTime(
    const Parameter& parameter) const {
  if (!parameter.prev || !parameter.next || !parameter.switchDur) return boost::shared_ptr<aps::SwitchDur::Result>();
  const aps::Operation* prev = parameter.prev->getOperation();
  const aps::Operation* next = parameter.next->getOperation();
  if (!prev || !next) return boost::shared_ptr<aps::SwitchDur::Result>();
  return lookup(prev->getSpecs(), next->getSpecs(), *parameter.switchDur);
}

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForSpec::lookup(const std::vector<aps::Spec*>& prev,
                                                                                 const std::vector<aps::Spec*>& next,
                                                                                 const aps::SwitchDur& tables) {
  SwitchWinner<SpecRow> winner;
  if (prev.empty() || next.empty() || tables.specSwitchDurIndex.empty()) return winner.answer();
  // Declared outside the loops so that its buffer is reused from pair to pair.
  std::string key;
  for (const aps::Spec* p : prev) {
    if (!p) continue;
    for (const aps::Spec* n : next) {
      if (!n) continue;
      key.assign(p->key);
      key.append(p->name);
      key.append(n->key);
      key.append(n->name);
      const auto rows = tables.specSwitchDurIndex.equal_range(key);
      for (auto it = rows.first; it != rows.second; ++it) {
        const SpecRow& row = *it->second;
        // The values are not part of the index key, because a row's value is a pattern for match
        // and not a fixed text.
        if (sameFields(row.prev, *p) && sameFields(row.next, *n) && match(row.prev.value, p->value, n->value) &&
            match(row.next.value, n->value, p->value)) {
          winner.offer(row);
        }
      }
    }
  }
  return winner.answer();
}

}  // namespace algorithm
