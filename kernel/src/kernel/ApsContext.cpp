/*
 * Keeps the data one planning run shares: operations, resources, orders and the time window. The
 * lists own their entries through shared pointers, while several getters hand out bare pointers
 * that stay good only as long as an owner keeps the object. The window lives in the scheduling
 * parameter, which plain copies share and `clone` separates.
 */
#include "kernel/kernel/ApsContext.h"

#include <boost/make_shared.hpp>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/ChangeoverRefresh.h"

namespace aps {

// Remembers the window on construction. The context is held by bare pointer and must outlive this
// guard.
ApsContext::BackContextTimeRange::BackContextTimeRange(ApsContext* owner)
    : context(owner), begin(owner->beginTime()), end(owner->endTime()) {}

// Writes into whatever parameter object the context holds by now, so the window is restored even
// if that object was replaced in between.
ApsContext::BackContextTimeRange::~BackContextTimeRange() {
  context->schedulingParameter->beginTime = begin;
  context->schedulingParameter->endTime = end;
}

ApsContext::ApsContext()
    : schedulingParameter(boost::make_shared<SchedulingParameter>()), ruleManager(boost::make_shared<RuleManager>()) {}

// Copies member by member: the copy points at the same scheduling parameter, so a window changed
// in one shows in the other.
ApsContext::ApsContext(const ApsContext& other) = default;

// Operations are released before the resources, so the context still holds its resources while
// operations are being destroyed.
ApsContext::~ApsContext() {
  backlogOperations.clear();
  operations.clear();
  for (boost::shared_ptr<Resource>& resource : resources) resource.reset();
  resources.clear();
}

// Only the scheduling parameter becomes independent; operations and resources in the copy are the
// same objects as here.
boost::shared_ptr<ApsContext> ApsContext::clone() const {
  boost::shared_ptr<ApsContext> copy = boost::make_shared<ApsContext>(*this);
  copy->schedulingParameter = boost::make_shared<SchedulingParameter>(*schedulingParameter);
  return copy;
}

void ApsContext::setOperations(std::list<boost::shared_ptr<Operation>>& list) {
  if (&list != &operations) operations = list;
}

void ApsContext::setDummyOperations(std::list<boost::shared_ptr<Operation>>& list) {
  if (&list != &dummyOperations) dummyOperations = list;
}

std::list<Operation*> ApsContext::getOperations() const {
  std::list<Operation*> out;
  for (const boost::shared_ptr<Operation>& operation : operations) out.push_back(operation.get());
  return out;
}

std::list<Operation*> ApsContext::getBacklogOperations() {
  std::list<Operation*> out;
  for (const boost::shared_ptr<Operation>& operation : backlogOperations) out.push_back(operation.get());
  return out;
}

void ApsContext::addBacklogOperation(const boost::shared_ptr<Operation>& operation) {
  backlogOperations.push_back(operation);
}

// Matches by address and removes the first hit only, so an operation added twice needs two calls.
// False means it was not listed.
bool ApsContext::removeBacklogOperation(const boost::shared_ptr<Operation>& operation) {
  for (auto it = backlogOperations.begin(); it != backlogOperations.end(); ++it) {
    if (it->get() == operation.get()) {
      backlogOperations.erase(it);
      return true;
    }
  }
  return false;
}

void ApsContext::addCombinationOperations(const std::list<boost::shared_ptr<kernel::CombinationInfo>>& records) {
  combinationInfos.insert(combinationInfos.end(), records.begin(), records.end());
}

void ApsContext::addBacklogSchedule(OperationSchedule* schedule) { backlogSchedules.push_back(schedule); }

// Each operation is followed directly by its split parts. A part that also stands in `operations`
// itself comes out twice.
std::list<Operation*> ApsContext::getAllOperations() const {
  std::list<Operation*> out;
  for (const boost::shared_ptr<Operation>& operation : operations) {
    out.push_back(operation.get());
    for (const boost::shared_ptr<Operation>& part : operation->getSplittedOperations()) out.push_back(part.get());
  }
  return out;
}

std::list<boost::shared_ptr<Operation>> ApsContext::getOriginalSubOperations() const {
  std::list<boost::shared_ptr<Operation>> out;
  for (const boost::shared_ptr<Operation>& operation : operations) {
    if (operation->getType() == Operation::SUB_OPERATION) continue;
    const std::vector<boost::shared_ptr<Operation>>& parts = operation->getSplittedOperations();
    out.insert(out.end(), parts.begin(), parts.end());
  }
  return out;
}

// The temporary list lasts for the whole loop, and the parents keep owning the parts afterwards,
// so the bare pointers stay good.
std::vector<Operation*> ApsContext::getSubOperations() const {
  std::vector<Operation*> out;
  for (const boost::shared_ptr<Operation>& part : getOriginalSubOperations()) out.push_back(part.get());
  return out;
}

// Drops the pieces from this list only; a parent still holds its own split parts.
void ApsContext::clearSubOperations() {
  operations.remove_if(
      [](const boost::shared_ptr<Operation>& operation) { return operation->getType() == Operation::SUB_OPERATION; });
}

void ApsContext::addResource(const boost::shared_ptr<Resource>& resource) { resources.push_back(resource); }

void ApsContext::settle() { ChangeoverRefresh::run(resources); }

void ApsContext::setProducts(std::list<boost::shared_ptr<Product>>&& list) {
  if (&list != &products) products = list;
}

void ApsContext::setWorkOrders(const std::vector<boost::shared_ptr<WorkOrder>>& orders) {
  if (&orders != &workOrders) workOrders = orders;
}

boost::posix_time::ptime ApsContext::beginTime() const { return schedulingParameter->beginTime; }

boost::posix_time::ptime ApsContext::endTime() const { return schedulingParameter->endTime; }

}  // namespace aps
