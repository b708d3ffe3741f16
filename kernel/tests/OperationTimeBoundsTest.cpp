// Time windows along a routing: the window of a run-time operation narrowed
// from the caller's bounds and its neighbours' placed pieces, the minimum gap
// between two placed operations (buffers, material links, transport), the
// bounds a placed operation puts on its neighbours, and the routing windows
// a placement reads before it is placed.
#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "testsupport/Binding.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using fakes::HandSplitOperation;
using testsupport::at;
using testsupport::onDay;
using testsupport::timeOf;
typedef aps::IOperation::ConnTypeEnum Conn;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;
typedef boost::shared_ptr<aps::CandidateResources> Combination;

// Stands for "no bound on this side" in the expected pairs. Boost compares not_a_date_time equal
// to itself, so EXPECT_EQ on a pair holding it works, but ordering comparisons against it are
// false and should not be used as a check.
const ptime kNotATime(boost::posix_time::not_a_date_time);

// Gives the text form the record keys hold for a time, such as "2024-06-03 08:00:00": the ISO
// date, one space, then the time of day.
std::string boundText(const ptime& t) {
  return boost::gregorian::to_iso_extended_string(t.date()) + " " + boost::posix_time::to_simple_string(t.time_of_day());
}
// The overload for gaps: minutes(90) becomes "01:30:00".
std::string boundText(const time_duration& d) { return boost::posix_time::to_simple_string(d); }
// Looks the enumerator up in the enum's own string table, so a key such as connType receives the
// word and not the number.
std::string word(Conn::Type conn) { return Conn::enum_str_info[conn]; }

// A run-time operation whose rounding flag, record and family a test sets.
// The record is decoded from its input keys, in place, so that the split
// children sharing it see every change.
class TimedOperation : public HandSplitOperation {
 public:
  explicit TimedOperation(const std::string& id) : HandSplitOperation(id) {}
  // Sets the quantity twice, on the operation itself and in the input keys. The keys are not
  // decoded here: the record starts with just its id, and the quantity key reaches it at the first
  // set() or append(), which decode the whole collection of keys.
  static boost::shared_ptr<TimedOperation> make(const std::string& id, double quantity) {
    auto operation = boost::make_shared<TimedOperation>(id);
    operation->quantity_ = quantity;
    operation->impl_ = boost::make_shared<aps::OperationImpl>(id);
    operation->keys_["operationId"] = id;
    operation->keys_["quantity"] = quantity;
    return operation;
  }
  // Replaces one key and decodes everything again. A value written into the record by another way
  // would be lost at this point, so tests change record fields through the keys.
  void set(const std::string& key, const Json::Value& value) {
    keys_[key] = value;
    decode();
  }
  // The first line turns a missing key into a JSON array and later calls extend it, so one
  // operation can gather several material lines.
  void append(const std::string& key, const Json::Value& line) {
    keys_[key].append(line);
    decode();
  }
  void roundEarliestBegin() { round_earliest_begin_ = true; }
  // Puts an existing operation straight into the list of children, bypassing addChild. That lets a
  // test build a family addChild would not produce, such as two operations that own each other.
  void adoptChild(const boost::shared_ptr<aps::Operation>& child) { splitted_operations_.push_back(child); }
  // Releases the shared pointers to the children. A test that made an ownership cycle must call
  // this, or the operations in it are not freed.
  void dropChildren() { splitted_operations_.clear(); }
  // Turns this very operation into a piece with the given split index, without giving it a parent.
  void asSubOperation(unsigned long index) {
    type_ = SUB_OPERATION;
    index_ = index;
  }

 private:
  // Decodes into a default record first, so nothing from an earlier decode lingers and material
  // lines are not added twice. The result is then assigned over the existing object; replacing the
  // pointer instead would leave the split children holding the old record.
  void decode() {
    aps::OperationImpl fresh;
    testsupport::decodeInto(keys_, fresh);
    *impl_ = fresh;
  }
  // The source from which the record is rebuilt on each change; it has to keep the earlier keys
  // too, since decode() starts from nothing.
  Json::Value keys_;
};
typedef boost::shared_ptr<TimedOperation> TimedOp;
typedef boost::shared_ptr<HandSplitOperation> Piece;

// Operations of one work order making product "P1", placed by hand on
// resources whose buffers and candidate records a test chooses; transport
// rows installed for a test are taken out again afterwards.
class TimeBoundTest : public testing::Test {
 protected:
  // Chains unit, work order and product, so that an operation given this unit leads to "P1", the
  // same product id that transport() writes into its rows.
  TimeBoundTest() {
    product->productId = "P1";
    order->product = product;
    unit->id = "PU1";
    unit->workOrder = order;
  }
  // The transport manager outlives the test and was handed raw pointers to rows this fixture owns.
  // The destructor body runs before the members are destroyed, so the table is emptied while the
  // rows still exist.
  ~TimeBoundTest() override { aps::TransportationDurMgr::instance().updateTransportations({}); }

  // The default window, day 1 to day 30, is wide enough that a bound from a neighbour or from the
  // caller usually decides the result. The operation is also stored in `keep`, because routing
  // links and placements take it as a raw pointer.
  TimedOp operation(const std::string& id, Conn::Type conn = Conn::ES, double quantity = 10) {
    TimedOp op = TimedOperation::make(id, quantity);
    op->set("connType", word(conn));
    op->set("earliestBeginTime", boundText(onDay(1, 0)));
    op->set("latestEndTime", boundText(onDay(30, 0)));
    op->setPlanUnit(unit);
    keep.push_back(op);
    return op;
  }
  // A split child of `parent` in the same plan unit.
  Piece child(const TimedOp& parent, const std::string& id, double quantity) {
    const Piece made = parent->addChild(id, quantity);
    // Neighbour lookup compares plan units, so a piece without the shared unit would not be found
    // as the placed predecessor of another operation.
    made->setPlanUnit(unit);
    return made;
  }

  // Sets both directions, since earliest bounds read the predecessor and latest bounds the
  // successor. The links are raw pointers and own nothing. Linking an operation a second time
  // overwrites the pointer on that side and leaves the former neighbour pointing at it.
  static void link(const TimedOp& prev, const TimedOp& next) {
    next->setPrev4Routing(prev.get());
    prev->setNext4Routing(next.get());
  }

  // A candidate on a resource of that id, with the buffers of the resource
  // and, when given, its own link rule and minimum gap.
  Candidate candidate(const std::string& resourceId, time_duration before = minutes(0),
                      time_duration after = minutes(0), const Conn::Type* conn = nullptr,
                      const time_duration* minGap = nullptr) {
    // Builds a new resource on each call, even for an id used before. Two candidates for "M1"
    // therefore match the same transport row by id but are different objects; a test that needs
    // several pieces on one resource must reuse the candidate.
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = resourceId;
    resource->bufferTimeBefore = before;
    resource->bufferTimeAfter = after;
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resourceId;
    // Left null when not given, which means that the operation's own connection and minimum gap
    // apply.
    if (conn) record->connType = boost::make_shared<Conn::Type>(*conn);
    if (minGap) record->minTimeConstraint = boost::make_shared<time_duration>(*minGap);
    // Pieces are assigned to the resource by raw pointer, so the fixture keeps it alive until the
    // test ends.
    resources.push_back(resource);
    return boost::make_shared<aps::CandidateResource>(record, resource);
  }
  // A combination of the main candidate alone, with no secondary resources.
  static Combination combination(const Candidate& main) {
    return aps::TBQ_SharedNew<aps::CandidateResources>(main, std::vector<Candidate>());
  }

  // Places `op` with its process piece from `begin` to `end` on `main`.
  boost::shared_ptr<OperationSchedule> place(const boost::shared_ptr<aps::Operation>& op, ptime begin, ptime end,
                                             const Candidate& main) {
    // The process piece is created with its duration first, then gets its time block and its
    // resource. The schedule is attached to the operation last, so neighbours see a finished
    // placement. Placing the same operation again replaces its current schedule.
    auto schedule = aps::TBQ_SharedNew<OperationSchedule>(op.get(), combination(main));
    aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    process->assign2Resource(main->resource().get());
    op->setSchedule(schedule);
    return schedule;
  }
  boost::shared_ptr<OperationSchedule> place(const boost::shared_ptr<aps::Operation>& op, ptime begin, ptime end) {
    // A resource named after the operation, with zero buffers, so no buffer or transport row slips
    // into tests that are about something else.
    return place(op, begin, end, candidate("M-" + op->getId()));
  }

  void transport(const std::string& from, const std::string& to, time_duration dur) {
    // One route at a time: the table is replaced.
    transportRows.clear();
    transportRows.emplace_back(new aps::TransportationDuration());
    transportRows.back()->productId = boost::make_shared<std::string>("P1");
    transportRows.back()->prevResourceId = from;
    transportRows.back()->nextResourceId = to;
    transportRows.back()->dur = dur;
    // Only the vector of pointers is local; the rows it points to stay in transportRows after this
    // method returns.
    std::vector<aps::TransportationDuration*> table;
    for (const auto& row : transportRows) table.push_back(row.get());
    aps::TransportationDurMgr::instance().updateTransportations(table);
  }

  // Makes a material link by naming the same product on an output line of `prev` and an input line
  // of `next`. A null minimum leaves its key out, which is not the same as a minimum of zero. The
  // connection word belongs to the input line, so it is the consumer that sets the rule.
  static void material(const TimedOp& prev, const TimedOp& next, const std::string& productId, const time_duration* outMin,
                       const time_duration* inMin, const Conn::Type* inConn = nullptr) {
    Json::Value output;
    output["productId"] = productId;
    if (outMin) output["minTimeConstraint"] = boundText(*outMin);
    prev->append("operationOutputMaterial", output);
    Json::Value input;
    input["productId"] = productId;
    if (inMin) input["minTimeConstraint"] = boundText(*inMin);
    if (inConn) input["connType"] = word(*inConn);
    next->append("operationInputMaterial", input);
  }

  boost::shared_ptr<aps::Product> product = boost::make_shared<aps::Product>();
  boost::shared_ptr<aps::WorkOrder> order = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<aps::PlanUnit> unit = boost::make_shared<aps::PlanUnit>();
  // Holds the operations made by operation() for the whole test, including those from earlier rows
  // of a table, so the raw links between them stay valid.
  std::vector<TimedOp> keep;
  std::vector<boost::shared_ptr<aps::Resource>> resources;
  // Owns the rows whose addresses the transport manager receives.
  std::vector<std::unique_ptr<aps::TransportationDuration>> transportRows;
};

// ---- narrowing the window ----------------------------------------------------

// B after A, A split into two pieces placed 06-03 08:00-12:00 and 06-04
// 08:00-10:00; B is narrowed to [06-02, 06-20] (or the row's bound).
TEST_F(TimeBoundTest, AnOriginalOperationIsNarrowedByThePiecesOfItsPredecessor) {
  const time_duration noGap = minutes(0);
  const Conn::Type ssee = Conn::SSEE;
  struct Row {
    const char* name;
    Conn::Type conn;
    bool sseeMaterial;  // an input line of B takes A's product with "SSEE"
    const char* earliest;
    const char* expected;
  };
  const Row rows[] = {
      {"ES: the last end of A's pieces", Conn::ES, false, "2024-06-02 00:00:00", "2024-06-04 10:00:00"},
      {"SSEE: the last begin of A's pieces", Conn::SSEE, false, "2024-06-02 00:00:00", "2024-06-04 08:00:00"},
      {"SS reads ends like ES", Conn::SS, false, "2024-06-02 00:00:00", "2024-06-04 10:00:00"},
      {"an SSEE material link reads begins", Conn::ES, true, "2024-06-02 00:00:00", "2024-06-04 08:00:00"},
      {"pieces before the given bound do not widen it", Conn::ES, false, "2024-06-05 00:00:00",
       "2024-06-05 00:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimedOp a = operation("A");
    const TimedOp b = operation("B", row.conn);
    // The record's window, 06-01 to 06-30, is wider than the one passed in below, so the caller's
    // 06-02 and 06-20 are what the pieces of A have to beat.
    b->set("earliestBeginTime", boundText(timeOf("2024-06-01 00:00:00")));
    b->set("latestEndTime", boundText(timeOf("2024-06-30 00:00:00")));
    link(a, b);
    // The link has a zero minimum, so the expected time differs from the ES row purely by which
    // edge of the pieces is read: 08:00, the begin of A_1, in place of its end at 10:00.
    if (row.sseeMaterial) material(a, b, "X", &noGap, nullptr, &ssee);
    // A itself stays unplaced; its two pieces carry the times. The later one decides, since B has
    // to wait for both: the ends are 06-03 12:00 and 06-04 10:00, which gives 06-04 10:00.
    place(child(a, "A_0", 5), timeOf("2024-06-03 08:00:00"), timeOf("2024-06-03 12:00:00"));
    place(child(a, "A_1", 5), timeOf("2024-06-04 08:00:00"), timeOf("2024-06-04 10:00:00"));

    b->updateTimeBound(timeOf(row.earliest), timeOf("2024-06-20 00:00:00"));
    EXPECT_EQ(b->getEarliestStart(), timeOf(row.expected));
    // B has no successor, so the caller's end stands in each row.
    EXPECT_EQ(b->getLatestEnd(), timeOf("2024-06-20 00:00:00"));
  }
}

// The mirror image of the predecessor case: the smallest edge among the successor's pieces wins.
// B_1 begins a day before B_0, so taking the first child in the list would give day 10 08:00 and
// not the expected day 9 14:00.
TEST_F(TimeBoundTest, AnOriginalOperationsLatestEndFollowsThePiecesOfItsSuccessor) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  link(a, b);
  place(child(b, "B_0", 5), onDay(10, 8), onDay(10, 12));
  place(child(b, "B_1", 5), onDay(9, 14), onDay(9, 16));
  a->updateTimeBound(onDay(2, 0), onDay(20, 0));
  EXPECT_EQ(a->getEarliestStart(), onDay(2, 0));
  EXPECT_EQ(a->getLatestEnd(), onDay(9, 14)) << "the first begin of B's pieces";

  // The rule is set on B because a link follows the connection of its successor, and B's pieces
  // share its record. Their ends are day 10 12:00 and day 9 16:00; the smaller one bounds A.
  b->set("connType", word(Conn::SSEE));
  a->updateTimeBound(onDay(2, 0), onDay(20, 0));
  EXPECT_EQ(a->getLatestEnd(), onDay(9, 16)) << "an SSEE piece: its end";

  a->updateTimeBound(onDay(2, 0), onDay(5, 0));
  EXPECT_EQ(a->getLatestEnd(), onDay(5, 0)) << "pieces after the given bound do not widen it";
}

TEST_F(TimeBoundTest, WithoutNeighboursTheWindowIsTheOriginalClippedToTheGivenBounds) {
  const TimedOp op = operation("A");
  auto extra = boost::make_shared<ptime>(onDay(3, 0));
  // Raises the original earliest start from day 1 to day 3. updateTimeBound drops this extra value
  // before it clips, so the result is the later of day 1 and day 2 and not day 3.
  op->setExtraEarlistStart(extra);
  EXPECT_EQ(op->getOriginalEarliestStart(), onDay(3, 0));
  op->updateTimeBound(onDay(2, 0), onDay(40, 0));
  EXPECT_EQ(op->getEarliestStart(), onDay(2, 0)) << "the extra earliest start is cleared first";
  EXPECT_EQ(op->getLatestEnd(), onDay(30, 0));
  // Bounds outside the record's window have no effect on that side: the later of the year 2000 and
  // day 1 is day 1, while the end drops to the earlier of day 30 and day 20.
  op->updateTimeBound(ptime(date(2000, 1, 1)), onDay(20, 0));
  EXPECT_EQ(op->getEarliestStart(), onDay(1, 0));
  EXPECT_EQ(op->getLatestEnd(), onDay(20, 0));
}

TEST_F(TimeBoundTest, AFullySplitOperationTakesTheSpanOfItsChildren) {
  // The pieces of 4 and 6 add up to the quantity of 10, which makes the operation fully split. Its
  // window is then folded from the children: the smallest earliest start and the largest latest
  // end.
  const TimedOp op = operation("A", Conn::ES, 10);
  const Piece first = child(op, "A_0", 4);
  const Piece second = child(op, "A_1", 6);
  op->updateTimeBound(onDay(2, 0), onDay(20, 0));
  EXPECT_EQ(first->getEarliestStart(), onDay(2, 0)) << "children are narrowed first";
  EXPECT_EQ(op->getEarliestStart(), onDay(2, 0));
  EXPECT_EQ(op->getLatestEnd(), onDay(20, 0));

  // A quantity of 0 counts as fully split although there are no children. The fold has nothing to
  // visit and returns its starting values, an inverted window with its start in 9999 and its end
  // in 1991. The years 1995, 2000, 3000 and 5000 are chosen so that neither the record's nor the
  // caller's bounds can be mistaken for these seeds.
  const TimedOp empty = operation("E", Conn::ES, 0);
  empty->set("earliestBeginTime", boundText(ptime(date(2000, 1, 1))));
  empty->set("latestEndTime", boundText(ptime(date(3000, 1, 1))));
  empty->updateTimeBound(ptime(date(1995, 1, 1)), ptime(date(5000, 1, 1)));
  EXPECT_EQ(empty->getEarliestStart(), timeOf("9999-01-01 01:01:01")) << "no child: the fold's seeds";
  EXPECT_EQ(empty->getLatestEnd(), timeOf("1991-01-01 01:01:01"));
}

TEST_F(TimeBoundTest, OneSideUpdatesReadOnlyPlacedNeighboursAndNeverWiden) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  const TimedOp c = operation("C");
  link(a, b);
  link(b, c);
  // The links exist but A has no schedule yet, so the given time is taken as it is.
  b->updateEarliestStart(onDay(2, 0));
  EXPECT_EQ(b->getEarliestStart(), onDay(2, 0)) << "no predecessor placed";

  place(a, onDay(3, 8), onDay(3, 10));
  b->updateEarliestStart(onDay(2, 0));
  EXPECT_EQ(b->getEarliestStart(), onDay(3, 10));
  // The result is the later of the given time and A's end: day 4 00:00 against day 3 10:00.
  b->updateEarliestStart(onDay(4, 0));
  EXPECT_EQ(b->getEarliestStart(), onDay(4, 0)) << "a predecessor ending earlier does not widen";

  place(c, onDay(8, 8), onDay(8, 10));
  b->updateLatestEnd(onDay(20, 0));
  EXPECT_EQ(b->getLatestEnd(), onDay(8, 8));
  // The same on the other side, with the earlier of the two times: day 6 00:00 against C's begin
  // on day 8 08:00.
  b->updateLatestEnd(onDay(6, 0));
  EXPECT_EQ(b->getLatestEnd(), onDay(6, 0)) << "a successor beginning later does not widen";

  // Scheduled before t: the predecessor (ending 3 10:00) is not asked.
  place(b, onDay(3, 8), onDay(3, 9));
  // B now begins at 08:00, before the given 09:00. The result of 09:00 also shows that the bound
  // is worked out afresh from the argument, since the previous call had left it at day 4.
  b->updateEarliestStart(onDay(3, 9));
  EXPECT_EQ(b->getEarliestStart(), onDay(3, 9));
}

TEST_F(TimeBoundTest, APlacedSubOperationTakesTheBoundsOfItsProcessPiece) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  link(a, b);
  const Piece a0 = child(a, "A_0", 10);
  b->set("minTimeConstraint", boundText(minutes(30)));
  const Piece b0 = child(b, "B_0", 10);
  // The piece is linked to the predecessor's piece directly, so its bound is read from A_0's
  // placement.
  b0->setPrev4Routing(a0.get());
  place(a0, onDay(3, 8), onDay(3, 10));
  const boost::shared_ptr<OperationSchedule> placed = place(b0, onDay(3, 12), onDay(3, 13));

  // For a placed piece the bound goes through its process piece: A_0 ends at 10:00, the 30 minutes
  // from B's shared record are added, and the resulting 10:30 shows up both on the process piece
  // and on B_0. B_0 has no successor, so its end stays at day 20.
  b0->updateTimeBound(onDay(2, 0), onDay(20, 0));
  EXPECT_EQ(placed->getSchedule(aps::ScheduleTypeEnum::processSchedule)->getEarlistBeginTime(), onDay(3, 10, 30));
  EXPECT_EQ(b0->getEarliestStart(), onDay(3, 10, 30));
  EXPECT_EQ(b0->getLatestEnd(), onDay(20, 0));
}

TEST_F(TimeBoundTest, AFamilyLeadingBackToItselfIsReportedWithItsIds) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  a->adoptChild(b);
  b->adoptChild(a);
  // The window update descends into children, so two operations owning each other would recurse
  // without end. The exception names the path from the operation asked first down to the id that
  // repeats.
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { a->updateTimeBound(onDay(2, 0), onDay(20, 0)); });
  EXPECT_EQ(thrown.what, "operation time bound has a cycle: A->B->A");
  // Break the ownership cycle the test made.
  a->dropChildren();
  b->dropChildren();
}

// ---- gap and neighbour bounds -------------------------------------------------

TEST_F(TimeBoundTest, TheGapIsTheLargestOfBuffersMaterialMinimumsAndTransport) {
  struct Row {
    const char* name;
    int bufferAfter, bufferBefore;
    int outMin, inMin;  // -1: no material link; 0..: link, minutes (-2: line without a minimum)
    int minDurWithPrev;
    int transport;
    int gap, transportOnly;
  };
  const Row rows[] = {
      {"worked example", 10, 5, -2, 30, 0, 20, 30, 20},
      {"buffers add up", 10, 5, -1, -1, 0, 0, 15, 0},
      {"the input minimum hides the minimum gap", 0, 0, -2, 30, 60, 0, 30, 0},
      {"an output minimum alone leaves the minimum gap", 0, 0, 45, -2, 60, 0, 60, 0},
      {"the larger material minimum", 0, 0, 45, 30, 0, 0, 45, 0},
      {"without a link the minimum gap", 10, 0, -1, -1, 60, 0, 60, 0},
      {"a long transport", 10, 5, -2, 30, 0, 90, 90, 90},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimedOp a = operation("A");
    const TimedOp b = operation("B");
    link(a, b);
    b->set("minTimeConstraint", boundText(minutes(row.minDurWithPrev)));
    if (row.outMin != -1) {
      // With a marker of -2 this duration is meaningless, but it is not read: the call below
      // passes a null pointer for a negative minimum.
      const time_duration out = minutes(row.outMin);
      const time_duration in = minutes(row.inMin);
      material(a, b, "X", row.outMin >= 0 ? &out : nullptr, row.inMin >= 0 ? &in : nullptr);
    }
    // The two buffers come from different resources: the one after the process belongs to A's
    // resource, the one before it to the candidate for B.
    place(a, onDay(3, 8), onDay(3, 10), candidate("M1", minutes(0), minutes(row.bufferAfter)));
    if (row.transport) transport("M1", "M2", minutes(row.transport));
    const Combination next = combination(candidate("M2", minutes(row.bufferBefore)));
    EXPECT_EQ(a->getGap(b.get(), next.get(), false), minutes(row.gap));
    EXPECT_EQ(a->getGap(b.get(), next.get(), true), minutes(row.transportOnly));
    // The manager is shared by the rows of the table. Without this reset a row with no transport
    // would still see the route from the row before it.
    aps::TransportationDurMgr::instance().updateTransportations({});
  }
}

TEST_F(TimeBoundTest, WithoutNextCandidatesNoTransportAndNoBufferBefore) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  link(a, b);
  place(a, onDay(3, 8), onDay(3, 10), candidate("M1", minutes(0), minutes(10)));
  // This route of 50 minutes is there to be ignored: without a combination for B there is no
  // target resource to match "M2" against, so the 10 minute buffer after A is what remains. Asking
  // for transport only gives the same 10, because that mode needs the main candidates of both
  // sides.
  transport("M1", "M2", minutes(50));
  EXPECT_EQ(a->getGap(b.get(), nullptr, false), minutes(10));
  EXPECT_EQ(a->getGap(b.get(), nullptr, true), minutes(10)) << "transport only needs both main candidates";
}

// A placed 08:00-10:00 (day 3) on M1; B on M2 with a minimum gap of 30 min.
TEST_F(TimeBoundTest, APlacedOperationBoundsItsNeighboursByConnection) {
  struct Row {
    const char* name;
    Conn::Type conn;
    bool round;
    ptime original;
    ptime begin, end;  // getNextEarliest
    ptime latestBegin, latestEnd;  // getPrevLatest with the roles swapped
  };
  const ptime start = onDay(1, 0);
  // Forwards, ES gives 10:00 + 30 minutes = 10:30 and SS gives 08:00 + 30 = 08:30. Backwards, B's
  // begin at 08:00 less 30 minutes is 07:30. A side the connection does not bind falls back to the
  // original start or to C's latest end on day 30. Rounding goes down to midnight, so 10:30
  // becomes day 3 00:00; for SS it also moves the latest begin from 07:30 to 00:00, while the
  // latest end of ES keeps its 07:30.
  const Row rows[] = {
      {"ES bounds the begin only", Conn::ES, false, start, onDay(3, 10, 30), start, onDay(30, 0),
       onDay(3, 7, 30)},
      {"SS bounds the begin from the begin", Conn::SS, false, start, onDay(3, 8, 30), start, onDay(3, 7, 30),
       onDay(30, 0)},
      {"SSEE bounds both", Conn::SSEE, false, start, onDay(3, 8, 30), onDay(3, 10, 30), onDay(3, 7, 30),
       onDay(3, 9, 30)},
      {"a later original start wins", Conn::ES, false, onDay(3, 11), onDay(3, 11), onDay(3, 11),
       onDay(30, 0), onDay(3, 7, 30)},
      {"rounded to the day", Conn::ES, true, start, onDay(3, 0), start, onDay(30, 0), onDay(3, 7, 30)},
      {"SS rounded to the day", Conn::SS, true, start, onDay(3, 0), start, onDay(3, 0), onDay(30, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimedOp a = operation("A");
    const TimedOp b = operation("B", row.conn);
    link(a, b);
    // The original start acts as a floor for both members of the forward pair: with day 3 11:00 it
    // beats the computed 10:30, and it also fills the end that ES leaves open.
    b->set("earliestBeginTime", boundText(row.original));
    b->set("minTimeConstraint", boundText(minutes(30)));
    if (row.round) b->roundEarliestBegin();
    place(a, onDay(3, 8), onDay(3, 10), candidate("M1"));
    const Combination next = combination(candidate("M2"));
    EXPECT_EQ(a->getNextEarliest(b.get(), next.get()), std::make_pair(row.begin, row.end));

    // A link seen from the successor B, placed 08:00-10:00, to C.
    const TimedOp c = operation("C");
    // This value comes back for whichever side the link to B leaves unbounded.
    c->setLatestEnd(onDay(30, 0));
    // B's predecessor changes from A to C here, so the forward expectation above has to be checked
    // before this line.
    link(c, b);
    place(c, onDay(2, 8), onDay(2, 9), candidate("M1"));
    place(b, onDay(3, 8), onDay(3, 10), candidate("M2"));
    const std::pair<ptime, ptime> latest = b->getPrevLatest(c.get(), nullptr);
    EXPECT_EQ(latest, std::make_pair(row.latestBegin, row.latestEnd));
  }
}

TEST_F(TimeBoundTest, AnUnplacedOperationBoundsNothing) {
  const TimedOp a = operation("A");
  const TimedOp b = operation("B");
  link(a, b);
  b->setEarliestStart(onDay(4, 0));
  a->setLatestEnd(onDay(5, 0));
  // Without a placement the neighbour's own current bound is returned as the first member and the
  // second is not a time, so callers must be ready for a pair that is half empty.
  EXPECT_EQ(a->getNextEarliest(b.get(), nullptr), std::make_pair(onDay(4, 0), kNotATime));
  // The first member stands for the latest begin, yet what it carries here is A's latest end.
  EXPECT_EQ(b->getPrevLatest(a.get(), nullptr), std::make_pair(onDay(5, 0), kNotATime));
}

// ---- routing windows of a placement ---------------------------------------------

// P placed 08:00-10:00 on M1 before this placement S of D on M2; N placed
// 14:00-16:00 on M3 after it.
TEST_F(TimeBoundTest, TheRoutingWindowsOfAPlacementFollowItsNeighbours) {
  struct Row {
    const char* name;
    Conn::Type conn;
    int bufferAfterP, bufferBeforeS;
    int outMin;  // -1: no material link
    int minGap;
    int transport;
    ptime earliestStart;
  };
  // The minimum gap is added to the edge that the connection selects. Buffers add up to 20 + 15 =
  // 35 minutes, and a transport of 45 beats them. A sum of -50 + 10 = -40 counts as zero, so D is
  // not pulled ahead of P's end. In the material row an output minimum alone replaces the
  // operation's gap, giving 11:00 and not 13:00; getGap behaves differently there and keeps the
  // larger of the two.
  const Row rows[] = {
      {"ES after the end plus the minimum gap", Conn::ES, 0, 0, -1, 30, 0, at(10, 30)},
      {"SS after the begin", Conn::SS, 0, 0, -1, 30, 0, at(8, 30)},
      {"SSEE after the begin", Conn::SSEE, 0, 0, -1, 30, 0, at(8, 30)},
      {"a material link hides the minimum gap", Conn::ES, 0, 0, 60, 180, 0, at(11)},
      {"buffers", Conn::ES, 20, 15, -1, 0, 0, at(10, 35)},
      {"a negative buffer sum is no gap", Conn::ES, -50, 10, -1, 0, 0, at(10)},
      {"transport", Conn::ES, 20, 15, -1, 0, 45, at(10, 45)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimedOp p = operation("P");
    const TimedOp d = operation("D", row.conn);
    // Both the record's start and the current earliest start are set to midnight, so neither can
    // hide the bound that comes from P.
    d->set("earliestBeginTime", boundText(at(0)));
    d->set("minTimeConstraint", boundText(minutes(row.minGap)));
    d->setEarliestStart(at(0));
    link(p, d);
    if (row.outMin >= 0) {
      const time_duration out = minutes(row.outMin);
      material(p, d, "X", &out, nullptr);
    }
    if (row.transport) transport("M1", "M2", minutes(row.transport));
    // P's piece is placed, not P, so the lookup has to go through the split children of the
    // predecessor.
    place(child(p, "P_0", 10), at(8), at(10), candidate("M1", minutes(0), minutes(row.bufferAfterP)));
    // The schedule is not attached to D: the windows can be read from D's routing links before any
    // piece of it has a time.
    auto s = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M2", minutes(row.bufferBeforeS))));
    EXPECT_EQ(s->getEarliestStart(at(7)), row.earliestStart);
    // Noon is later than the expected start of each row, so the argument wins.
    EXPECT_EQ(s->getEarliestStart(at(12)), at(12)) << "t is later";
    aps::TransportationDurMgr::instance().updateTransportations({});
  }
}

TEST_F(TimeBoundTest, EarliestEndAndLatestEndFollowTheConnection) {
  const TimedOp p = operation("P");
  const TimedOp d = operation("D", Conn::ES);
  const TimedOp n = operation("N", Conn::ES);
  link(p, d);
  link(d, n);
  n->set("minTimeConstraint", boundText(minutes(30)));
  // Late enough not to interfere until the test lowers it.
  d->setLatestEnd(at(23));
  place(child(p, "P_0", 10), at(8), at(10), candidate("M1"));
  const boost::shared_ptr<OperationSchedule> next = place(child(n, "N_0", 10), at(14), at(16), candidate("M3"));
  auto s = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M2")));

  EXPECT_EQ(s->getEarliestEnd(at(7)), at(7)) << "ES: no end bound";
  // N begins at 14:00 and asks for 30 minutes, which gives 13:30; the next call passes 13:00,
  // which is already earlier and stays.
  EXPECT_EQ(s->getLatestEnd(at(20), false), at(13, 30)) << "before N's begin less the gap";
  EXPECT_EQ(s->getLatestEnd(at(13), false), at(13));
  EXPECT_TRUE(s->getLatestStart(at(13)).is_not_a_date_time());

  // The successor's connection decides which of its edges counts, so D's latest end moves from
  // 14:00 - 30 minutes to 16:00 - 30 minutes.
  n->set("connType", word(Conn::SSEE));
  EXPECT_EQ(s->getLatestEnd(at(20), false), at(15, 30)) << "an SSEE successor: its end less the gap";
  d->setLatestEnd(at(12));
  // The flag brings in D's own latest end as a further limit: the earliest of 20:00, 15:30 and
  // 12:00.
  EXPECT_EQ(s->getLatestEnd(at(20), true), at(12)) << "with the operation's own bound";

  // From here D's own connection is varied. It decides whether P's end bounds D's end, and D has
  // no minimum gap, so the result is exactly 10:00.
  d->set("connType", word(Conn::SSEE));
  EXPECT_EQ(s->getEarliestEnd(at(7)), at(10)) << "SSEE: after the end of P's process piece";
  d->set("connType", word(Conn::SS));
  // With SS even D's own latest end of 12:00 is left out although the flag asks for it, and the
  // argument comes back unchanged.
  EXPECT_EQ(s->getLatestEnd(at(20), true), at(20)) << "SS: no end bound at all";
  (void)next;
}

TEST_F(TimeBoundTest, ACandidateRecordDecidesTheConnectionAndTheMinimumGap) {
  const TimedOp d = operation("D", Conn::ES);
  d->set("minTimeConstraint", boundText(minutes(30)));
  const Conn::Type ssee = Conn::SSEE;
  const time_duration hour = hours(1);
  // This candidate record has neither a connection nor a gap, so both answers come from the
  // operation. The second one sets both and overrides ES and 30 minutes.
  auto own = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M1")));
  EXPECT_EQ(own->getConnType(), Conn::ES);
  EXPECT_EQ(own->getMinDurWithPrev(), minutes(30));
  auto special = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M1", minutes(0), minutes(0),
                                                                                        &ssee, &hour)));
  EXPECT_EQ(special->getConnType(), Conn::SSEE);
  EXPECT_EQ(special->getMinDurWithPrev(), hours(1));
}

TEST_F(TimeBoundTest, NeighbourPlacementsAreListedPerPieceAndByPlanUnit) {
  const TimedOp p = operation("P");
  const TimedOp d = operation("D");
  link(p, d);
  const Piece p0 = child(p, "P_0", 5);
  const Piece p1 = child(p, "P_1", 5);
  const boost::shared_ptr<OperationSchedule> second = place(p1, at(8), at(10));
  auto s = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M2")));
  // The list keeps one slot per piece in split order, with a null pointer for P_0, which has no
  // placement. Code that walks it must check each entry.
  EXPECT_EQ(s->getPrev4Routing(), (std::vector<aps::Schedule*>{nullptr, second.get()}));
  EXPECT_TRUE(s->getNext4Routing().empty());
  EXPECT_EQ(s->getPrevSchedule4Routing(), second.get());

  auto otherUnit = boost::make_shared<aps::PlanUnit>();
  otherUnit->id = "PU2";
  // The work order is the same, so the plan unit is the one thing that differs; moving the piece
  // to another unit is enough to hide its placement.
  otherUnit->workOrder = order;
  p1->setPlanUnit(otherUnit);
  EXPECT_EQ(s->getPrevSchedule4Routing(), nullptr) << "another plan unit";
  (void)p0;
}

TEST_F(TimeBoundTest, ForwardAndBackwardUpdatesWriteTheProcessPiecesBounds) {
  const TimedOp p = operation("P");
  const TimedOp d = operation("D", Conn::SSEE);
  const TimedOp n = operation("N", Conn::ES);
  link(p, d);
  link(d, n);
  d->set("earliestBeginTime", boundText(at(0)));
  d->set("minTimeConstraint", boundText(minutes(30)));
  n->set("minTimeConstraint", boundText(minutes(15)));
  d->setLatestEnd(at(23));
  place(child(p, "P_0", 10), at(8), at(10), candidate("M1"));
  place(child(n, "N_0", 10), at(14), at(16), candidate("M3"));

  // The placement being tried is the operation's current one, as after init().
  auto s = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M2")));
  aps::ProcessSchedule* process = s->processSchedule(hours(1));
  d->setSchedule(s);
  // SSEE binds both edges, each with D's 30 minutes: 08:00 becomes 08:30 for the begin and 10:00
  // becomes 10:30 for the end.
  s->updateForwardProperties();
  EXPECT_EQ(process->getEarlistBeginTime(), at(8, 30));
  EXPECT_EQ(process->getEarlistEndTime(), at(10, 30));
  // Here N's connection and gap apply, not D's: 14:00 less 15 minutes is 13:45. D's latest end of
  // 23:00 is the looser limit for the end.
  s->updateBackwardProperties();
  EXPECT_EQ(process->getLatestBeginTime(), at(23)) << "an ES successor passes D's latest end on as the begin";
  EXPECT_EQ(process->getLatestEndTime(), at(13, 45)) << "before N's begin less its minimum gap";

  const TimedOp lone = operation("L");
  lone->setLatestEnd(at(21));
  auto alone = aps::TBQ_SharedNew<OperationSchedule>(lone.get(), combination(candidate("M2")));
  aps::ProcessSchedule* loneProcess = alone->processSchedule(hours(1));
  // With no successor to ask, the end comes straight from the operation's latest end and the begin
  // is left without a value.
  alone->updateBackwardProperties();
  EXPECT_TRUE(loneProcess->getLatestBeginTime().is_not_a_date_time()) << "no successors";
  EXPECT_EQ(loneProcess->getLatestEndTime(), at(21));

  // A later piece of a split waits for its predecessors as the first does:
  // it may run on another resource, or in a gap ahead of its sibling.
  d->asSubOperation(1);
  s->updateForwardProperties();
  EXPECT_EQ(process->getEarlistBeginTime(), at(8, 30));
  EXPECT_EQ(process->getEarlistEndTime(), at(10, 30));
}

// A link holds the process pieces apart: P's rest (a cleanup after its
// process, 10:00-12:00 on M1) does not hold D back, nor does N's setup
// before its process (13:00-14:00 on M3) pull D's end forward. D needs 30
// minutes after P, N 15 minutes after D.
TEST_F(TimeBoundTest, RestAndSetupPiecesStayOutOfThePlacementWindow) {
  const TimedOp p = operation("P");
  const TimedOp d = operation("D");
  const TimedOp n = operation("N");
  link(p, d);
  link(d, n);
  d->set("earliestBeginTime", boundText(at(0)));
  d->set("minTimeConstraint", boundText(minutes(30)));
  n->set("minTimeConstraint", boundText(minutes(15)));
  d->setLatestEnd(at(23));
  // Kept in a variable so that the process piece and the cleanup sit on the same resource object;
  // a second call for "M1" would build another one.
  const Candidate m1 = candidate("M1");
  const Candidate m3 = candidate("M3");
  const boost::shared_ptr<OperationSchedule> before = place(child(p, "P_0", 10), at(8), at(10), m1);
  aps::CleanupSchedule* rest = before->cleanupSchedule(new aps::CleanupSchedule(hours(2)));
  rest->setTimeBlock(aps::Schedule::Block(at(10), at(12), 1));
  rest->assign2Resource(m1->resource().get());
  const boost::shared_ptr<OperationSchedule> after = place(child(n, "N_0", 10), at(14), at(16), m3);
  aps::SetupSchedule* setup = after->setupSchedule(new aps::SetupSchedule(hours(1)));
  setup->setTimeBlock(aps::Schedule::Block(at(13), at(14), 1));
  setup->assign2Resource(m3->resource().get());
  // Confirms that the whole placements really reach to 12:00 and back to 13:00. Without this the
  // expectations below could pass simply because the rest and the setup were not part of the
  // schedules.
  ASSERT_EQ(before->endTime(), at(12));
  ASSERT_EQ(after->beginTime(), at(13));

  auto s = aps::TBQ_SharedNew<OperationSchedule>(d.get(), combination(candidate("M2")));
  aps::ProcessSchedule* process = s->processSchedule(hours(1));
  d->setSchedule(s);
  s->updateForwardProperties();
  // Reading the end of the whole placement would give 12:30 here.
  EXPECT_EQ(process->getEarlistBeginTime(), at(10, 30)) << "P's process end plus the gap, inside P's rest";
  s->updateBackwardProperties();
  // Reading the begin of the whole placement would give 12:45 here.
  EXPECT_EQ(process->getLatestEndTime(), at(13, 45)) << "N's process begin less its gap, inside N's setup";
}

// Virtual fulfilment links are global to the process: the ids are this
// test's own.
class VirtualLinkTest : public testsupport::TempDirTest {};

TEST_F(VirtualLinkTest, AVirtualLinkNeitherGapsNorBoundsBackwards) {
  writeFile("f.json", R"([{"id": "v1", "demand": {"operationId": "TBV-D", "qty": 1},
                           "supply": {"operationId": "TBV-S"}, "isVirtual": true}])");
  // Registers the link between the two operation ids as virtual in the shared manager, before any
  // of the operations exist.
  kernel::FulfillmentManager::instance().init(nullptr, "f.json");

  auto unit = boost::make_shared<aps::PlanUnit>();
  unit->id = "PU";
  const TimedOp s = TimedOperation::make("TBV-S", 1);
  const TimedOp d = TimedOperation::make("TBV-D", 1);
  for (const TimedOp& op : {s, d}) op->setPlanUnit(unit);
  // Together with the 30 minute buffer after the process on M1, this gives an ordinary link two
  // reasons for a gap above zero. The expected 0 therefore shows that the virtual link is passed
  // over completely.
  d->set("minTimeConstraint", boundText(hours(5)));
  d->setPrev4Routing(s.get());
  s->setNext4Routing(d.get());
  auto resource = boost::make_shared<aps::Resource>(false);
  resource->resourceId = "M1";
  resource->bufferTimeAfter = minutes(30);
  auto main = boost::make_shared<aps::CandidateResource>(boost::make_shared<aps::CandidateResourceImpl>(), resource);
  auto placed = aps::TBQ_SharedNew<OperationSchedule>(s.get(), aps::TBQ_SharedNew<aps::CandidateResources>(
                                                                    main, std::vector<Candidate>()));
  aps::ProcessSchedule* process = placed->processSchedule(hours(1));
  process->setTimeBlock(aps::Schedule::Block(at(8), at(9), 1));
  s->setSchedule(placed);
  EXPECT_EQ(s->getGap(d.get(), nullptr, false), minutes(0));

  // A placed piece of d would bound s's end by 10:00; the virtual link is skipped.
  const Piece d0 = d->addChild("TBV-D_0", 1);
  d0->setPlanUnit(unit);
  auto later = aps::TBQ_SharedNew<OperationSchedule>(d0.get(), aps::TBQ_SharedNew<aps::CandidateResources>(
                                                                   main, std::vector<Candidate>()));
  later->processSchedule(hours(1))->setTimeBlock(aps::Schedule::Block(at(10), at(11), 1));
  d0->setSchedule(later);
  // Later than the successor's begin at 10:00, so the two possible results cannot be confused:
  // 20:00 is left standing when the link does not bind.
  s->setLatestEnd(at(20));
  placed->updateBackwardProperties();
  EXPECT_EQ(process->getLatestEndTime(), at(20));
}

}  // namespace
