/*
 * Supplies the base behaviour of a timeline: setBind() and addRule() do nothing, while isEmpty()
 * and lists() work from getSchedules().
 */
#include "kernel/schedulesContainer/SchedulesContainer.h"

#include <algorithm>

namespace kernel {

SchedulesContainer::Node::~Node() = default;

SchedulesContainer::~SchedulesContainer() = default;

void SchedulesContainer::setBind(objweave::Binder*, bool) {}

void SchedulesContainer::addRule(boost::shared_ptr<objweave::Object>) {}

bool SchedulesContainer::isEmpty() const { return getSchedules().empty(); }

bool SchedulesContainer::lists(const aps::Schedule* schedule) const {
  const std::vector<aps::Schedule*>& listed = getSchedules();
  // Compares addresses one by one, so it does not depend on time order.
  return std::find(listed.begin(), listed.end(), schedule) != listed.end();
}

}  // namespace kernel
