// The context's debug dumps: nothing without the debug-detail flag, the
// text files, the routing trees and the result table with its columns,
// merged operations, group members and data of unexpected shape.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Order.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/utility/StringIndent.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Times.h"

namespace {

using aps::Operation;
using fakes::HandSplitOperation;
using testsupport::at;
using testsupport::parseJson;
using boost::posix_time::hours;

// Twenty-two columns, and each row the tests expect has to supply all of them, so an empty column
// still costs a comma. The title 工序名称 occurs twice, as the seventh and the seventeenth column, so
// a column can't be identified by its title alone.
const std::string kHeader =
    "工序id,任务单,箱号,层标,工序序号,优化包名称,工序名称,工序代码,资源代码,开始时间,结束时间,数量,优先级,物品代码,"
    "厚度,膜系,工序名称,设备,计划设备车间,工程名称,产品代号,客户名称\n";

// Hands out a plain pointer that the caller doesn't own. The specs sit in a list because adding to
// a list never moves its elements; in a growing vector, pointers given out earlier would dangle.
aps::Spec* spec(const std::string& name, const Json::Value& value) {
  static std::list<aps::SpecT<std::string>> kept;  // specs live for the run
  kept.emplace_back();
  kept.back().name = name;
  kept.back().value = value;
  return &kept.back();
}

// A static record whose answers the test sets.
class Record : public aps::OperationImpl {
 public:
  // The code is derived from the id, so a row's code column shows which record it was read from:
  // id "A" gives "code-A".
  explicit Record(const std::string& id) : OperationImpl(id), code("code-" + id) {}
  const std::string& getOperationType() const override { return type; }
  const std::string& getPartCapacityType() const override { return capacityType; }
  const std::string& getCode() const override { return code; }
  const std::vector<aps::Spec*>& getSpecs() const override { return specs; }

  // No test here sets the two types, so both answers stay empty strings.
  std::string type;
  std::string capacityType;
  std::string code;
  std::vector<aps::Spec*> specs;
};

// Several operations placed together; only the members belong to real
// original operations.
class GroupOperation : public aps::OperationWrapper {
 public:
  // The group is built directly and not by splitting a parent, so its type is set here.
  explicit GroupOperation(const std::string& id) : OperationWrapper(id) { type_ = SUB_OPERATION; }
  std::vector<boost::shared_ptr<Operation>> getGroupMembers() const override { return members; }
  std::vector<boost::shared_ptr<Operation>> members;
};

// Lists `part` among the split parts of `op` without the splitting rules.
void listAsPart(aps::OperationWrapper& op, const boost::shared_ptr<Operation>& part) {
  // The list of parts is a protected member of the wrapper. A derived class may name it, and the
  // resulting member pointer has the wrapper's type, so it can be applied to any wrapper, whatever
  // its real class. No quantities are checked on this way in, and a part may be listed under
  // several operations.
  struct Access : HandSplitOperation {
    static std::vector<boost::shared_ptr<Operation>> aps::OperationWrapper::*parts() {
      return &Access::splitted_operations_;
    }
  };
  (op.*Access::parts()).push_back(part);
}

// An operation made by a combination run, which hands out what it has left
// as one tentative part.
class Member : public HandSplitOperation {
 public:
  using HandSplitOperation::HandSplitOperation;
  // The part never exceeds what is left: with 10 left, a request for 5 gives 5, and with 3 left it
  // gives 3. Once nothing is left the answer is a null pointer, which callers have to expect.
  // Because the part is only tentative, the left quantity is the same at the next call.
  boost::shared_ptr<Operation> split(double quantity) override {
    const double left = getLeftQuantity();
    // Written as a negated comparison so that a NaN quantity also ends here.
    if (!(left > 0.0)) return {};
    return tentativeChild(id_ + "_rest", std::min(quantity, left));
  }
};

// A combination run with a record of its own.
class CombinationRun : public kernel::CombinationOperation {
 public:
  // Gives the run an id and a matching record directly, since no factory or parent supplies them
  // here.
  CombinationRun() {
    id_ = "RUN";
    impl_ = boost::make_shared<aps::OperationImpl>("RUN");
  }
};

// The tests build their data with original(), which lists an operation in the context, split it
// with addChild(), and give the parts a time with place(). csv() then writes the result table and
// reads it back. All of them share one machine and one plan unit, so the machine and product
// columns are the same in every row.
class ContextDebugDump : public testsupport::TempDirTest {
 protected:
  ContextDebugDump() {
    machine = boost::make_shared<aps::Resource>(false);
    // Id and code differ on purpose, to show which one a file prints: the result table has CM1,
    // the working times file M1.
    machine->resourceId = "M1";
    machine->resourceCode = "CM1";
    // The first spec has the title of a table column and fills it with "coater". The second
    // matches no column, so its value must not turn up in a row.
    machine->specs = {spec("设备", Json::Value("coater")), spec("other", Json::Value("x"))};
    product->productCode = "P-9";
    // The product code of a row is reached from the operation through plan unit, work order and
    // product. An operation without setPlanUnit() lacks this chain.
    workOrder->product = product;
    planUnit->workOrder = workOrder;
  }

  // An original operation of that id and quantity with its own record,
  // belonging to the work order, listed in the context.
  boost::shared_ptr<HandSplitOperation> original(const std::string& id, double quantity,
                                                 std::vector<aps::Spec*> specs = {}) {
    auto op = HandSplitOperation::make(id, quantity);
    auto record = boost::make_shared<Record>(id);
    // The priority is kept on the record and shows up as the 3 in every expected row.
    record->setPriority(3);
    record->specs = std::move(specs);
    op->setRecord(record);
    op->setPlanUnit(planUnit);
    // Being in this list is what makes it an original operation for the dumps. The list also holds
    // a shared pointer, so tests may drop the returned one.
    context.operations.push_back(op);
    return op;
  }

  // Places `op` on the machine's main candidate from begin to end.
  void place(Operation& op, boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    // The candidate's data and the machine must agree on the resource id. The empty vector means
    // there are no alternatives to the main candidate.
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    impl->resourceId = machine->resourceId;
    auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        &op, aps::TBQ_SharedNew<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(impl, machine),
                                                        std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    // The process step is created with the length of the interval and then pinned to the actual
    // begin and end, so the duration and the block agree.
    aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    process->assign2Resource(machine.get());
    op.setSchedule(schedule);
  }

  // Each call replaces the table of the call before, so a test may change the context and call it
  // again. The debug-detail flag isn't needed here: only dump4Debug() is held back by it.
  std::string csv() {
    context.dumpResultAsCSV("out");
    return readFile("out/result_file.csv");
  }

  aps::ApsContext context;
  boost::shared_ptr<aps::Resource> machine;
  boost::shared_ptr<aps::Product> product = boost::make_shared<aps::Product>();
  boost::shared_ptr<aps::WorkOrder> workOrder = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<aps::PlanUnit> planUnit = boost::make_shared<aps::PlanUnit>();
};

TEST_F(ContextDebugDump, WritesNothingWithoutTheFlagAndEveryFileOfAnEmptyContextWithIt) {
  context.dump4Debug("dump/m/before_process/");
  // Without the flag not even the directory may be created.
  EXPECT_FALSE(boost::filesystem::exists("dump"));

  context.setDumpDebugDetail(true);
  context.dump4Debug("dump/m/before_process/");
  // The operation file opens with a count, so it has text even for an empty context, whereas the
  // resource files and the uncovered list are empty. The result table still gets its header.
  EXPECT_EQ(readFile("dump/m/before_process/operation.txt"), "operationsCount:0\n");
  EXPECT_EQ(readFile("dump/m/before_process/resource.txt"), "");
  EXPECT_EQ(readFile("dump/m/before_process/uncover_operations.txt"), "");
  EXPECT_EQ(readFile("dump/m/before_process/resource_work_times.txt"), "");
  EXPECT_EQ(readFile("dump/m/before_process/result_file.csv"), kHeader);
}

TEST_F(ContextDebugDump, TextFilesListOperationsUncoveredDemandAndResources) {
  // A is fully covered, as its parts of 4 and 6 add up to 10. B's parts of 4 and 5 leave 1 open,
  // so B alone is listed as uncovered.
  const auto covered = original("A", 10);
  covered->addChild("A_0", 4);
  covered->addChild("A_1", 6);
  const auto short_ = original("B", 10);
  short_->addChild("B_0", 4);
  short_->addChild("B_1", 5);
  // A split part in the list itself is never demand of its own.
  context.operations.push_back(short_->getSplittedOperations()[0]);
  context.resources.push_back(machine);
  // The task type and the working hours from 08:00 to 17:00 are set before init() is called.
  machine->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  machine->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
  machine->init(true);
  // One placement on the machine's plan, for the occupied working times.
  const auto& part = short_->getSplittedOperations()[1];
  part->setPlanUnit(planUnit);
  auto impl = boost::make_shared<aps::CandidateResourceImpl>();
  impl->resourceId = "M1";
  // Unlike place(), this schedule is built without an operation and reaches the part through
  // assign(). The process pointer taken from it is read again for the expected text, so the
  // schedule has to stay alive until the end of the test.
  const auto placement = aps::TBQ_SharedNew<aps::OperationSchedule>(
      nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(impl, machine),
                                                          std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
  aps::ProcessSchedule* process = placement->processSchedule(hours(1));
  process->setTimeBlock(aps::Schedule::Block(at(9), at(10), 1));
  part->assign(placement.get());

  context.setDumpDebugDetail(true);
  context.dump4Debug("d");
  EXPECT_EQ(readFile("d/uncover_operations.txt"), "key:B\n");
  // The expected text comes from the same dump method, called in list order. This pins the count
  // line, the order and the indent, but not the layout of a single operation.
  std::ostringstream raw;
  for (const auto& op : context.operations) op->dumpAsRaw(raw, libkestrel::StringIndent("", ' '));
  EXPECT_EQ(readFile("d/operation.txt"), "operationsCount:3\n" + raw.str());
  EXPECT_EQ(readFile("d/resource.txt"), machine->getCurentSolution()->dumpSummaryInfo(true) + "\n");
  // The label says code, yet the value is the resource id M1. Only the assigned part B_1 is
  // listed.
  EXPECT_EQ(readFile("d/resource_work_times.txt"),
            "resource: code:M1\noperations:\nB_1,    " + process->getTimeBlock()->getTimeBlock().time_slots_[0].dumpAsString() + "\n");
}

TEST_F(ContextDebugDump, RoutingTreesStartUnderTheFirstNeighbour) {
  const auto a = original("A", 1), b = original("B", 1), c = original("C", 1);
  const auto d = original("D", 1), e = original("E", 1), alone = original("Z", 1);
  // The links form a tree: A leads to B and C, and B leads to D and E. Each link is set from both
  // ends, because the second file runs backwards.
  a->setNext4Routing(b.get());
  a->setNext4Routing(c.get());
  b->setNext4Routing(d.get());
  b->setNext4Routing(e.get());
  for (const auto& op : {b, c}) op->setPrev4Routing(a.get());
  for (const auto& op : {d, e}) op->setPrev4Routing(b.get());

  context.dumpOperationSequence("seq");
  // A further neighbour starts in the column of the first one: C is indented by 4, the width of
  // "A==>", and E by 8, the width of "A==>B==>". The reverse file has one line for each operation
  // without a successor, in context order, so A and B start no line there. Z has no links and
  // stands alone in both.
  EXPECT_EQ(readFile("seq/operation_order.txt"), "A==>B==>D\n        E\n    C\nZ\n");
  EXPECT_EQ(readFile("seq/operation_reverse_order.txt"), "C<==A\nD<==B<==A\nE<==B<==A\nZ\n");
}

TEST_F(ContextDebugDump, ResultLinesOfPlacedPartsWithTheirColumns) {
  // An id of four pieces fills the task, box, layer and sequence columns. The two specs are given
  // in the opposite order to their columns, which shows that they are matched by name.
  const auto root = original("W1#B2#L3#7", 10, {spec("膜系", Json::Value("F1")), spec("厚度", Json::Value("2"))});
  const auto first = root->addChild("c0", 4);
  const auto unplaced = root->addChild("c1", 3);
  const auto second = root->addChild("c2", 3);
  place(*first, at(8), at(9));
  place(*second, at(9), at(10));
  // An original operation that was never split writes nothing, placed or not.
  place(*original("PK9#OP1", 5), at(11), at(12));

  // A row carries the id and code of the original operation but the quantity and times of the
  // part, here 4 and 3. The unplaced part of 3 leaves no row.
  EXPECT_EQ(csv(), kHeader +
                       "W1#B2#L3#7,W1,B2,L3,7,,,code-W1#B2#L3#7,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,4,3,P-9,"
                       "2,F1,,coater,,,,\n"
                       "W1#B2#L3#7,W1,B2,L3,7,,,code-W1#B2#L3#7,CM1,2021-03-04 09:00:00,2021-03-04 10:00:00,3,3,P-9,"
                       "2,F1,,coater,,,,\n");
  (void)unplaced;
}

// Debug files must not stop a run: odd ids are written as they are, and
// fields that would break the table are quoted.
TEST_F(ContextDebugDump, OddIdsAndSeparatorsInFields) {
  struct Case {
    const char* id;
    const char* line;
  };
  // Two pieces fill the package and operation name columns, four pieces the task columns, even if
  // one of them is empty. With one or three pieces all six columns stay blank. A field with a
  // comma or quote is wrapped in quotes and its own quotes are doubled, in the id and in the code
  // alike.
  const Case cases[] = {
      {"PK9#OP1", "PK9#OP1,,,,,PK9,OP1,code-PK9#OP1,"},
      {"W1##L3#7", "W1##L3#7,W1,,L3,7,,,code-W1##L3#7,"},
      {"A#B#C", "A#B#C,,,,,,,code-A#B#C,"},
      {"plain", "plain,,,,,,,code-plain,"},
      {"say \"hi\", 2", "\"say \"\"hi\"\", 2\",,,,,,,\"code-say \"\"hi\"\", 2\","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Otherwise the operation of the previous case would still be listed and would supply the
    // first row.
    context.operations.clear();
    place(*original(c.id, 1)->addChild("part", 1), at(8), at(9));
    const std::string text = csv();
    ASSERT_EQ(text.compare(0, kHeader.size(), kHeader), 0);
    // Compares only the beginning of the row, up to and including the code column.
    EXPECT_EQ(text.substr(kHeader.size(), std::string(c.line).size()), c.line);
  }
}

TEST_F(ContextDebugDump, MergedOperationsGetALineEachWithTheirOrder) {
  auto order = boost::make_shared<aps::Order>();
  order->id = "W1";
  // Customer and project name come from the order whose id equals the first piece of a four-piece
  // id, W1 here. X9#OP2 belongs to no order, so these columns stay empty for it.
  order->spec = {spec("客户名称", Json::Value("ACME")), spec("工程名称", Json::Value("north, 2"))};
  context.originalOrders.push_back(order);
  const auto merged =
      original("PK1#OPM", 2, {spec("mergeOpIds", parseJson(R"(["W1#B1#L1#1", "W1#B2#L1#1", "X9#OP2"])"))});
  place(*merged->addChild("m0", 2), at(8), at(9));
  // Every merged id gets the full quantity of 2, not a share of it, and the code column is blank.
  // The merged operation's own id doesn't appear.
  EXPECT_EQ(csv(), kHeader +
                       "W1#B1#L1#1,W1,B1,L1,1,,,,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,2,3,P-9,,,,coater,,"
                       "\"north, 2\",,ACME\n"
                       "W1#B2#L1#1,W1,B2,L1,1,,,,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,2,3,P-9,,,,coater,,"
                       "\"north, 2\",,ACME\n"
                       "X9#OP2,,,,,X9,OP2,,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,2,3,P-9,,,,coater,,,,\n");

  // An empty array and a bare string instead of an array both give no rows at all, not even one
  // for the merged operation itself.
  for (const char* value : {"[]", R"("W1#B1#L1#1")"}) {
    SCOPED_TRACE(value);
    context.operations.clear();
    place(*original("PK1#OPM", 2, {spec("mergeOpIds", parseJson(value))})->addChild("m0", 2), at(8), at(9));
    EXPECT_EQ(csv(), kHeader);
  }
}

// The group is reached through the operation interface: each member is
// written under its own original operation only.
TEST_F(ContextDebugDump, GroupMembersAreWrittenUnderTheirOwnOriginal) {
  const auto left = original("PK1#L", 2);
  const auto right = original("PK1#R", 3);
  auto group = boost::make_shared<GroupOperation>("G");
  // Tentative children aren't entered among the parts of their original, so the dump can reach
  // them only through the group.
  const auto leftMember = left->tentativeChild("L_0", 2);
  const auto rightMember = right->tentativeChild("R_0", 3);
  place(*leftMember, at(8), at(9));
  place(*rightMember, at(8), at(9));
  group->members = {leftMember, rightMember};
  // The same group is listed under both originals. If members weren't matched to their own
  // original, each would be written twice, giving four rows instead of two.
  listAsPart(*left, group);
  listAsPart(*right, group);

  const std::string text = csv();
  EXPECT_EQ(text, kHeader +
                      "PK1#L,,,,,PK1,L,code-PK1#L,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,2,3,P-9,,,,coater,,,,\n"
                      "PK1#R,,,,,PK1,R,code-PK1#R,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,3,3,P-9,,,,coater,,,,\n");
}

TEST_F(ContextDebugDump, ACombinationRunIsWrittenForEachOperationItMakes) {
  // These operations aren't added to the context's list; the dump finds them only through the
  // combination run.
  auto member = [this](const std::string& id, double quantity) {
    auto op = boost::make_shared<Member>(id);
    op->setQuantity(quantity);
    auto record = boost::make_shared<Record>(id);
    record->setPriority(3);
    op->setRecord(record);
    op->setPlanUnit(planUnit);
    return op;
  };
  // One operation still has its whole quantity of 10 to give, while the other is already split
  // completely and placed by itself at 13:00.
  const auto whole = member("PK1#A", 10);
  const auto done = member("PK1#B", 5);
  place(*done->addChild("B_0", 5), at(13), at(14));

  auto run = boost::make_shared<CombinationRun>();
  run->setQuantity(10);
  for (const auto& slot : {std::make_pair(at(8), at(9)), std::make_pair(at(10), at(11))}) {
    auto piece = HandSplitOperation::make("RUN_p", 5);
    place(*piece, slot.first, slot.second);
    listAsPart(*run, piece);
  }
  listAsPart(*run, HandSplitOperation::make("RUN_unplaced", 5));  // adds no lines
  // The run receives plain pointers, so the test's own shared pointers must keep both operations
  // alive.
  run->setOperations({whole.get(), done.get()});
  auto info = boost::make_shared<kernel::CombinationInfo>();
  info->combinationOperation = run;
  context.combinationInfos.push_back(info);

  const std::string tail = ",3,P-9,,,,coater,,,,\n";
  // Both operations are written once for each placed piece of the run. PK1#A gives a tentative
  // part of 5 with the piece's times, at 08:00 and again at 10:00. PK1#B has nothing left to
  // split, so its own placed part is written instead, the same row both times.
  EXPECT_EQ(csv(), kHeader + "PK1#A,,,,,PK1,A,code-PK1#A,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,5" + tail +
                       "PK1#B,,,,,PK1,B,code-PK1#B,CM1,2021-03-04 13:00:00,2021-03-04 14:00:00,5" + tail +
                       "PK1#A,,,,,PK1,A,code-PK1#A,CM1,2021-03-04 10:00:00,2021-03-04 11:00:00,5" + tail +
                       "PK1#B,,,,,PK1,B,code-PK1#B,CM1,2021-03-04 13:00:00,2021-03-04 14:00:00,5" + tail);
  // The tentative parts are not kept.
  EXPECT_TRUE(whole->getSplittedOperations().empty());

  context.dumpOperationInfo("o");
  std::ostringstream raw;
  run->dumpAsRaw(raw, libkestrel::StringIndent("", ' '));
  // The run is appended after the listed operations but isn't included in the count, which stays
  // 0.
  EXPECT_EQ(readFile("o/operation.txt"), "operationsCount:0\n" + raw.str());
}

}  // namespace
