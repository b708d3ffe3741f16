// The result records of run-time operations and of their work pieces: which
// keys a root, a split root and its children carry, when failure reasons
// are reported, which pieces are written, how resources are matched to the
// chosen operation-on-resource records, and the indented text dump.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/reader.h>
#include <json/value.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "fakes/StubOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/utility/CompactJsonWriter.h"
#include "libkestrel/utility/StringIndent.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Operation;
using fakes::HandSplitOperation;
using testsupport::at;
using testsupport::parseJson;
typedef aps::OperationWrapper::Candidate Candidate;

// Resources (real or dummy) and candidates on them, made by id.
class Machines {
 public:
  // One resource per id: the first call makes it and later calls return the same object. The dummy
  // flag therefore counts on the first call for an id and is ignored afterwards.
  boost::shared_ptr<aps::Resource> resource(const std::string& id, bool dummy = false) {
    boost::shared_ptr<aps::Resource>& r = resources_[id];
    if (!r) {
      r = boost::make_shared<aps::Resource>(dummy);
      r->resourceId = id;
      // The code differs from the id, so a record that wrote the wrong one would show it.
      r->resourceCode = "C" + id;
    }
    return r;
  }

  // A candidate on `id` whose record is "OOR-<id>" (none with `record`
  // false) and, when given, has that connection id.
  Candidate on(const std::string& id, bool record = true, const std::string& connId = "", bool dummy = false) {
    // The candidate is new on each call while the resource is shared, so several candidates can
    // stand on one machine. Without a connection id the field is not set and the result has no
    // connId key.
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    impl->resourceId = id;
    if (record) impl->operationOnResourceId = boost::make_shared<std::string>("OOR-" + id);
    if (!connId.empty()) impl->connId = boost::make_shared<std::string>(connId);
    return boost::make_shared<aps::CandidateResource>(impl, resource(id, dummy));
  }

 private:
  // Pieces are assigned bare pointers to these resources, so the tests declare their Machines
  // object first and it outlives the placements.
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources_;
};

// A static record whose answers the test sets.
class ResultRecord : public aps::OperationImpl {
 public:
  // The answers below are references to public members, so a test can change them after the record
  // is made. The code starts as code-OP1 for OP1, and recorded replaces it with CODE-OP1.
  explicit ResultRecord(const std::string& id) : OperationImpl(id), code("code-" + id) {}
  const std::string& getOperationType() const override { return type; }
  const std::string& getPartCapacityType() const override { return capacityType; }
  const std::string& getCode() const override { return code; }
  const std::vector<aps::Spec*>& getSpecs() const override { return specs; }

  std::string type;
  std::string capacityType;
  std::string code;
  std::vector<aps::Spec*> specs;
};

// A placement of `op` with that combination whose process piece lies on
// `on` from begin to end.
boost::shared_ptr<aps::OperationSchedule> placed(Operation* op, Candidate main, std::vector<Candidate> tools,
                                                 const std::vector<aps::Resource*>& on,
                                                 boost::posix_time::ptime begin = at(8),
                                                 boost::posix_time::ptime end = at(9)) {
  // The combination says which candidates were chosen; the list on says where the piece really
  // lies. The two are given apart, so a test can put a piece on a resource that no candidate
  // names.
  auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
      op, aps::TBQ_SharedNew<aps::CandidateResources>(std::move(main), tools));
  // The duration is taken from the block's two ends, so 8:00 to 9:00 gives the 01:00:00 seen in
  // the piece's record.
  aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
  process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
  for (aps::Resource* resource : on) process->assign2Resource(resource);
  return schedule;
}

// Makes a root operation whose static record answers with fixed values, with a window from 6:00 to
// 20:00. Children added to it answer with the same code but not with this window, as the text dump
// shows.
boost::shared_ptr<HandSplitOperation> recorded(const std::string& id, double quantity) {
  auto op = HandSplitOperation::make(id, quantity);
  auto record = boost::make_shared<ResultRecord>(id);
  record->type = "PRODUCE";
  record->capacityType = "part";
  record->code = "CODE-" + id;
  op->setRecord(record);
  op->setEarliestStart(at(6));
  op->setLatestEnd(at(20));
  return op;
}

// Children made by hand count as made by splitting; one read from the input
// file has the input flag set.
void markReadFromInput(HandSplitOperation& child) {
  // A derived class may form a pointer to a protected member of its base through its own name, and
  // that pointer then works on other objects of the base type. This sets the flag without a public
  // setter.
  struct Access : HandSplitOperation {
    static bool aps::OperationWrapper::*flag() { return &Access::is_original_; }
  };
  child.*Access::flag() = true;
}

// The reference points into the placement, which the caller has to keep alive; placed has made the
// process piece that is dereferenced here.
const aps::WorkSchedule& processOf(const boost::shared_ptr<aps::OperationSchedule>& s) {
  return *s->getSchedule(aps::ScheduleTypeEnum::processSchedule);
}

// ---- work pieces -------------------------------------------------------------

TEST(WorkPieceRecord, NamesTheChosenRecordOfEveryRealResourceInIdOrder) {
  Machines m;
  const auto op = recorded("OP1", 1);
  // This candidate has a record id, OOR-dummy_0, and still must not appear: being a dummy decides,
  // not the lack of a record.
  const auto dummyTool = m.on("dummy_0", true, "", true);
  const auto s = placed(op.get(), m.on("M2", true, "conn-7"), {m.on("T1"), dummyTool},
                        {m.resource("M2").get(), m.resource("T1").get(), m.resource("dummy_0").get()});

  Json::Value out;
  // dumpResource is called directly here and its list is compared with the one in dump below, so
  // both must agree. T1 has no connection id, and its entry leaves the connId key out instead of
  // writing an empty one.
  processOf(s).dumpResource(s->getSchedule(aps::ScheduleTypeEnum::processSchedule)->getAssignedResources(), out);
  EXPECT_EQ(out, parseJson(R"({
      "resourceIds": ["M2", "T1"],
      "operationOnResourceIds": ["OOR-M2", "OOR-T1"],
      "assignedResources": [
        {"resourceId": "M2", "candidateResourceId": "OOR-M2", "connId": "conn-7"},
        {"resourceId": "T1", "candidateResourceId": "OOR-T1"}]})"));

  const Json::Value record = processOf(s).dump();
  EXPECT_EQ(record["type"].asString(), "processSchedule");
  EXPECT_EQ(record["dur"].asString(), "01:00:00");
  EXPECT_EQ(record["assignedResources"], out["assignedResources"]);
}

// A fixed piece may sit on a resource the operation has no candidate for;
// the result must still be written.
TEST(WorkPieceRecord, AResourceNoCandidateNamesIsWrittenWithoutARecordId) {
  Machines m;
  const auto op = recorded("OP1", 1);
  // FIXED is assigned but not in the combination. It is listed first because of id order, and
  // since it has no record id, operationOnResourceIds is shorter than resourceIds; the two lists
  // cannot be paired by position.
  const auto s = placed(op.get(), m.on("M1"), {}, {m.resource("M1").get(), m.resource("FIXED").get()});
  const Json::Value out = processOf(s).dump();
  EXPECT_EQ(out["resourceIds"], parseJson(R"(["FIXED", "M1"])"));
  EXPECT_EQ(out["operationOnResourceIds"], parseJson(R"(["OOR-M1"])"));
  EXPECT_EQ(out["assignedResources"], parseJson(R"([{"resourceId": "FIXED"},
      {"resourceId": "M1", "candidateResourceId": "OOR-M1"}])"));
}

TEST(WorkPieceRecord, CandidatesWithoutRecordIdsAndDummyOnlyPieces) {
  Machines m;
  const auto op = recorded("OP1", 1);
  // No candidate names a record: only the resources are listed.
  const auto bare = placed(op.get(), m.on("M1", false), {}, {m.resource("M1").get()});
  EXPECT_EQ(processOf(bare).dump()["assignedResources"], parseJson(R"([{"resourceId": "M1"}])"));
  EXPECT_FALSE(processOf(bare).dump().isMember("operationOnResourceIds"));

  // A piece on dummies alone leaves the resource keys out altogether; it does not write empty
  // lists.
  const Candidate dummy = m.on("dummy_1", true, "", true);
  const auto onDummy = placed(op.get(), dummy, {}, {dummy->resource().get()});
  const Json::Value out = processOf(onDummy).dump();
  EXPECT_FALSE(out.isMember("resourceIds"));
  EXPECT_FALSE(out.isMember("assignedResources"));
  EXPECT_FALSE(out.isMember("operationOnResourceIds"));
}

// ---- operations ----------------------------------------------------------------

TEST(OperationResultRecord, ARootWithoutChildrenReportsItsFailuresOnlyWhenQuantityIsLeft) {
  const auto root = recorded("OP1", 10);
  Json::Value records = root->dump(true, nullptr);
  ASSERT_EQ(records.size(), 1u);
  // Null says that nothing has been recorded although quantity is left. An empty list, as in the
  // last check of this test, says that nothing is left to fail, even when a reason is stored.
  EXPECT_EQ(records[0], parseJson(R"({"operationId": "OP1", "failedReason": null, "quantity": 10.0,
      "operationType": "PRODUCE", "partCapacityType": "part", "earliestBeginTime": "2021-03-04 06:00:00",
      "latestEndTime": "2021-03-04 20:00:00", "schedules": []})"));
  EXPECT_TRUE(records[0]["quantity"].isDouble());

  root->appendFailedReason(parseJson(R"({"type": "NO_TIME", "resources": ["CM1"]})"));
  EXPECT_EQ(root->dump(false, nullptr)[0]["failedReason"], parseJson(R"([{"type": "NO_TIME", "resources": ["CM1"]}])"));
  // The first argument decides about the schedules key: with true this unplaced root has an empty
  // list, with false no key.
  EXPECT_FALSE(root->dump(false, nullptr)[0].isMember("schedules"));

  const auto empty = recorded("OP0", 0);
  empty->appendFailedReason(parseJson(R"({"type": "NO_TIME", "resources": []})"));
  EXPECT_EQ(empty->dump(false, nullptr)[0]["failedReason"], Json::Value(Json::arrayValue));
}

TEST(OperationResultRecord, ASplitRootListsItsChildrenAfterItself) {
  Machines m;
  const auto root = recorded("OP1", 10);
  root->appendFailedReason(parseJson(R"({"type": "NO_TIME", "resources": []})"));
  // The children take 4 + 6 = 10, the root's whole quantity, and both are placed below. So the
  // reason recorded on the root is not reported.
  const auto first = root->addChild("OP1_0", 4);
  const auto second = root->addChild("OP1_1", 6);
  // The index is set by hand, because the loop below expects the children to be numbered 0 and 1.
  second->setIndex(1);
  first->setSchedule(placed(first.get(), m.on("M1"), {}, {m.resource("M1").get()}, at(8), at(9)));
  second->setSchedule(placed(second.get(), m.on("M1"), {}, {m.resource("M1").get()}, at(9), at(10)));
  markReadFromInput(*second);

  const Json::Value records = root->dump(true, nullptr);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["operationId"].asString(), "OP1");
  EXPECT_EQ(records[0]["failedReason"], Json::Value(Json::arrayValue));
  EXPECT_FALSE(records[0].isMember("parentId"));
  EXPECT_FALSE(records[0].isMember("index"));
  EXPECT_FALSE(records[1].isMember("operationId"));
  // A child read from the input keeps its own id in the record.
  EXPECT_EQ(records[2]["operationId"].asString(), "OP1_1");
  // Record 0 is the root, so the child in record i carries index i - 1. There is no feeding end,
  // since these candidates have no prepareDur.
  for (unsigned i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i]["parentId"].asString(), "OP1");
    EXPECT_EQ(records[i]["index"].asUInt(), i - 1);
    EXPECT_TRUE(records[i]["index"].isIntegral());
    EXPECT_FALSE(records[i].isMember("feedingEndTime"));
    EXPECT_EQ(records[i]["failedReason"], Json::Value(Json::arrayValue));
    ASSERT_EQ(records[i]["schedules"].size(), 1u);
    EXPECT_EQ(records[i]["schedules"][0]["operationOnResourceIds"], parseJson(R"(["OOR-M1"])"));
  }
  EXPECT_EQ(records[1]["schedules"][0]["occupyTime"][0]["timeBegin"].asString(), "2021-03-04 08:00:00");
  EXPECT_EQ(records[2]["quantity"].asDouble(), 6.0);
}

TEST(OperationResultRecord, UnplacedChildrenAndLeftQuantityBringTheFailuresBack) {
  Machines m;
  const Json::Value reasons = parseJson(R"([{"type": "NO_TIME", "resources": []}])");
  // With 10 placed out of 10 neither reports. With 4 placed, 6 are left and the root reports, but
  // not its placed child. With 10 split off yet unplaced, nothing is left and still both report,
  // so an unplaced child is enough by itself.
  struct Case {
    const char* name;
    double childQuantity;
    bool childPlaced;
    bool rootFails;
    bool childFails;
  };
  for (const Case& c : {Case{"fully split and placed", 10, true, false, false},
                        Case{"quantity left", 4, true, true, false},
                        Case{"child unplaced", 10, false, true, true}}) {
    SCOPED_TRACE(c.name);
    const auto root = recorded("OP1", 10);
    root->setFailedReason(reasons);
    const auto child = root->addChild("OP1_0", c.childQuantity);
    child->setFailedReason(reasons);
    if (c.childPlaced) child->setSchedule(placed(child.get(), m.on("M1"), {}, {m.resource("M1").get()}));
    const Json::Value records = root->dump(false, nullptr);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["failedReason"], c.rootFails ? reasons : Json::Value(Json::arrayValue));
    EXPECT_EQ(records[1]["failedReason"], c.childFails ? reasons : Json::Value(Json::arrayValue));
  }
}

TEST(OperationResultRecord, PiecesOutputFlagAndFeedingEnd) {
  Machines m;
  const auto root = recorded("OP1", 10);
  const auto child = root->addChild("OP1_0", 10);
  Candidate main = m.on("M1");
  main->getImpl()->prepareDur = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
  // The feeding end is the begin of the process piece plus this preparation: 8:00 plus 30 minutes
  // gives 08:30.
  main->getImpl()->prepareDur->fixedDur = boost::make_shared<boost::posix_time::time_duration>(minutes(30));
  const auto s = placed(child.get(), main, {}, {m.resource("M1").get()}, at(8), at(9));
  // An empty setup piece is not valid and is left out.
  s->setupSchedule(new aps::SetupSchedule(hours(0)));
  child->setSchedule(s);

  Json::Value record = child->dump(true, root.get())[0];
  EXPECT_EQ(record["feedingEndTime"].asString(), "2021-03-04 08:30:00");
  ASSERT_EQ(record["schedules"].size(), 1u);
  EXPECT_EQ(record["schedules"][0]["type"].asString(), "processSchedule");

  // Without a valid piece the list is empty; without output no list at all.
  s->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setTimeBlock(aps::Schedule::Block());
  // The feeding end goes away with the time block it was computed from.
  record = child->dump(true, root.get())[0];
  EXPECT_EQ(record["schedules"], Json::Value(Json::arrayValue));
  EXPECT_FALSE(record.isMember("feedingEndTime"));
  child->setOutputStatus(false);
  EXPECT_FALSE(child->dump(true, root.get())[0].isMember("schedules"));
}

TEST(OperationResultRecord, TextDumpOfARootAndItsChildren) {
  Machines m;
  const auto lonely = recorded("OP0", 0);
  std::ostringstream alone;
  // A visible prefix shows where the indent is written: before ID and again before subOperations.
  // With the empty prefix used further down that would not be seen.
  lonely->dumpAsRaw(alone, libkestrel::StringIndent(">", '.'));
  EXPECT_EQ(alone.str(),
            ">ID:OP0,code:CODE-OP0,index:0 assignedIndex:0,quantity:0,earlistStart:2021-03-04 06:00:00,"
            "latestEnd:2021-03-04 20:00:00,prev:,next:>subOperations:\n\n\n");

  const auto prev = recorded("P", 1);
  const auto next = recorded("N", 1);
  const auto root = recorded("OP1", 2.5);
  root->setPrev4Routing(prev.get());
  root->setNext4Routing(next.get());
  // No window is set on the child, so its line shows the default one from 1990 to 9999, while its
  // code is that of the root's record. Its line is indented by four characters.
  const auto child = root->addChild("OP1_0", 2.5);
  std::ostringstream text;
  root->dumpAsRaw(text, libkestrel::StringIndent("", ' '));
  EXPECT_EQ(text.str(),
            "ID:OP1,code:CODE-OP1,index:0 assignedIndex:0,quantity:2.5,earlistStart:2021-03-04 06:00:00,"
            "latestEnd:2021-03-04 20:00:00,prev:P,,next:N,subOperations:\n"
            "    ID:OP1_0,code:CODE-OP1,index:0 assignedIndex:0,quantity:2.5,earlistStart:1990-01-01 00:00:00,"
            "latestEnd:9999-01-01 00:00:00,prev:,next:\n\n");

  // A placed child writes its placement below its line, two deeper.
  child->setSchedule(placed(child.get(), m.on("M1"), {}, {m.resource("M1").get()}));
  std::ostringstream placedText;
  child->dumpAsRaw(placedText, libkestrel::StringIndent("", ' '));
  // The placement's own dump supplies the expected text, so this checks the position and the
  // indent and not the wording of a schedule.
  std::ostringstream expectedSchedule;
  child->getSchedule()->dumpAsRaw(expectedSchedule, libkestrel::StringIndent("  ", ' '));
  EXPECT_EQ(placedText.str(),
            "ID:OP1_0,code:CODE-OP1,index:0 assignedIndex:0,quantity:2.5,earlistStart:1990-01-01 00:00:00,"
            "latestEnd:9999-01-01 00:00:00,prev:,next:\n" +
                expectedSchedule.str());
}

// ---- streamed records ------------------------------------------------------------

std::string streamedText(const std::function<void(aps::CompactJsonWriter&)>& write) {
  // The writer must be flushed before the text is taken, or the end of it could still be held
  // back.
  std::ostringstream out;
  aps::CompactJsonWriter writer(out);
  write(writer);
  writer.flush();
  return out.str();
}

// Writes a finished tree with the same writer the streamed side uses, so a difference between the
// texts comes from the records and not from the formatting of numbers or strings.
std::string wholeText(const Json::Value& value) {
  return streamedText([&value](aps::CompactJsonWriter& writer) { writer.value(value); });
}

// The last argument makes jsoncpp collect comments, which then travel with the values and can be
// written out again.
Json::Value parsedWithComments(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value, true)) << text;
  return value;
}

// An operation of another kind that only says what its records are.
class DumpOnlyOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  // The class overrides dump but not writeRecords, so the streamed form has to follow from this
  // tree. It gives two records, one with its own id and index and one with neither, so a parent
  // that adds its keys meets both kinds.
  Json::Value dump(bool withSchedules, const Operation*) const override {
    Json::Value records = parseJson(R"([{"operationId": "OTHER", "quantity": 1.5, "index": 9}, {"quantity": 2}])");
    if (withSchedules) records[0]["schedules"] = Json::Value(Json::arrayValue);
    return records;
  }
};

// addChild makes children of the splitting kind, so another kind is put into the protected list
// directly, through the same pointer-to-member access as in markReadFromInput.
void adoptChild(HandSplitOperation& root, boost::shared_ptr<Operation> child) {
  struct Access : HandSplitOperation {
    static std::vector<boost::shared_ptr<Operation>> aps::OperationWrapper::*children() {
      return &Access::splitted_operations_;
    }
  };
  (root.*Access::children()).push_back(std::move(child));
}

// The records written straight into the text are those of the tree `dump`
// gives, byte for byte, on every branch a record has.
TEST(StreamedResultRecord, HasTheBytesOfTheDumpedTreeOnEveryBranch) {
  Machines m;
  const Json::Value reasons = parseJson(R"([{"type": "NO_TIME", "resources": ["CM1"]}])");
  // OP1_1 stays unplaced below, so the root's reasons are reported and that branch is written too.
  const auto root = recorded("OP1", 20);
  root->setFailedReason(reasons);

  // Placed with a feeding end, a tool, a dummy, a resource no candidate
  // names, a connection id; a setup piece whose extra names change types
  // and a cleanup piece of a cleaning that names its own, comments and all.
  const auto fed = root->addChild("OP1_0", 4);
  Candidate main = m.on("M2", true, "conn-7");
  main->getImpl()->prepareDur = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
  main->getImpl()->prepareDur->fixedDur = boost::make_shared<boost::posix_time::time_duration>(minutes(30));
  const Candidate dummyTool = m.on("dummy_0", true, "", true);
  // T2 is a candidate without a record id, while FIXED is a resource without a candidate. These
  // are two different ways to end up with no candidateResourceId.
  const auto s = placed(fed.get(), main, {m.on("T1"), dummyTool, m.on("T2", false)},
                        {m.resource("M2").get(), m.resource("T1").get(), m.resource("T2").get(),
                         m.resource("dummy_0").get(), m.resource("FIXED").get()});
  aps::SetupSchedule* setup = s->setupSchedule(new aps::SetupSchedule(hours(1)));
  setup->setTimeBlock(aps::Schedule::Block(at(7), at(8), 1));
  setup->assign2Resource(m.resource("M2").get());
  setup->setExtra(parseJson(R"({"changeTypes": ["x", "y"], "count": 3})"));
  aps::CleanupSchedule* cleanup = s->cleanupSchedule(new aps::CleanupSchedule(hours(1)));
  cleanup->setTimeBlock(aps::Schedule::Block(at(9), at(10), 1));
  // Lying on a dummy alone, this piece has no resource keys, unlike the setup piece on M2.
  cleanup->assign2Resource(m.resource("dummy_0").get());
  // Comments before, inside and after the value belong to it, so the streamed text has to repeat
  // them in the same places as the tree.
  cleanup->setExtra(parsedWithComments(
      "/* cleaning */ {\"effective\": \"CIP\", \"cipInfo\": {\"changeTypes\": [\"A\" // first\n, \"B\"]}, "
      "\"changeTypes\": [\"ignored\"]} // after"));
  fed->setSchedule(s);

  // Unplaced, with reasons of its own.
  const auto unplacedChild = root->addChild("OP1_1", 4);
  unplacedChild->setFailedReason(reasons);

  // Read from the input, placed on a resource without a record, its
  // process piece without time; a CIP extra without change types.
  const auto fromInput = root->addChild("OP1_2", 4);
  markReadFromInput(*fromInput);
  const auto bare = placed(fromInput.get(), m.on("M3", false), {}, {m.resource("M3").get()});
  aps::SetupSchedule* cip = bare->setupSchedule(new aps::SetupSchedule(hours(1)));
  cip->setTimeBlock(aps::Schedule::Block(at(6), at(7), 1));
  cip->assign2Resource(m.resource("M3").get());
  // The cleaning names an empty list. The outer changeTypes must not be taken in its place.
  cip->setExtra(parseJson(R"({"effective": "CIP", "cipInfo": {"changeTypes": []}, "changeTypes": ["no"]})"));
  fromInput->setSchedule(bare);

  // Placed without output, a plain extra without change types.
  const auto silent = root->addChild("OP1_3", 4);
  const auto quiet = placed(silent.get(), m.on("M1"), {}, {m.resource("M1").get()});
  quiet->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setExtra(parseJson(R"({"note": "n"})"));
  silent->setSchedule(quiet);
  silent->setOutputStatus(false);

  // Another kind of operation written as its `dump` says.
  adoptChild(*root, boost::make_shared<DumpOnlyOperation>("OTHER"));

  // One operation has quantity left and no reasons, the other has reasons but no quantity: the
  // first writes null, the second an empty list.
  const auto lonely = recorded("OP2", 5);
  const auto settled = recorded("OP3", 0);
  settled->setFailedReason(reasons);

  for (bool withSchedules : {true, false}) {
    SCOPED_TRACE(withSchedules);
    // The children made by addChild are also written by themselves, with null in place of the
    // root.
    for (const boost::shared_ptr<Operation>& op : std::vector<boost::shared_ptr<Operation>>{
             root, fed, unplacedChild, fromInput, silent, lonely, settled,
             boost::make_shared<DumpOnlyOperation>("ALONE")}) {
      SCOPED_TRACE(op->getId());
      EXPECT_EQ(wholeText(op->dump(withSchedules, nullptr)), streamedText([&](aps::CompactJsonWriter& out) {
                  // writeRecords puts out records without brackets, because a root gives its own
                  // and its children's in one list; the caller opens and closes the array.
                  out.beginArray();
                  op->writeRecords(out, withSchedules, nullptr);
                  out.endArray();
                }));
    }
  }
  const std::string text = wholeText(root->dump(true, nullptr));
  // Two equal texts could both lack a branch, so these parts make sure that the branches were
  // really reached.
  for (const char* part :
       {"\"changeTypes\":[\"A\" // first]", "/* cleaning */\"extra\":", "\"changeTypes\":[\"x\",\"y\"]",
        "\"feedingEndTime\":\"2021-03-04 08:30:00\"", "\"connId\":\"conn-7\"", "{\"resourceId\":\"FIXED\"}",
        "\"operationId\":\"OTHER\",\"parentId\":\"OP1\"", "\"failedReason\":[{"}) {
    EXPECT_NE(std::string::npos, text.find(part)) << part << " in " << text;
  }
  EXPECT_NE(std::string::npos, text.find("\"resourceIds\":[\"M3\"],\"type\":\"setupSchedule\"")) << text;
  // The outer changeTypes still stands inside extra, where cipInfo follows it in key order.
  // Followed by dur it would be a key of the piece itself, and that is what must not occur.
  EXPECT_EQ(std::string::npos, text.find("\"changeTypes\":[\"no\"],\"dur\""))
      << "a CIP piece names only its cleaning's change types";
  EXPECT_EQ(std::string::npos, text.find("dummy_0")) << text;

  // A combination's share of each operation it makes.
  auto run = boost::make_shared<kernel::CombinationOperation>();
  run->setQuantity(60);
  for (const boost::shared_ptr<Operation>& op : std::vector<boost::shared_ptr<Operation>>{
           root, fed, fromInput, boost::make_shared<DumpOnlyOperation>("ALONE")}) {
    SCOPED_TRACE(op->getId());
    // Unlike writeRecords, writeCombination puts out one complete value, so no array is opened
    // around it.
    EXPECT_EQ(wholeText(run->dumpCombination("", op, lonely)), streamedText([&](aps::CompactJsonWriter& out) {
                run->writeCombination(out, "", op, lonely);
              }));
  }
}

}  // namespace
