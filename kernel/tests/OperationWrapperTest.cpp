// The run-time operation: its state after construction, what it answers
// from its record and what it decides itself (candidates, batch sizes,
// failure reasons, break-limit tags, customer and work orders, capacity
// counters, placement and whether it is fully placed).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/ICounter.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Operation;
using aps::OperationWrapper;
using fakes::HandSplitOperation;
using testsupport::at;
using testsupport::timeOf;
typedef OperationWrapper::Candidate Candidate;
typedef Operation::StatusEnum Status;

// Resources and candidates on them, made by id.
class Candidates {
 public:
  // operator[] inserts an empty pointer for a new id, which is then filled through the reference.
  // Later calls with the same id return the same resource, which the tests rely on when they
  // compare resource pointers. The reference stays valid while other ids are added, since std::map
  // does not move its entries. Resource "M1" gets the code "CM1".
  boost::shared_ptr<aps::Resource>& resource(const std::string& id) {
    boost::shared_ptr<aps::Resource>& r = resources_[id];
    if (!r) {
      r = boost::make_shared<aps::Resource>(false);
      r->resourceId = id;
      r->resourceCode = "C" + id;
    }
    return r;
  }

  // A main candidate on `id`, or a tool with `tool` set.
  Candidate on(const std::string& id, bool tool = false) {
    // Every call makes a new record, so two candidates on one id can be given different settings
    // while they share the resource. A main candidate is one whose resourceType is left unset.
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    impl->resourceId = id;
    impl->operationOnResourceId = boost::make_shared<std::string>("OOR-" + id);
    if (tool) impl->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(aps::ResourceTypeEnum::toolResource);
    return boost::make_shared<aps::CandidateResource>(impl, resource(id));
  }

  // A candidate that names `id` but is bound to no plan.
  static Candidate unbound(const std::string& id) {
    // The record names a resource, but none is passed to the candidate. That is the one difference
    // from on().
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    impl->resourceId = id;
    return boost::make_shared<aps::CandidateResource>(impl);
  }

 private:
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources_;
};

// Reads the ids from the records, so it would work for unbound candidates too, and it keeps the
// order of the list, which the callers compare.
std::vector<std::string> idsOf(const std::list<Candidate>& list) {
  std::vector<std::string> ids;
  for (const Candidate& c : list) ids.push_back(c->getImpl()->resourceId);
  return ids;
}

// A placement whose process piece lies on `resource` from begin to end; an
// unplaced one (no piece, no resource) without a resource.
boost::shared_ptr<aps::OperationSchedule> placement(Operation* op, aps::Resource* resource = nullptr,
                                                    ptime begin = at(8), ptime end = at(9)) {
  // The schedule exists even without a resource, so "has a schedule" and "is placed" can be tested
  // apart.
  auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(op);
  if (resource != nullptr) {
    // The piece is made with the length of the block it gets next, one hour with the default times
    // of 08:00 and 09:00.
    aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    process->assign2Resource(resource);
  }
  return schedule;
}

TEST(RunTimeOperation, StartsUnplannedOriginalAndUnbounded) {
  // Both constructors are checked against the same list of defaults, and they may differ in the id
  // alone.
  const OperationWrapper fresh;
  const OperationWrapper named("OP7");
  for (const OperationWrapper* op : {&fresh, &named}) {
    EXPECT_EQ(op->getStatus(), Status::unplanned);
    EXPECT_TRUE(op->getOutputStatus());
    EXPECT_EQ(op->getType(), Operation::ORIGINAL_OPERATION);
    EXPECT_TRUE(op->canSplit());
    EXPECT_TRUE(op->isOriginalOperation());
    // An operation without a work order or limits of its own answers with these two far dates
    // rather than an unset time, so comparisons with them need no special case.
    EXPECT_EQ(op->getEarliestStart(), timeOf("1990-01-01 00:00:00"));
    EXPECT_EQ(op->getLatestEnd(), timeOf("9999-01-01 00:00:00"));
    // No reason yet is JSON null, which is not the same as the empty array left by clearing a
    // list.
    EXPECT_TRUE(op->getFailedReason().isNull());
    EXPECT_TRUE(op->getPreOrNextUnScheduled());
    EXPECT_EQ(op->getTheWayToGetTimeBlock(), aps::TheWayToGetTimeBlockEnum::anywhere);
    EXPECT_FALSE(op->getPrev4Routing());
    EXPECT_FALSE(op->getNext4Routing());
    EXPECT_TRUE(op->getCounters().empty());
    EXPECT_FALSE(op->getRoundEarliestBegin());
  }
  EXPECT_EQ(fresh.getId(), "");
  EXPECT_EQ(named.getId(), "OP7");
  EXPECT_EQ(named.getKeyStr(), "OP7");
}

// Connection type and minimum gap are optional pointers on the candidate's record. When they are
// unset, or no candidate is given at all, the operation's own record answers: ES and zero minutes
// here, against SS and 20 minutes from M2.
TEST(RunTimeOperation, ACandidateSettingWinsOverTheRecord) {
  Candidates made;
  const auto op = HandSplitOperation::make("OP1");
  const Candidate plain = made.on("M1");
  const Candidate own = made.on("M2");
  own->getImpl()->connType = boost::make_shared<aps::IOperation::ConnTypeEnum::Type>(aps::IOperation::ConnTypeEnum::SS);
  own->getImpl()->minTimeConstraint = boost::make_shared<time_duration>(minutes(20));

  EXPECT_EQ(op->getConnType(nullptr), aps::IOperation::ConnTypeEnum::ES);
  EXPECT_EQ(op->getConnType(plain.get()), aps::IOperation::ConnTypeEnum::ES);
  EXPECT_EQ(op->getConnType(own.get()), aps::IOperation::ConnTypeEnum::SS);
  EXPECT_EQ(op->getMinDurWithPrev(plain.get()), minutes(0));
  EXPECT_EQ(op->getMinDurWithPrev(own.get()), minutes(20));
}

TEST(RunTimeOperation, AnExtraEarliestStartOnlyEverDelaysTheOriginalOne) {
  const auto op = HandSplitOperation::make("OP1");
  // The original start is read before any extra one is set, as the value to fall back to.
  const ptime original = op->getOriginalEarliestStart();
  op->setExtraEarlistStart(boost::make_shared<ptime>(at(8)));
  EXPECT_EQ(op->getOriginalEarliestStart(), at(8));
  // One hour before the original start loses against it: the answer is the later of the two, not
  // the last one set.
  op->setExtraEarlistStart(boost::make_shared<ptime>(original - hours(1)));
  EXPECT_EQ(op->getOriginalEarliestStart(), original);
  // An empty pointer takes the extra start away again, and the original value is back unchanged.
  op->setExtraEarlistStart({});
  EXPECT_EQ(op->getOriginalEarliestStart(), original);
  EXPECT_EQ(op->getOriginalLatestEnd(), timeOf("9999-01-01 00:00:00"));
}

TEST(RunTimeOperation, RefreshKeepsOnlyBoundEnabledCandidatesSortedByRole) {
  Candidates made;
  OperationWrapper op("OP1");
  const Candidate disabled = made.on("M9");
  disabled->getImpl()->disable = true;
  // Of the six candidates M9 is disabled and M8 has no resource, which leaves two for each role.
  // Roles are mixed in the input to show that the split keeps the order within each role.
  op.setCandidateResource(
      {made.on("T1", true), made.on("M1"), disabled, Candidates::unbound("M8"), made.on("M2"), made.on("T2", true)});

  // The full list keeps the candidates that were filtered out; refresh needs them to bring one
  // back later.
  EXPECT_EQ(op.getAllCandidateResources().size(), 6u);
  EXPECT_EQ(idsOf(op.getMainCandidateResources()), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_EQ(idsOf(op.getToolCandidateResources()), (std::vector<std::string>{"T1", "T2"}));

  // The flag is changed on the record behind the candidate's back, so refresh has to be called for
  // the role lists to be built again. M9 returns between M1 and M2, its place in the full list,
  // and M8 stays out because it is still unbound.
  disabled->getImpl()->disable = false;
  op.refresh();
  EXPECT_EQ(idsOf(op.getMainCandidateResources()), (std::vector<std::string>{"M1", "M9", "M2"}));
}

TEST(RunTimeOperation, CandidatesAreFoundAndReplacedByResource) {
  Candidates made;
  OperationWrapper op("OP1");
  const Candidate m1 = made.on("M1");
  const Candidate t1 = made.on("T1", true);
  // A second candidate on the same resource is allowed, so a lookup by resource gives a vector
  // rather than a single answer.
  const Candidate m1Again = made.on("M1");
  op.setCandidateResource({m1, t1, m1Again});

  EXPECT_EQ(op.getCandidateResources(made.resource("M1").get()), (std::vector<Candidate>{m1, m1Again}));
  EXPECT_TRUE(op.getCandidateResources(made.resource("X").get()).empty());
  // The set is walked as M1, T1, X. Both M1 candidates therefore come before t1, although t1
  // stands between them in the vector, and X adds nothing.
  EXPECT_EQ(op.getCandidateResources(std::set<std::string>{"T1", "M1", "X"}), (std::vector<Candidate>{m1, m1Again, t1}))
      << "ids in the set's order, candidates in vector order";

  // A replacement for T1 standing for the same record, bound to a tool that
  // is disabled now: the slot takes it and the lists follow.
  const Candidate replacement = boost::make_shared<aps::CandidateResource>(
      boost::make_shared<aps::CandidateResourceImpl>(*t1->getImpl()), made.resource("T1"));
  // The copy has its own record, so disabling it leaves the one of t1 as it was.
  replacement->getImpl()->disable = true;
  op.updateCandidateResources({replacement});
  // The replacement sits in the middle, where t1 was. Order matters because lookups go by the
  // first candidate on a resource.
  EXPECT_EQ(op.getAllCandidateResources(), (std::vector<Candidate>{m1, replacement, m1Again}));
  EXPECT_TRUE(op.getToolCandidateResources().empty());
}

TEST(RunTimeOperation, UnitBatchSizeComesFromTheRuleOfThePieceKind) {
  Candidates made;
  const auto op = HandSplitOperation::make("OP1");
  const Candidate main = made.on("M1");
  const Candidate tool = made.on("T1", true);
  // Three different numbers, so that an answer shows which rule it was read from.
  main->getImpl()->processDuration.unitBatchSize = 3;
  main->getImpl()->setupDuration.unitBatchSize = 4;
  main->getImpl()->cleanupDuration.unitBatchSize = 5;
  // Only the process rule has a size tied to a resource. It applies when T1 takes part in the
  // schedule's combination and replaces the 3 by 7.
  main->getImpl()->processDuration.setUnitBatchSizeWithResource({{"T1", 7}});
  op->setCandidateResource({main, tool});
  const auto combination = aps::TBQ_SharedNew<aps::CandidateResources>(main, std::vector<Candidate>{tool});
  // The schedule carries the combination of M1 with T1; this is how getUnitBatchSize learns which
  // tool is used.
  const auto withTool = aps::TBQ_SharedNew<aps::OperationSchedule>(op.get(), combination);
  aps::Resource* m1 = made.resource("M1").get();

  struct Case {
    aps::ScheduleTypeEnum::Type type;
    const aps::Resource* resource;
    boost::shared_ptr<aps::OperationSchedule> schedule;
    int expected;
  };
  // X is not among the candidates and gives 1 for whatever piece kind is asked. On M1 each kind
  // reads its own rule: 3, 4 and 5. With the tool in the schedule the process size becomes 7,
  // while setup stays at 4 because its rule has no entry for T1.
  const std::vector<Case> cases = {
      {aps::ScheduleTypeEnum::processSchedule, made.resource("X").get(), {}, 1},
      {aps::ScheduleTypeEnum::bufferSchedule, made.resource("X").get(), {}, 1},
      {aps::ScheduleTypeEnum::processSchedule, m1, {}, 3},
      {aps::ScheduleTypeEnum::setupSchedule, m1, {}, 4},
      {aps::ScheduleTypeEnum::cleanupSchedule, m1, {}, 5},
      {aps::ScheduleTypeEnum::processSchedule, m1, withTool, 7},
      {aps::ScheduleTypeEnum::setupSchedule, m1, withTool, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(op->getUnitBatchSize(c.type, c.resource, c.schedule), c.expected)
        << "type " << c.type << " on " << c.resource->resourceId << (c.schedule ? " with schedule" : "");
  }

  // A buffer piece has no batch rule and is refused on M1, yet the same kind on X gave 1 above.
  // The resource is thus looked up before the kind is judged, and callers may ask about unlisted
  // resources without an exception.
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { op->getUnitBatchSize(aps::ScheduleTypeEnum::bufferSchedule, m1, {}); });
  EXPECT_EQ(thrown.what, "工序:OP1 任务对象不支持,请核实！");
}

// Long candidate lists are looked up rather than scanned; the answer is the
// same: the first candidate on the resource, 1 for a resource not listed,
// and the replaced candidate after a replacement.
TEST(RunTimeOperation, UnitBatchSizeOnALongCandidateListIsTheFirstCandidatesOnTheResource) {
  Candidates made;
  const auto op = HandSplitOperation::make("OP1");
  std::vector<Candidate> listed;
  // Forty candidates on thirty resources: M0 to M9 are listed twice, the others once. The size
  // encodes the position, so M3 has 103 at index 3 and 133 at index 33, and the answer tells which
  // of them was found.
  for (int i = 0; i < 40; ++i) {
    listed.push_back(made.on("M" + std::to_string(i % 30)));
    listed.back()->getImpl()->processDuration.unitBatchSize = 100 + i;
  }
  op->setCandidateResource(listed);
  // No schedule is passed, so the plain process size of the candidate is the whole answer.
  auto batchOn = [&](const std::string& id) {
    return op->getUnitBatchSize(aps::ScheduleTypeEnum::processSchedule, made.resource(id).get(), {});
  };
  EXPECT_EQ(batchOn("M3"), 103) << "M3 is listed at 3 and at 33";
  EXPECT_EQ(batchOn("M29"), 129);
  EXPECT_EQ(batchOn("X"), 1);

  // The record is copied from index 29, the one candidate on M29, so that the replacement stands
  // for that slot.
  const Candidate replacement = boost::make_shared<aps::CandidateResource>(
      boost::make_shared<aps::CandidateResourceImpl>(*listed[29]->getImpl()), made.resource("M29"));
  replacement->getImpl()->processDuration.unitBatchSize = 7;
  op->updateCandidateResources({replacement});
  // The earlier question about M29 already got 129. An answer kept from before the replacement
  // would show up here.
  EXPECT_EQ(batchOn("M29"), 7);
}

TEST(RunTimeOperation, AFailureReasonIsKeptOnce) {
  OperationWrapper op("OP1");
  // Both reasons have the same type and differ in the resource only, so the comparison must cover
  // the whole value.
  const Json::Value reason = testsupport::parseJson(R"({"type": "TIME_NOT_FOUND", "resources": ["CM1"]})");
  const Json::Value other = testsupport::parseJson(R"({"type": "TIME_NOT_FOUND", "resources": ["CM2"]})");
  op.clearFailedReason();
  EXPECT_TRUE(op.getFailedReason().isNull()) << "clearing nothing leaves nothing";
  op.appendFailedReason(reason);
  op.appendFailedReason(other);
  // The repeat is not next to its first copy, so checking just the last entry would not be enough
  // to drop it. The first position is kept.
  op.appendFailedReason(reason);
  EXPECT_EQ(op.getFailedReason(), testsupport::parseJson(R"([{"type": "TIME_NOT_FOUND", "resources": ["CM1"]},
                                                             {"type": "TIME_NOT_FOUND", "resources": ["CM2"]}])"));
  op.clearFailedReason();
  // After a list has been held, clearing leaves an empty array and does not go back to null.
  EXPECT_TRUE(op.getFailedReason().isArray());
  EXPECT_TRUE(op.getFailedReason().empty());
  // Setting stores the value as given; a single object is not wrapped into an array.
  op.setFailedReason(reason);
  EXPECT_EQ(op.getFailedReason(), reason);
}

// Against a plain JSON list kept with the free functions: appends one at a
// time and in batches (repeats inside a batch and against the list), a list
// set or cleared in between, and copies taken midway, which go on on their
// own, hold the same reasons in the same order after every step. A held
// value that is not a list refuses a batch and stays as it was.
TEST(RunTimeOperation, ReasonsAppendedInBatchesMatchThePlainListAfterEveryStep) {
  // Two types with four codes give eight different reasons. With so few, repeats are frequent both
  // inside a batch and against the list.
  std::vector<Json::Value> pool;
  for (const char* type : {"TIME_NOT_FOUND", "LINE_NOT_MEET"}) {
    for (const char* code : {"R1", "R2", "R3", "R4"}) pool.push_back(aps::makeFailedReason(type, {code}));
  }
  // The number is fixed, so a failing step can be reached again by running the test once more.
  testsupport::Random rnd(89);
  OperationWrapper op("OP1");
  // The model starts as null like the operation's own value, and it goes through the same steps by
  // way of the free functions.
  Json::Value model;
  std::vector<std::pair<OperationWrapper, Json::Value>> copies;
  for (int step = 0; step < 600; ++step) {
    // The draw weighs the steps: 0 to 8 append a batch, 9 to 15 a single reason, 16 clears, 17
    // sets a new list, and the rest take a copy.
    const int kind = rnd.below(20);
    if (kind < 9) {
      Json::Value batch(Json::arrayValue);
      // The batch may be empty, and it may hold the same reason several times.
      for (int n = rnd.below(6); n > 0; --n) batch.append(pool[static_cast<std::size_t>(rnd.below(8))]);
      op.appendFailedReasons(batch);
      aps::appendFailedReasonsOnce(model, batch);
    } else if (kind < 16) {
      const Json::Value& reason = pool[static_cast<std::size_t>(rnd.below(8))];
      op.appendFailedReason(reason);
      aps::appendFailedReasonOnce(model, reason);
    } else if (kind == 16) {
      op.clearFailedReason();
      // Json's clear keeps null as null and turns a filled array into an empty one, which is what
      // the operation is expected to do too.
      model.clear();
    } else if (kind == 17) {
      model = Json::Value(Json::arrayValue);
      // The list that is set may contain repeats, and these must survive: only appending drops a
      // reason that is already there. Whatever the operation remembers about its present reasons
      // has to be rebuilt from the new list.
      for (int n = rnd.below(4); n > 0; --n) model.append(pool[static_cast<std::size_t>(rnd.below(8))]);
      op.setFailedReason(model);
    } else {
      // The operation and its model are copied at the same moment, so each pair can be followed on
      // its own from here on.
      copies.emplace_back(op, model);
    }
    // Comparing after every step gives the step at which the two part, not just the fact that they
    // differ at the end.
    ASSERT_EQ(op.getFailedReason(), model) << "step " << step;
    // Every copy also grows by one drawn reason per step. If a copy shared its list, or its record
    // of known reasons, with the source or with another copy, one of the two comparisons would
    // fail.
    for (auto& copy : copies) {
      Json::Value batch(Json::arrayValue);
      batch.append(pool[static_cast<std::size_t>(rnd.below(8))]);
      copy.first.appendFailedReasons(batch);
      aps::appendFailedReasonsOnce(copy.second, batch);
      ASSERT_EQ(copy.first.getFailedReason(), copy.second) << "copy at step " << step;
    }
  }

  // A single object is a legal value to set but not a list to append to.
  op.setFailedReason(pool[0]);
  Json::Value batch(Json::arrayValue);
  batch.append(pool[1]);
  EXPECT_EQ(testsupport::thrownBy([&] { op.appendFailedReasons(batch); }).type, "std::invalid_argument");
  // Even an empty batch is refused, so the held value is checked before the batch is looked at.
  EXPECT_EQ(testsupport::thrownBy([&] { op.appendFailedReasons(Json::Value(Json::arrayValue)); }).type,
            "std::invalid_argument");
  EXPECT_EQ(op.getFailedReason(), pool[0]);
}

TEST(RunTimeOperation, OnlyALockedOperationMayPassFrozenSlots) {
  OperationWrapper op("OP1");
  // One operation walks through all statuses. The tags must be set anew each time, as a tag left
  // over from locked would fail at the next status.
  for (int s = 0; s < Status::enum_str_info_len; ++s) {
    op.setStatus(static_cast<Status::Type>(s));
    // Setting the status is followed by this call, which derives the tags from it; the test makes
    // no claim about the tags in between.
    op.updateBreakLimitTags();
    const std::unordered_set<utility::TimeSlot::Tag> expected =
        s == Status::locked ? std::unordered_set<utility::TimeSlot::Tag>{utility::TimeSlot::frozen}
                            : std::unordered_set<utility::TimeSlot::Tag>{};
    EXPECT_EQ(op.getBreakLimitTags(), expected) << Status::enum_str_info[s];
  }
}

TEST(RunTimeOperation, TagsAreTheOperationsOwn) {
  OperationWrapper op("OP1");
  EXPECT_FALSE(op.hasTag("urgent"));
  op.addTag("urgent");
  // Adding a tag twice is harmless, since the tags are a set.
  op.addTag("urgent");
  EXPECT_TRUE(op.hasTag("urgent"));
  EXPECT_EQ(op.getTags(), std::set<std::string>{"urgent"});
}

// Two routings that end in last operations of their own work orders, and
// customer orders added out of due-date order.
class OrdersTest : public testing::Test {
 protected:
  boost::shared_ptr<aps::WorkOrder> workOrder(const std::string& id, const char* due) {
    auto order = boost::make_shared<aps::WorkOrder>();
    order->id = id;
    order->dueDate = timeOf(due);
    auto unit = boost::make_shared<aps::PlanUnit>();
    unit->id = "PU-" + id;
    // The unit does not own its order. The share in the fixture's list is what keeps the order
    // alive, and a test ends its life by clearing that list.
    unit->workOrder = order;
    units.push_back(unit);
    orders.push_back(order);
    return order;
  }

  // As with work orders, the list holds the owning share; an operation that has been given the
  // customer order does not keep it alive.
  boost::shared_ptr<aps::CustomerOrder> customerOrder(const std::string& id, const char* due) {
    auto order = boost::make_shared<aps::CustomerOrder>();
    order->id = id;
    order->dueDate = timeOf(due);
    customers.push_back(order);
    return order;
  }

  boost::shared_ptr<HandSplitOperation> operation(const std::string& id, const char* due) {
    auto op = HandSplitOperation::make(id);
    // This must come before setPlanUnit, because it appends the unit that units.back() then refers
    // to. Each operation so gets a work order of its own with the given due date.
    workOrder("WO-" + id, due);
    op->setPlanUnit(units.back());
    ops.push_back(op);
    return op;
  }

  // The owners of everything the operations and units point to. Entries stand in order of
  // creation, which the tests use through front() and back().
  std::vector<boost::shared_ptr<aps::PlanUnit>> units;
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders;
  std::vector<boost::shared_ptr<aps::CustomerOrder>> customers;
  // Routing links are made from raw pointers, so the operations have to stay alive here as long as
  // a test walks them.
  std::vector<boost::shared_ptr<HandSplitOperation>> ops;
};

TEST_F(OrdersTest, CustomerOrdersAreKeptByDueDateAndMayAdvanceTheDueDate) {
  const auto op = operation("A", "2021-03-20 00:00:00");
  EXPECT_EQ(op->getWorkOrder(), orders.back());
  EXPECT_EQ(op->getEarlistDueDate(), timeOf("2021-03-20 00:00:00"));
  EXPECT_FALSE(op->getTopCustomerOrder());

  const auto late = customerOrder("CO-late", "2021-03-25 00:00:00");
  op->addCustomerOrder(late);
  // The 25th is later than the work order's 20th, so the work order still decides.
  EXPECT_EQ(op->getEarlistDueDate(), timeOf("2021-03-20 00:00:00"));
  const auto early = customerOrder("CO-early", "2021-03-10 00:00:00");
  op->addCustomerOrder(early);
  // Added last but due first, the new order goes in front. Its 10th now lies before the 20th and
  // moves the due date forward.
  EXPECT_EQ(op->getCustomerOrders(), (std::vector<boost::shared_ptr<aps::CustomerOrder>>{early, late}));
  EXPECT_EQ(op->getEarlistDueDate(), timeOf("2021-03-10 00:00:00"));

  op->addCustomerOrder(customerOrder("CO-gone", "2021-03-30 00:00:00"));
  // This drops the one owning share of CO-gone. The entry itself remains, in last place because of
  // its due date, so users of the list have to expect empty pointers in it.
  customers.pop_back();
  const auto held = op->getCustomerOrders();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_FALSE(held.back()) << "an order that is gone gives an empty entry";
}

// The comparisons read the work order without a share; they must see the
// order the shared answer gives, a replaced one, and none once it is gone.
TEST_F(OrdersTest, TheWorkOrderReadWithoutAShareFollowsTheSharedAnswer) {
  const auto other = operation("B", "2021-03-21 00:00:00");
  const auto op = operation("A", "2021-03-20 00:00:00");
  // A was made after B, so back() is A's work order and front() is B's.
  EXPECT_EQ(op->peekWorkOrder(), orders.back().get());
  // A new plan unit is followed at once, and a copy follows its source's.
  op->setPlanUnit(other->getPlanUnit());
  EXPECT_EQ(op->peekWorkOrder(), orders.front().get());
  // The copy is made after the change of plan unit and has to answer with the new unit's order,
  // not the one the source began with.
  EXPECT_EQ(HandSplitOperation(*op).peekWorkOrder(), orders.front().get());
  op->setPlanUnit(units.back());
  EXPECT_EQ(op->peekWorkOrder(), orders.back().get());

  const auto replacement = boost::make_shared<aps::WorkOrder>();
  // The order is replaced on the unit and the operation is not told, so it must ask its unit each
  // time or be kept in step by it.
  units.back()->setWorkOrder(replacement);
  EXPECT_EQ(op->peekWorkOrder(), replacement.get());
  EXPECT_EQ(op->getWorkOrder(), replacement);

  // Here the field is assigned directly, without setWorkOrder. Clearing the list then destroys the
  // order while the unit still refers to it, and both ways of reading must answer null instead of
  // a dangling pointer.
  units.back()->workOrder = orders.back();
  orders.clear();
  EXPECT_EQ(op->peekWorkOrder(), nullptr);
  EXPECT_EQ(op->getWorkOrder(), nullptr);
  units.back()->workOrder.reset();
  // An unset reference gives the same null as an expired one.
  EXPECT_EQ(units.back()->peekWorkOrder(), nullptr);
}

TEST_F(OrdersTest, TheTopOrdersComeFromTheLastOperationsOfTheRouting) {
  // A -> B -> C (last) and A -> D (last); B has an empty successor list and
  // so is no last operation itself.
  const auto a = operation("A", "2021-03-20 00:00:00");
  const auto b = operation("B", "2021-03-28 00:00:00");
  const auto c = operation("C", "2021-03-22 00:00:00");
  const auto d = operation("D", "2021-03-25 00:00:00");
  EXPECT_EQ(a->getTopWorkOrder(), a->getWorkOrder()) << "no successors: its own";

  // Each call adds a successor, so A ends up with two, B and D.
  a->setNext4Routing(b.get());
  a->setNext4Routing(d.get());
  b->setNext4Routing(c.get());
  // The walk compares A's own 20th with C's 22nd and D's 25th and takes the latest. B's 28th is
  // passed over because B has a successor.
  EXPECT_EQ(a->getTopWorkOrder(), d->getWorkOrder()) << "B's later due date is not looked at";
  // Seen from B the last operation is C with the 22nd. The start's own order takes part in the
  // comparison, so B's 28th wins.
  EXPECT_EQ(b->getTopWorkOrder(), b->getWorkOrder()) << "its own is later than C's";

  EXPECT_FALSE(a->getTopCustomerOrder());
  c->addCustomerOrder(customerOrder("CO-C", "2021-03-15 00:00:00"));
  d->addCustomerOrder(customerOrder("CO-D", "2021-03-12 00:00:00"));
  d->addCustomerOrder(customerOrder("CO-D2", "2021-03-29 00:00:00"));
  // For customer orders the earliest due date wins, the opposite of the work orders: the 12th of
  // CO-D comes before the 15th of CO-C and the 29th of CO-D2.
  EXPECT_EQ(a->getTopCustomerOrder()->id, "CO-D");
  // Same date as CO-D. The start's own orders are looked at first, and a later find has to be
  // strictly earlier to replace them.
  a->addCustomerOrder(customerOrder("CO-A", "2021-03-12 00:00:00"));
  EXPECT_EQ(a->getTopCustomerOrder()->id, "CO-A") << "on equal dates the earlier found stays";
}

TEST_F(OrdersTest, ARoutingThatLoopsBackEndsTheWalk) {
  // A -> B -> C -> B closes a loop; C also leads to D, the one last
  // operation. A loop without any exit leaves the start's own orders.
  const auto a = operation("A", "2021-03-20 00:00:00");
  const auto b = operation("B", "2021-03-28 00:00:00");
  const auto c = operation("C", "2021-03-29 00:00:00");
  const auto d = operation("D", "2021-03-25 00:00:00");
  a->setNext4Routing(b.get());
  b->setNext4Routing(c.get());
  // The walk has to remember where it has been, or it would go round between B and C without end.
  c->setNext4Routing(b.get());
  c->setNext4Routing(d.get());
  d->addCustomerOrder(customerOrder("CO-D", "2021-03-12 00:00:00"));
  // B and C have later due dates than D, but both have successors and do not count.
  EXPECT_EQ(a->getTopWorkOrder(), d->getWorkOrder());
  EXPECT_EQ(a->getTopCustomerOrder()->id, "CO-D");

  const auto e = operation("E", "2021-03-20 00:00:00");
  const auto f = operation("F", "2021-03-30 00:00:00");
  e->setNext4Routing(f.get());
  f->setNext4Routing(e.get());
  f->addCustomerOrder(customerOrder("CO-F", "2021-03-01 00:00:00"));
  // Neither E nor F is a last operation, so nothing reachable competes with E's own order. F's
  // later date and its customer order are both ignored.
  EXPECT_EQ(e->getTopWorkOrder(), e->getWorkOrder());
  EXPECT_FALSE(e->getTopCustomerOrder());
}

// A counter over one effective period that records what it is told and
// refuses when asked to.
class ProbeCounter : public kernel::ICounter {
 public:
  ProbeCounter(std::string name, ptime begin, ptime end, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {
    effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(begin, end, 1);
  }

  // Affects testIncrease alone; increase and decrease note the call and succeed regardless.
  bool refuse = false;

  bool increase(const aps::OperationSchedule* s, const Block& block) override { return note("+", s, block); }
  bool decrease(const aps::OperationSchedule* s, const Block& block) override { return note("-", s, block); }
  bool testIncrease(const aps::OperationSchedule* s, const Block& block) const override {
    // The test call is const but has to leave a trace as well. The cast is needed because note is
    // not a const method.
    const_cast<ProbeCounter*>(this)->note("?", s, block);
    return !refuse;
  }
  bool testDecrease(const aps::OperationSchedule*, const Block&) const override { return true; }
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule*, const Block&) const override {
    return utility::TimeSlot();
  }
  bool isWorkWithThis(const aps::Operation*) const override { return true; }

 private:
  bool note(const char* what, const aps::OperationSchedule* s, const Block& block) {
    EXPECT_EQ(block.time_slots_.size(), 1u);
    // An entry reads "+wide 08:00:00-10:00:00": the kind of call, the counter's name and the block
    // it was given. " placed" is added when a schedule came along, which tells counted placements
    // from plain time spans.
    journal_->push_back(what + name_ + " " + boost::posix_time::to_simple_string(block.beginTime().time_of_day()) +
                        "-" + boost::posix_time::to_simple_string(block.endTime().time_of_day()) +
                        (s ? " placed" : ""));
    return true;
  }

  std::string name_;
  std::vector<std::string>* journal_;
};

TEST(OperationCounters, OnlyCountersWhosePeriodOverlapsTakePart) {
  std::vector<std::string> journal;
  // Ascending by effective end, as the counter manager hands them over.
  const auto early = boost::make_shared<ProbeCounter>("early", at(6), at(8), &journal);  // ends at begin
  const auto wide = boost::make_shared<ProbeCounter>("wide", at(0), at(12), &journal);
  const auto late = boost::make_shared<ProbeCounter>("late", at(10), at(14), &journal);  // begins at end
  // Inner starts at 09:00, inside the span, and still gets the full block from 08:00 to 10:00. The
  // span is not cut to the counter's period.
  const auto inner = boost::make_shared<ProbeCounter>("inner", at(9), at(15), &journal);
  OperationWrapper op("OP1");
  op.increaseCounter(at(8), at(10));
  EXPECT_TRUE(journal.empty()) << "no counters, nothing counted";
  EXPECT_FALSE(op.getFirstIllegalCounter(at(8), at(10)));

  op.setCounters({early, wide, late, inner});
  op.increaseCounter(at(8), at(10));
  op.decreaseCounter(at(8), at(10));
  // Both counters agree, so each is asked once and the result is empty. These questions are the
  // "?" entries below.
  EXPECT_FALSE(op.getFirstIllegalCounter(at(8), at(10)));
  EXPECT_EQ(journal, (std::vector<std::string>{"+wide 08:00:00-10:00:00", "+inner 08:00:00-10:00:00",
                                               "-wide 08:00:00-10:00:00", "-inner 08:00:00-10:00:00",
                                               "?wide 08:00:00-10:00:00", "?inner 08:00:00-10:00:00"}));

  journal.clear();
  inner->refuse = true;
  // Late would refuse, but its period does not overlap, so it must not be asked and cannot be the
  // answer.
  late->refuse = true;
  EXPECT_EQ(op.getFirstIllegalCounter(at(8), at(10)), inner);
  // Wide stands before inner in the list. Now that both refuse, the first one is returned.
  wide->refuse = true;
  EXPECT_EQ(op.getFirstIllegalCounter(at(8), at(10)), wide);
}

TEST(OperationCounters, NewCountersAreSharedWithTheChildrenAndCountTheirPlacements) {
  std::vector<std::string> journal;
  Candidates made;
  const auto root = HandSplitOperation::make("OP1", 10);
  const auto first = root->addChild("OP1_0", 4);
  const auto unplaced = root->addChild("OP1_1", 3);
  const auto second = root->addChild("OP1_2", 3);
  // The placements exist before the counter does, so setCounters has to count them afterwards;
  // nothing else in this test would do it.
  first->setSchedule(placement(first.get(), made.resource("M1").get(), at(8), at(9)));
  // This child has a schedule but no resource, and therefore must not be counted.
  unplaced->setSchedule(placement(unplaced.get()));
  second->setSchedule(placement(second.get(), made.resource("M1").get(), at(11), at(13)));

  const auto counter = boost::make_shared<ProbeCounter>("c", at(0), at(23), &journal);
  root->setCounters({counter});
  EXPECT_EQ(journal, (std::vector<std::string>{"+c 08:00:00-09:00:00 placed", "+c 11:00:00-13:00:00 placed"}));
  // The addresses are compared, not the contents: a child reads the root's vector, so there is no
  // second list to keep in step.
  EXPECT_EQ(&unplaced->getCounters(), &root->getCounters()) << "one shared vector";
  EXPECT_EQ(root->getCounters(), (std::vector<boost::shared_ptr<kernel::ICounter>>{counter}));
}

TEST(OperationPlacement, ARootIsFullyPlacedWhenEveryChildIsAndNothingIsLeft) {
  Candidates made;
  aps::Resource* m1 = made.resource("M1").get();
  const auto root = HandSplitOperation::make("OP1", 10);
  EXPECT_FALSE(root->isAllAssigned()) << "nothing split yet";
  root->setStatus(Status::feedback);
  EXPECT_TRUE(root->isAllAssigned()) << "feedback counts as placed";
  // Feedback would make every later answer true, so the status is changed before the children are
  // looked at.
  root->setStatus(Status::planned);

  const auto first = root->addChild("OP1_0", 6);
  first->setSchedule(placement(first.get(), m1));
  // The one child is placed, but 10 - 6 = 4 is not split off yet.
  EXPECT_FALSE(root->isAllAssigned()) << "4 left";
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 4);
  EXPECT_DOUBLE_EQ(first->getLeftQuantity(), 4) << "a child answers its root's";
  EXPECT_DOUBLE_EQ(first->getSplittedQuantity(), 0);
  EXPECT_TRUE(root->needSchedule());

  const auto second = root->addChild("OP1_1", 4);
  // The second child takes up the remaining 4, so the quantity is used up while its schedule still
  // lacks a resource.
  second->setSchedule(placement(second.get()));
  EXPECT_FALSE(root->isAllAssigned()) << "a placement on no resource is no placement";
  // needSchedule goes by the quantity left, isAllAssigned by the children's placements too, so
  // both can be false at once.
  EXPECT_FALSE(root->needSchedule()) << "nothing left to place";
  second->setSchedule(placement(second.get(), m1));
  EXPECT_TRUE(root->isAllAssigned());

  // The children now add up to 6 + 4 + 5 = 15, five more than the root has. The difference is held
  // at 0, and the root still counts as fully placed.
  const auto third = root->addChild("OP1_2", 5);
  third->setSchedule(placement(third.get(), m1));
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 0) << "never below zero";
  EXPECT_TRUE(root->isAllAssigned());
}

TEST(OperationPlacement, AChildOnlyCountsAsUnplacedWhenItAndItsRootAreComplete) {
  Candidates made;
  const auto root = HandSplitOperation::make("OP1", 10);
  const auto child = root->addChild("OP1_0", 10);
  struct Case {
    Status::Type child;
    Status::Type root;
    bool placed;
    bool expected;
  };
  // Columns are child status, root status, whether the child has a placement, and the expected
  // answer. Without a placement the answer is false only in the fourth row, where both are
  // complete; the fifth row differs from it in the placement alone.
  const std::vector<Case> cases = {
      {Status::unplanned, Status::unplanned, false, true}, {Status::planned, Status::complete, false, true},
      {Status::complete, Status::planned, false, true},    {Status::complete, Status::complete, false, false},
      {Status::complete, Status::complete, true, true},
  };
  for (const Case& c : cases) {
    child->setStatus(c.child);
    root->setStatus(c.root);
    // Each row sets the schedule anew or takes it away, so no placement is carried over from the
    // row before.
    child->setSchedule(c.placed ? placement(child.get(), made.resource("M1").get()) : nullptr);
    EXPECT_EQ(child->isAllAssigned(), c.expected)
        << Status::enum_str_info[c.child] << "/" << Status::enum_str_info[c.root] << " placed " << c.placed;
  }
}

TEST(OperationPlacement, OnlySubOperationsAreExpectedToHoldASchedule) {
  const auto root = HandSplitOperation::make("OP1", 10);
  const auto child = root->addChild("OP1_0", 10);
  // Capturing starts after the operations are made, so the check for an empty log covers just the
  // schedule calls on the child.
  testsupport::LogCapture log;
  const auto schedule = placement(child.get());
  child->setSchedule(schedule);
  EXPECT_EQ(child->getSchedule(), schedule);
  EXPECT_TRUE(log.records().empty());

  // A root with a schedule is reported as an error but not refused, so callers cannot rely on the
  // setter to keep roots free of schedules.
  root->setSchedule(schedule);
  EXPECT_EQ(root->getSchedule(), schedule) << "stored all the same";
  EXPECT_TRUE(
      log.contains(log4cplus::ERROR_LOG_LEVEL, " schedule info is invalid for operation:OP1 is not sub operation!"));
  // The stored schedule can be taken away again with a null pointer, on a root as well.
  root->setSchedule(nullptr);
  EXPECT_FALSE(root->getSchedule());
}

TEST(OperationPlacement, AssigningEntersThePlacementIntoThePlansAndPointsItBack) {
  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;
  Candidates made;
  aps::Resource& m1 = *made.resource("M1");
  // The resource's settings are filled in before init is called. It takes process pieces and is
  // available from 08:00 to 17:00, so the piece from 09:00 to 11:00 fits.
  m1.subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
  m1.availableTimes = aps::Schedule::Block(at(8), at(17), 1);
  m1.init(true);
  const auto root = HandSplitOperation::make("OP1", 10);
  const auto child = root->addChild("OP1_0", 10);
  // The schedule is made without an operation but with a combination on M1. Assigning has to
  // supply the first and can take the resource from the second.
  const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
      nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(made.on("M1"), std::vector<Candidate>{}));
  aps::ProcessSchedule* process = schedule->processSchedule(hours(2));
  // Only the time is set here. Unlike in placement(), the piece is not put on a resource by hand,
  // so its entry in M1's plan must come from assign.
  process->setTimeBlock(aps::Schedule::Block(at(9), at(11), 1));

  // A raw pointer is passed, yet the operation afterwards holds a share of the same schedule, as
  // the next check shows. The schedule must therefore already be owned by a shared pointer when it
  // is assigned.
  child->assign(schedule.get());
  EXPECT_EQ(child->getSchedule(), schedule);
  EXPECT_EQ(schedule->getOperation(), child.get());
  EXPECT_EQ(process->getOperation(), child.get());
  // The plan holds exactly the one process piece, entered once.
  EXPECT_EQ(m1.getCurentSolution()->getAllSchedules(), std::vector<aps::Schedule*>{process});
  EXPECT_TRUE(child->isAllAssigned());
}

}  // namespace
