/*
 * Supplies a concrete aps::Operation whose answers are fixed, so that other fakes can derive from
 * it and override just the calls their tests need. The state it keeps is the id, the specs, the
 * routing successors, the tags and the candidate vector; the remaining setters have empty bodies,
 * so what is passed to them cannot be read back through their getters. Getters that return a
 * reference answer from private members, which keeps the reference valid for as long as the object
 * lives. Because those members are private, a subclass that wants a settable answer brings its own
 * field and overrides the getter, and the setter too if writes must count.
 */
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/obj/Operation.h"

namespace fakes {

// An operation that answers every question of the interface with a neutral
// value and lets a test set the few that matter to it: its id, its specs and
// its routing successors. It stands in for the run-time operation until that
// exists, and keeps tests of code over the interface independent of it.
class StubOperation : public aps::Operation {
 public:
  using ptime = boost::posix_time::ptime;
  using time_duration = boost::posix_time::time_duration;
  using Candidates = std::vector<boost::shared_ptr<aps::CandidateResource>>;

  // Stubs built without an id all answer "op", so a test that tells operations apart by id has to
  // name them.
  explicit StubOperation(std::string id = "op") : id_(std::move(id)) {}

  // Operations live in shared pointers, as the interface expects.
  static boost::shared_ptr<StubOperation> make(const std::string& id) {
    // Ownership by a shared pointer from the start is also what lets shared_from_this work in
    // subclasses, as LinkedOperation needs when it answers with itself as its own parent. The
    // result is a plain StubOperation, so subclasses declare their own make.
    return boost::make_shared<StubOperation>(id);
  }

  // Replaces the whole list. The pointers are raw and are not deleted here, so the test must keep
  // the specs alive while the stub is in use.
  void setSpecs(std::vector<aps::Spec*> specs) { specs_ = std::move(specs); }
  void addNext(aps::Operation* next) {
    // The vector is created on first use, so a stub without successors answers a null pointer and
    // not an empty vector. After adding a and then b, getNext4Routing points to {a, b}. The link
    // is one-way: `next` is not told about its predecessor.
    if (!next_) next_ = boost::make_shared<std::vector<aps::Operation*>>();
    next_->push_back(next);
  }
  // Takes over the pointer, not a copy of the vector: a later addNext also appends to the vector
  // the caller still holds. Passing null puts the stub back to having no successors.
  void setNexts(boost::shared_ptr<std::vector<aps::Operation*>> nexts) { next_ = std::move(nexts); }

  // aps::IOperation
  const std::string& getId() const override { return id_; }
  const std::string& getOperationType() const override { return empty_; }
  const std::string& getPartCapacityType() const override { return empty_; }
  const std::string& getCode() const override { return empty_; }
  int getPriority() const override { return 0; }
  void setPriority(int) override {}
  // A null pointer here means no duration is given, unlike getMaxProcessDur, which answers a real
  // duration of zero.
  boost::shared_ptr<time_duration> getSetupDur() const override { return {}; }
  boost::shared_ptr<time_duration> getProcessDur() const override { return {}; }
  const time_duration& getMaxProcessDur() const override { return zero_; }
  boost::shared_ptr<time_duration> getCleanupDur() const override { return {}; }
  double getQuantity() const override { return 0; }
  // Tool and main candidates come from the same list, which no method fills; a subclass that needs
  // one kind has to override that getter with a list of its own.
  const std::list<boost::shared_ptr<aps::CandidateResource>>& getToolCandidateResources() const override {
    return candidateList_;
  }
  const std::list<boost::shared_ptr<aps::CandidateResource>>& getMainCandidateResources() const override {
    return candidateList_;
  }
  // Reads the vector that getCandidateResource exposes for writing, so candidates pushed through
  // that reference show up here, while the two list getters above stay empty.
  const Candidates& getAllCandidateResources() const override { return candidates_; }
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return {}; }
  boost::shared_ptr<aps::PlanUnit> getPlanUnit() const override { return {}; }
  // A default ptime is not_a_date_time, so code that reads these bounds gets no usable time unless
  // a subclass overrides them.
  ptime getOriginalEarliestStart() const override { return {}; }
  ptime getOriginalLatestEnd() const override { return {}; }
  const std::vector<boost::shared_ptr<aps::OutputProduct>>& getOutputItems() const override { return outputs_; }
  const std::vector<boost::shared_ptr<aps::InputProduct>>& getInputItems() const override { return inputs_; }
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override { return {}; }
  ConnTypeEnum::Type getConnType(const aps::CandidateResource*) const override { return ConnTypeEnum::ES; }
  time_duration getMinDurWithPrev(const aps::CandidateResource*) const override { return zero_; }
  void resetMinDurWithPrev() override {}
  const time_duration& getMaxDurWithPrev() const override { return zero_; }
  void refresh() override {}
  boost::shared_ptr<utility::MinDurInfo> getMinProcessDur() const override { return {}; }
  const std::set<std::string>& getTags() const override { return tags_; }
  const std::vector<aps::Spec*>& getSpecs() const override { return specs_; }
  boost::shared_ptr<std::string> getGroup() const override { return {}; }

  // aps::Operation
  void setQuantity(double) override {}
  void setPrev4Routing(aps::Operation*) override {}
  void setPrev4Routings(const boost::shared_ptr<std::vector<aps::Operation*>>&) override {}
  // Stays null even after setPrev4Routing or setPrev4Routings, since both drop their argument;
  // successors, in contrast, are kept.
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prev_; }
  // Appends instead of replacing: two calls leave two successors. Use the plural setter to swap
  // the whole list.
  void setNext4Routing(aps::Operation* next) override { addNext(next); }
  void setNext4Routings(const boost::shared_ptr<std::vector<aps::Operation*>>& nexts) override { next_ = nexts; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getNext4Routing() const override { return next_; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule_; }
  bool isAllAssigned() const override { return false; }
  void setSchedule(boost::shared_ptr<aps::OperationSchedule>) override {}
  void clearFailedReason() override {}
  Json::Value getFailedReason() const override { return {}; }
  void setFailedReason(const Json::Value&) override {}
  void appendFailedReason(const Json::Value&) override {}
  bool getPreOrNextUnScheduled() const override { return false; }
  void setPreOrNextUnScheduled(bool) override {}
  Candidates getCandidateResources(const aps::Resource*) const override { return {}; }
  Candidates getCandidateResources(std::set<std::string>) const override { return {}; }
  ptime getEarliestStart() const override { return {}; }
  void setEarliestStart(const ptime&) override {}
  ptime getLatestEnd() const override { return {}; }
  void setLatestEnd(const ptime&) override {}
  const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const override { return last_; }
  void setLastScheduledInfo(const boost::shared_ptr<LastScheduleInfo>&) override {}
  // Shares the null pointer that getSchedule returns. Neither setter stores anything, so a test
  // that needs a placement to stick uses a subclass with its own fields, such as
  // RecordingOperation.
  const boost::shared_ptr<aps::OperationSchedule>& getOrignalSchedule() const override { return schedule_; }
  void setOrignalSchedule(boost::shared_ptr<aps::OperationSchedule>) override {}
  aps::TheWayToGetTimeBlockEnum::Type getTheWayToGetTimeBlock() const override {
    return aps::TheWayToGetTimeBlockEnum::anywhere;
  }
  int getUnitBatchSize(aps::ScheduleTypeEnum::Type, const aps::Resource*,
                       boost::shared_ptr<aps::OperationSchedule>) const override {
    return 1;
  }
  void updateTimeBound(const ptime&, const ptime&) override {}
  void updateEarliestStart(const ptime&) override {}
  void updateLatestEnd(const ptime&) override {}
  Json::Value dump(bool, const aps::Operation*) const override { return {}; }
  void dumpAsRaw(std::ostream&, const libkestrel::StringIndent&) const override {}
  // Tags are really stored: addTag, hasTag and getTags work on one set, so adding the same tag
  // twice keeps a single entry.
  bool hasTag(const std::string& tag) const override { return tags_.count(tag) != 0; }
  void addTag(const std::string& tag) override { tags_.insert(tag); }
  unsigned long getIndex() const override { return 0; }
  void setIndex(unsigned long) override {}
  unsigned long getAssignedIndex() const override { return 0; }
  void setAssignedIndex(unsigned long) override {}
  void assign(aps::OperationSchedule*) override {}
  // Splitting yields null and leaves the stub unchanged, so code under test that uses the new part
  // needs a fake that builds one.
  boost::shared_ptr<aps::Operation> split(double) override { return {}; }
  boost::shared_ptr<aps::Operation> splitWithEffective(double) override { return {}; }
  bool updateSplit(const boost::shared_ptr<aps::Operation>&) override { return false; }
  void addSplitOperation(const boost::shared_ptr<aps::Operation>&, bool) override {}
  double getLeftQuantity() const override { return 0; }
  void retrieveOperation(aps::Operation*, bool) override {}
  void retrieve(bool) override {}
  void makeTheSplitEffective(bool) override {}
  // Split and cancelled operations are answered from one empty vector. Filling it would make each
  // entry appear as both at once, so a subclass should override the getter it needs.
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return ops_; }
  const std::vector<boost::shared_ptr<aps::Operation>>& getCancelledOperations() const override { return ops_; }
  void addCancelledOperation(boost::shared_ptr<aps::Operation>) override {}
  const boost::shared_ptr<std::string>& getParentOperation() const override { return parent_; }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override { return {}; }
  // Goes together with the null parent id and with isOriginalOperation being true; a subclass that
  // stands for a split part has to change these answers together to stay consistent.
  Type getType() const override { return ORIGINAL_OPERATION; }
  void setSplittedOperations(const std::vector<boost::shared_ptr<aps::Operation>>&, bool) override {}
  bool canSplit() const override { return true; }
  boost::shared_ptr<aps::Operation> clone(const std::map<std::string, boost::shared_ptr<aps::Solution>>&,
                                          bool) const override {
    return {};
  }
  void setPlanUnit(boost::shared_ptr<aps::PlanUnit>) override {}
  bool isOriginalOperation() const override { return true; }
  boost::shared_ptr<aps::CustomerOrder> getTopCustomerOrder() const override { return {}; }
  boost::shared_ptr<aps::WorkOrder> getTopWorkOrder() const override { return {}; }
  void bindPrevRelation(aps::Operation*, const boost::shared_ptr<std::vector<aps::Operation*>>&, double, bool,
                        bool) const override {}
  void bindNextRelation(aps::Operation*, const boost::shared_ptr<std::vector<aps::Operation*>>&, double, bool,
                        bool) const override {}
  void updateCandidateResources(const Candidates&) override {}
  // Hands out the member itself, so this is the way to give a plain stub candidates;
  // setCandidateResource and updateCandidateResources ignore theirs.
  Candidates& getCandidateResource() override { return candidates_; }
  void setCandidateResource(const Candidates&) override {}
  StatusEnum::Type getStatus() const override { return StatusEnum::unplanned; }
  void setStatus(StatusEnum::Type) override {}
  bool getOutputStatus() const override { return false; }
  void setOutputStatus(bool) override {}
  void addCustomerOrder(const boost::shared_ptr<aps::CustomerOrder>&) override {}
  std::vector<boost::shared_ptr<aps::CustomerOrder>> getCustomerOrders() const override { return {}; }
  ptime getEarlistDueDate() const override { return {}; }
  std::unordered_set<utility::TimeSlot::Tag> getBreakLimitTags() const override { return {}; }
  void setBreakLimitTags(const std::unordered_set<utility::TimeSlot::Tag>&) override {}
  void setExtraEarlistStart(const boost::shared_ptr<ptime>&) override {}
  // True for whatever set is passed, which fits a stub that reports no predecessors.
  bool isPrevAssigned(const std::set<const aps::Operation*>&) const override { return true; }
  bool needSchedule() const override { return true; }
  void clearSplittedOperations() override {}
  const std::vector<boost::shared_ptr<kernel::ICounter>>& getCounters() const override { return counters_; }
  void setCounters(const std::vector<boost::shared_ptr<kernel::ICounter>>&) override {}
  // The interface wants a reference to a bool, so the answer must come from a member; returning a
  // literal would leave the caller with a dangling reference.
  const bool& getRoundEarliestBegin() const override { return false_; }
  aps::Operation* splitSubOperation(double) override { return nullptr; }
  boost::shared_ptr<kernel::ICounter> getFirstIllegalCounter(const ptime&, const ptime&) const override {
    return {};
  }
  // Counter calls leave no trace here, and getFirstIllegalCounter stays null for every interval.
  // RecordingOperation overrides both to note the intervals.
  void increaseCounter(const ptime&, const ptime&) override {}
  void decreaseCounter(const ptime&, const ptime&) override {}
  void updateBreakLimitTags() override {}
  double getSplittedQuantity() const override { return 0; }
  std::pair<ptime, ptime> getNextEarliest(const aps::Operation*, aps::CandidateResources*) const override {
    return {};
  }
  time_duration getGap(const aps::Operation*, aps::CandidateResources*, bool) const override { return zero_; }
  std::pair<ptime, ptime> getPrevLatest(const aps::Operation*, aps::CandidateResources*) const override {
    return {};
  }
  boost::shared_ptr<aps::OperationAssignStrategy> getAssignStrategy() const override { return {}; }
  void setAssignStrategy(boost::shared_ptr<aps::OperationAssignStrategy>) override {}

 private:
  std::string id_;
  // Backs the operation type, the part capacity type and the code alike, so giving it a text would
  // change all three answers.
  std::string empty_;
  time_duration zero_{0, 0, 0};
  bool false_ = false;
  std::list<boost::shared_ptr<aps::CandidateResource>> candidateList_;
  Candidates candidates_;
  std::vector<boost::shared_ptr<aps::OutputProduct>> outputs_;
  std::vector<boost::shared_ptr<aps::InputProduct>> inputs_;
  std::set<std::string> tags_;
  std::vector<aps::Spec*> specs_;
  boost::shared_ptr<std::vector<aps::Operation*>> prev_;
  // Null until a successor is set, and possibly shared with the caller that passed the vector in.
  // The operations it points to are not owned.
  boost::shared_ptr<std::vector<aps::Operation*>> next_;
  boost::shared_ptr<aps::OperationSchedule> schedule_;
  boost::shared_ptr<LastScheduleInfo> last_;
  std::vector<boost::shared_ptr<aps::Operation>> ops_;
  boost::shared_ptr<std::string> parent_;
  std::vector<boost::shared_ptr<kernel::ICounter>> counters_;
};

}  // namespace fakes
