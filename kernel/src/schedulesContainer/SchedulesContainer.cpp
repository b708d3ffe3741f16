#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace kernel {

SchedulesContainer::Node::~Node() = default;

SchedulesContainer::~SchedulesContainer() = default;

void SchedulesContainer::setBind(objweave::Binder*, bool) {}

void SchedulesContainer::addRule(boost::shared_ptr<objweave::Object>) {}

}  // namespace kernel
