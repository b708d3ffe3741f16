#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "kernel/obj/IOperation.h"
#include "kernel/utility/DeepCopyPtr.h"

namespace objweave {
class Binder;
}

namespace aps {

// The static half of an operation: what one entry of the operation input
// says about it, bound once while loading and then only read (apart from the
// priority, the minimum gap to the predecessor and the main/tool split of the
// candidates). Binding decides what the rest of the run may rely on: the
// work order and plan unit are resolved, the time window lies inside the
// work order's, the quantity is not negative, a process duration is never
// shorter than a second, every candidate names a resource and no resource
// carries two candidates with one match code, and the specs (the record's
// and the work order's) are sorted.
//
// Input faults that leave a usable record (no work order, a negative
// quantity, a candidate without resource) are logged at ERROR with the
// operation id; the others stop the loading with an error naming the
// operation or the key path. The work order and plan unit belong to the
// context and are held weakly; spec records live for the whole run.
class OperationImpl : public IOperation {
 public:
  OperationImpl();
  explicit OperationImpl(const std::string& id);
  ~OperationImpl() override;

  // Reads one operation object; the flag is not used.
  void setBind(objweave::Binder* binder, bool decoding);
  // The same for a record that is not made for a work order of its own (a
  // combination, whose operations carry theirs): a record without one is
  // no fault and is not logged.
  void setBindWithoutWorkOrder(objweave::Binder* binder, bool decoding);

  const std::string& getId() const override { return operationId; }
  const std::string& getOperationType() const override { return operationType.valueOrEmpty(); }
  const std::string& getPartCapacityType() const override { return partCapacityType.valueOrEmpty(); }
  const std::string& getCode() const override { return operationCode; }
  int getPriority() const override { return priority; }
  void setPriority(int value) override { priority = value; }
  boost::shared_ptr<boost::posix_time::time_duration> getSetupDur() const override { return seldom_.valueOrEmpty().setupDur; }
  boost::shared_ptr<boost::posix_time::time_duration> getProcessDur() const override { return processDur; }
  const boost::posix_time::time_duration& getMaxProcessDur() const override { return maxProcessDur; }
  boost::shared_ptr<boost::posix_time::time_duration> getCleanupDur() const override {
    return seldom_.valueOrEmpty().cleanupDur;
  }
  double getQuantity() const override { return quantity; }
  const std::list<boost::shared_ptr<CandidateResource>>& getToolCandidateResources() const override {
    return seldom_.valueOrEmpty().toolCandidates;
  }
  const std::list<boost::shared_ptr<CandidateResource>>& getMainCandidateResources() const override {
    return seldom_.valueOrEmpty().mainCandidates;
  }
  const std::vector<boost::shared_ptr<CandidateResource>>& getAllCandidateResources() const override {
    return allCandidates;
  }
  boost::shared_ptr<WorkOrder> getWorkOrder() const override;
  boost::shared_ptr<PlanUnit> getPlanUnit() const override;
  boost::posix_time::ptime getOriginalEarliestStart() const override { return earliestBeginTime; }
  boost::posix_time::ptime getOriginalLatestEnd() const override { return latestEndTime; }
  const std::vector<boost::shared_ptr<OutputProduct>>& getOutputItems() const override {
    return seldom_.valueOrEmpty().outputItems;
  }
  const std::vector<boost::shared_ptr<InputProduct>>& getInputItems() const override {
    return seldom_.valueOrEmpty().inputItems;
  }
  // Empty without a live work order.
  boost::shared_ptr<Product> getWorkOrderProduct() const override;
  ConnTypeEnum::Type getConnType(const CandidateResource*) const override { return connType; }
  boost::posix_time::time_duration getMinDurWithPrev(const CandidateResource*) const override {
    return minTimeConstraint;
  }
  void resetMinDurWithPrev() override;
  const boost::posix_time::time_duration& getMaxDurWithPrev() const override { return maxTimeConstraint; }
  // Files each candidate with a resource under main or tool by its role.
  // The lists are not cleared first: call it once per bound record.
  void refresh() override;
  boost::shared_ptr<utility::MinDurInfo> getMinProcessDur() const override { return minProcessDur; }
  const std::set<std::string>& getTags() const override { return tags.valueOrEmpty(); }
  const std::vector<Spec*>& getSpecs() const override { return specs; }
  boost::shared_ptr<std::string> getGroup() const override { return seldom_.valueOrEmpty().group; }

  // The routing neighbours the input names; null when it names none, and
  // null again once the run-time operation has turned them into links.
  const boost::shared_ptr<std::string>& getPrevOperationId() const { return seldom_.valueOrEmpty().prevOperationId; }
  const boost::shared_ptr<std::string>& getNextOperationId() const { return seldom_.valueOrEmpty().nextOperationId; }
  // A sub-operation's link to its own parent is no routing link.
  void clearPrevOperationId();
  void clearNextOperationId();
  // The link and minimum gap by which the operation waits for its
  // predecessors, for a record that stands in for operations linked apart.
  void setLinkToPredecessors(ConnTypeEnum::Type type, const boost::posix_time::time_duration& minimumGap) {
    connType = type;
    minTimeConstraint = minimumGap;
  }
  // The earliest begin of a record that stands in for operations released
  // apart (a combination's members, each with its work order's release):
  // the latest of its own and `release`.
  void waitForRelease(const boost::posix_time::ptime& release);
  // Takes the material lines of an operation this record stands in for (a
  // member of a combination) after its own, so that links pair through
  // them as through the member's. A line held already is not taken again;
  // one whose gap is longer than that of the first held line of its
  // product goes before it, as links pair by the first line of a product.
  void takeMaterialLines(const IOperation& member);
  // Whether the earliest start is to be rounded; the run-time operation
  // takes it over when it binds.
  bool getRoundEarliestBegin() const { return roundEarliestBegin; }
  // Leaves out the candidates on the resources `resourceIds` names (kinds
  // the planner keeps no timeline for) and sizes the longest process
  // duration over the others. Answers the candidates left out.
  std::vector<boost::shared_ptr<CandidateResource>> leaveOutCandidatesOn(const std::set<std::string>& resourceIds);

 private:
  void bindRecord(objweave::Binder* binder, bool decoding, bool ownWorkOrder);
  void bindWorkOrder(objweave::Binder* binder);
  // Drops candidates without a resource and repeated match codes, and finds
  // the longest process duration among the candidates.
  void bindCandidates(const std::vector<boost::shared_ptr<CandidateResource>>& listed);
  void bindSpecs(objweave::Binder* binder, const boost::shared_ptr<WorkOrder>& order);

  // Most inputs give no type, capacity type or tags: those are held out of
  // line, and the small members sit together, as every operation keeps its
  // record for the whole run.
  std::string operationId;
  DeepCopyPtr<std::string> operationType;
  DeepCopyPtr<std::string> partCapacityType;
  std::string operationCode;
  int priority = 0;
  ConnTypeEnum::Type connType = static_cast<ConnTypeEnum::Type>(0);
  bool roundEarliestBegin = false;
  double quantity = 0;
  boost::shared_ptr<boost::posix_time::time_duration> processDur;
  boost::posix_time::time_duration maxTimeConstraint{0, 0, 0};
  boost::posix_time::time_duration minTimeConstraint{0, 0, 0};
  boost::posix_time::time_duration maxProcessDur{0, 0, 0};
  std::vector<boost::shared_ptr<CandidateResource>> allCandidates;
  boost::weak_ptr<WorkOrder> workOrder;
  boost::weak_ptr<PlanUnit> planUnit;
  boost::posix_time::ptime earliestBeginTime;
  boost::posix_time::ptime latestEndTime;
  boost::shared_ptr<utility::MinDurInfo> minProcessDur;
  DeepCopyPtr<std::set<std::string>> tags;
  std::vector<Spec*> specs;
  // What most records leave empty, held out of line so that such a record
  // stays in a smaller allocation class: set-up and clean-up durations, the
  // group, the routing ids (given up once the run-time operation has linked
  // them), materials, and the main/tool split that only a record used on its
  // own draws.
  struct Seldom {
    boost::shared_ptr<boost::posix_time::time_duration> setupDur;
    boost::shared_ptr<boost::posix_time::time_duration> cleanupDur;
    boost::shared_ptr<std::string> group;
    boost::shared_ptr<std::string> prevOperationId;
    boost::shared_ptr<std::string> nextOperationId;
    std::vector<boost::shared_ptr<InputProduct>> inputItems;
    std::vector<boost::shared_ptr<OutputProduct>> outputItems;
    std::list<boost::shared_ptr<CandidateResource>> mainCandidates;
    std::list<boost::shared_ptr<CandidateResource>> toolCandidates;

    bool empty() const;
  };
  // Null while every member of it would be empty.
  DeepCopyPtr<Seldom> seldom_;
  // Made on first write.
  Seldom& seldom();
};

}  // namespace aps
