/*
 * Refuses changes to work on a resource's fixed timeline unless a permit in scope covers them. A
 * permit puts itself on top of a stack kept for its thread and takes itself off when it ends. The
 * refuse functions ask the resource what is frozen and the top permit what is allowed, and report
 * the rest as a FrozenWorkViolation that names the running module.
 */
#include "kernel/obj/FrozenWorkGuard.h"

#include <exception>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/module/OutermostModule.h"

namespace aps {

namespace {

// Top of this thread's permits, which are chained through outer_. Only the top one is asked, so a
// permit for named operations opened inside one for all work narrows it until it ends.
thread_local const FrozenWorkPermit* innermost = nullptr;

std::string runningModule() {
  const libkestrel::Module* module = libkestrel::OutermostModule::holder();
  return module ? module->getModuleName() : std::string("(no module)");
}

// A piece without an operation falls back on the id it carries, and on empty text when it has
// neither; message then names the resource alone.
std::string operationIdOf(const Schedule& piece) {
  if (piece.getOperation()) return piece.getOperation()->getId();
  return piece.getOperationId() ? *piece.getOperationId() : std::string();
}

std::string message(const std::string& module, const std::string& action, const std::string& operationId,
                    const std::string& resourceId) {
  if (operationId.empty()) return "module:" + module + " may not " + action + " of resource:" + resourceId;
  return "module:" + module + " may not " + action + " frozen work: operation:" + operationId +
         " on resource:" + resourceId + " stands on the resource's fixed timeline";
}

// A step that fails while the stack unwinds from another failure must not
// throw a second time: the run ends with the first, and this one is logged.
void fail(const Resource& resource, const std::string& operationId, const char* action) {
  const std::string module = runningModule();
  if (std::uncaught_exceptions() > 0) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), message(module, action, operationId, resource.resourceId));
    return;
  }
  throw FrozenWorkViolation(module, action, operationId, resource.resourceId);
}

// The setup and cleanup beside frozen work follow its neighbours on the
// resource: work placed before a frozen piece of another product gives it
// the changeover the table asks for, while the piece itself stays put.
bool isSwitch(const Schedule& piece) {
  return piece.type() == ScheduleTypeEnum::setupSchedule || piece.type() == ScheduleTypeEnum::cleanupSchedule;
}

}  // namespace

FrozenWorkViolation::FrozenWorkViolation(const std::string& module, const std::string& action,
                                         const std::string& operationId, const std::string& resourceId)
    : std::runtime_error(message(module, action, operationId, resourceId)),
      module_(module),
      operationId_(operationId),
      resourceId_(resourceId) {}

FrozenWorkPermit::FrozenWorkPermit() : outer_(innermost), all_(true) { innermost = this; }

FrozenWorkPermit::FrozenWorkPermit(std::set<const Operation*> named)
    : outer_(innermost), all_(false), named_(std::move(named)) {
  innermost = this;
}

// Permits must end in the reverse order of their making, as scoped objects do; otherwise innermost
// would be left pointing at one that is already gone.
FrozenWorkPermit::~FrozenWorkPermit() { innermost = outer_; }

bool FrozenWorkPermit::coversAll() { return innermost != nullptr && innermost->all_; }

bool FrozenWorkPermit::covers(const Operation* operation) {
  const FrozenWorkPermit* permit = innermost;
  if (permit == nullptr) return false;
  if (permit->all_) return true;
  // Work without an operation can be covered only by a permit for all work.
  if (operation == nullptr) return false;
  if (permit->named_.count(operation)) return true;
  // Naming an operation also covers its direct children; the search goes one level up and no
  // further.
  const boost::shared_ptr<Operation> parent = operation->getParentOperationPtr();
  return parent && permit->named_.count(parent.get()) != 0;
}

namespace frozen_work {

void refuse(const Resource& resource, const Schedule& piece, const char* action) {
  if (isSwitch(piece) || !resource.holdsFrozen(piece)) return;
  if (FrozenWorkPermit::covers(piece.getOperation())) return;
  fail(resource, operationIdOf(piece), action);
}

void refuseInstall(const Resource& resource, const Solution& plan) {
  const kernel::SchedulesContainer* fixed = resource.getFixedSchedulesContainer();
  // With nothing on the fixed timeline, or a permit for all work, any plan may be installed.
  if (!fixed || fixed->isEmpty() || FrozenWorkPermit::coversAll()) return;
  const kernel::SchedulesContainer* timeline = plan.getSchedulesContainer();
  for (const Schedule* piece : fixed->getSchedules()) {
    // A frozen piece may not drop out of the plan: if the fixed timeline holds A and B and the
    // plan lists only A, then B is refused unless a permit covers it. A plan without a timeline
    // lists nothing, so each frozen piece other than setup and cleanup needs a permit.
    if (isSwitch(*piece) || (timeline && timeline->lists(piece))) continue;
    if (FrozenWorkPermit::covers(piece->getOperation())) continue;
    fail(resource, operationIdOf(*piece), "take down");
  }
}

void refuseFixedEdit(const Resource& resource) {
  // The edit is not tied to one operation, so a permit for named operations is not enough here.
  if (FrozenWorkPermit::coversAll()) return;
  throw FrozenWorkViolation(runningModule(), "change the fixed timeline", std::string(), resource.resourceId);
}

}  // namespace frozen_work

}  // namespace aps
