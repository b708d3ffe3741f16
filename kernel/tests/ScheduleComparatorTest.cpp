// Ranking candidate placements: comparator lists where the first preference
// or veto decides, resource compare strategies summed in order, the shared
// settings (direction, begin-time tolerance both ways, due-date filter, tag
// filter), "bestMatchWithPrev", the binder's texts for bad settings, and the
// scheduling parameter's "sortStrategyForResource" built from configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlannedOperation.h"
#include "fakes/RecordingAssignStrategy.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::ScheduleComparatorParameter;
using namespace testsupport::timenames;
using testsupport::at;
// Holds resource compare strategies, which answer with signed numbers, behind the comparator
// interface, which answers with the codes 0 to 3.
typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;

// Decodes into an object the caller already owns. Errors of the parser or the binder are passed on
// as exceptions, which the tests for bad settings rely on.
template <class T>
void bindFrom(const char* text, T& object) {
  testsupport::decodeInto(testsupport::parseJson(text), object);
}

// A comparator that answers as told and counts how often it was asked.
class FixedComparator : public aps::IScheduleComparator {
 public:
  explicit FixedComparator(int answer) : answer_(answer) {}
  // Ignores its parameter, so the list can be tested with an empty one.
  int compare(const ScheduleComparatorParameter&) const override {
    ++asked;
    return answer_;
  }
  // Mutable because compare() is const and still has to count.
  mutable int asked = 0;

 private:
  int answer_;
};

// The codes are 0 for the first placement, 1 for the second, 2 for no preference and 3 for a veto.
// A list asks on while it gets 2 and returns the first other answer; if none comes, as with an
// empty list, it returns 2.
TEST(ScheduleComparator, TheFirstPreferenceOrVetoDecides) {
  struct Case {
    std::vector<int> answers;
    int expected;
    int secondAsked;
  };
  // {2, 3} asks both and ends in the veto; {3, 0} stops at the veto, so the second entry, which
  // would prefer the first placement, is asked zero times.
  const Case cases[] = {{{}, 2, 0}, {{2, 3}, 3, 1}, {{3, 0}, 3, 0}, {{2, 1}, 1, 1}, {{2, 2}, 2, 1}};
  for (const Case& c : cases) {
    aps::ScheduleComparator list;
    for (int answer : c.answers) list.strategys.push_back(boost::make_shared<FixedComparator>(answer));
    EXPECT_EQ(list.compare({}), c.expected);
    // The empty case has no second entry to look at.
    if (c.answers.size() == 2) {
      EXPECT_EQ(static_cast<FixedComparator&>(*list.strategys[1]).asked, c.secondAsked);
    }
  }
}

TEST(ScheduleComparator, AddedStrategiesGoBehindTheListInOrderEmptyOnesIncluded) {
  aps::ScheduleComparator list;
  // Its answer, no preference, makes the list go on to the added strategies.
  const auto held = boost::make_shared<FixedComparator>(2);
  list.strategys.push_back(held);
  const auto deciding = boost::make_shared<FixedComparator>(1);
  list.addStrategys({deciding, boost::shared_ptr<aps::IScheduleComparator>()});
  ASSERT_EQ(3u, list.strategys.size());
  EXPECT_EQ(held, list.strategys[0]);
  EXPECT_EQ(deciding, list.strategys[1]);
  // An empty pointer is kept as an entry and not dropped; a list that got as far as this entry
  // would have nothing to call.
  EXPECT_FALSE(list.strategys[2]);
  EXPECT_EQ(1, list.compare({})) << "the added one decides before the empty entry is reached";
}

// A strategy valued by the placement's end time in hours.
class EndHour : public aps::ResourceCompareStrategy {
 public:
  // An end at 09:00 gives 9.0 and one at 10:30 gives 10.5. The cast comes before the division, so
  // fractions of an hour survive.
  double getCompareValue(const CompareParameter& p) const override {
    return static_cast<double>((p.schedule->endTime() - at(0)).total_seconds()) / 3600.0;
  }
};

class CandidateRankingTest : public testing::Test {
 protected:
  // All operations start with this one work order, due at noon; a placement that ends after 12:00
  // counts as late.
  CandidateRankingTest() {
    resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = "R";
    order = boost::make_shared<aps::WorkOrder>();
    order->dueDate = at(12);
  }

  // A placement of its own operation on the resource, from `begin` to `end`.
  const aps::OperationSchedule* placement(ptime begin, ptime end, std::set<std::string> tags = {}) {
    // The name is built from the number of operations so far: OP0, OP1 and so on.
    auto op = boost::make_shared<TaggedOperation>("OP" + std::to_string(operations.size()));
    op->tagSet = std::move(tags);
    op->order = order;
    // The schedule is built from a bare pointer to the operation, so the fixture has to keep the
    // operation alive.
    operations.push_back(op);
    auto main = boost::make_shared<aps::CandidateResource>(resource);
    auto combination = boost::make_shared<aps::CandidateResources>(
        main, std::vector<boost::shared_ptr<aps::CandidateResource>>());
    auto schedule = boost::make_shared<aps::OperationSchedule>(op.get(), combination);
    // processSchedule() makes the piece with its length, and the time block then puts it at begin
    // and end. EndHour reads the end time that results from this.
    aps::ProcessSchedule* piece = schedule->processSchedule(end - begin);
    piece->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    placements.push_back(schedule);
    // The bare pointer stays valid for the whole test, because `placements` holds the schedule.
    return schedule.get();
  }

  class TaggedOperation : public fakes::PlannedOperation {
   public:
    using PlannedOperation::PlannedOperation;
    // Tags and order are public, so a test can change a single operation after its placement was
    // made.
    std::set<std::string> tagSet;
    boost::shared_ptr<aps::WorkOrder> order;
    const std::set<std::string>& getTags() const override { return tagSet; }
    boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return order; }
  };

  boost::shared_ptr<aps::Resource> resource;
  boost::shared_ptr<aps::WorkOrder> order;
  // Declared before `placements` and so destroyed after it: the operations outlive the schedules
  // that point to them.
  std::vector<boost::shared_ptr<TaggedOperation>> operations;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> placements;
};

TEST_F(CandidateRankingTest, StrategiesApplyDirectionToleranceDueDateAndTags) {
  struct Case {
    const char* name;
    const char* settings;
    // 480 is 08:00, 540 is 09:00, 600 is 10:00 and 780 is 13:00; the due date at noon would be
    // 720.
    int firstBegin, firstEnd, secondBegin, secondEnd;  // in minutes of the day
    double expected;
  };
  // A distance of exactly the tolerance is compared by value in both modes. In the plain mode 30
  // minutes still count as inside, while with equalWithinTolerance they already count as outside.
  // A tolerance of zero switches the check off: begins two hours apart are still compared.
  const Case cases[] = {
      {"larger value wins", "{}", 480, 540, 480, 600, -1.0},
      {"DESC: smaller value wins", R"({"rule":"DESC"})", 480, 540, 480, 600, 1.0},
      {"10 min apart inside 30 min: by value", R"({"toleranceDur":"00:30:00"})", 480, 540, 490, 600, -1.0},
      {"45 min apart outside 30 min: no preference", R"({"toleranceDur":"00:30:00"})", 480, 540, 525, 600, 0.0},
      {"exactly 30 min apart: by value", R"({"toleranceDur":"00:30:00"})", 480, 540, 510, 600, -1.0},
      {"equal within: 10 min apart is equal", R"({"toleranceDur":"00:30:00","equalWithinTolerance":true})", 480,
       540, 490, 600, 0.0},
      {"equal within: 45 min apart by value", R"({"toleranceDur":"00:30:00","equalWithinTolerance":true})", 480,
       540, 525, 600, -1.0},
      {"equal within: exactly 30 min by value", R"({"toleranceDur":"00:30:00","equalWithinTolerance":true})", 480,
       540, 510, 600, -1.0},
      {"zero tolerance compares by value", R"({"toleranceDur":"00:00:00"})", 480, 540, 600, 700, -1.0},
      {"overDueDate: both on time give nothing", R"({"overDueDate":true})", 480, 540, 480, 600, 0.0},
      {"overDueDate: both late by value", R"({"overDueDate":true})", 780, 800, 780, 900, -1.0},
      {"overDueDate: one late by value", R"({"overDueDate":true})", 480, 540, 780, 900, -1.0},
      {"empty tag filter values nothing", R"({"tags":[]})", 480, 540, 480, 600, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh strategy for each case, so no setting leaks from one row into the next.
    EndHour strategy;
    bindFrom(c.settings, strategy);
    const auto* a = placement(at(0) + minutes(c.firstBegin), at(0) + minutes(c.firstEnd));
    const auto* b = placement(at(0) + minutes(c.secondBegin), at(0) + minutes(c.secondEnd));
    // comp() is positive when the first placement wins and negative when the second does. In the
    // first row the values are 9 and 10, so the result is -1; DESC turns the same pair into 1.
    EXPECT_EQ(strategy.comp({a, b}), c.expected);
  }
}

// Two gaps in the data are tried: operations without a work order, and a combination without a
// main candidate.
TEST_F(CandidateRankingTest, MissingResourceOrWorkOrderGivesNoCrash) {
  EndHour strategy;
  bindFrom(R"({"overDueDate":true})", strategy);
  const auto* a = placement(at(8), at(9));
  const auto* b = placement(at(8), at(10));
  // Both placements end before noon and would give 0.0 under the due-date filter. With their
  // orders removed they are compared by value, 9 against 10.
  operations.back()->order.reset();
  operations.front()->order.reset();
  EXPECT_EQ(strategy.comp({a, b}), -1.0) << "without a work order the due-date filter does not apply";

  aps::OperationSchedule unplaced(operations.front().get());
  unplaced.setCandidateResources(boost::make_shared<aps::CandidateResources>(
      boost::shared_ptr<aps::CandidateResource>(), std::vector<boost::shared_ptr<aps::CandidateResource>>()));
  EXPECT_EQ(strategy.comp({&unplaced, b}), 0.0) << "no main candidate: no preference";
}

// The two filters treat a missing operation differently: without tags to match the placement is
// worth nothing, while without a due date it keeps its value.
TEST_F(CandidateRankingTest, APlacementWithoutOperationPassesNoFilter) {
  auto main = boost::make_shared<aps::CandidateResource>(resource);
  auto combination =
      boost::make_shared<aps::CandidateResources>(main, std::vector<boost::shared_ptr<aps::CandidateResource>>());
  const auto orphan = boost::make_shared<aps::OperationSchedule>(nullptr, combination);
  // Ends at 11:00, so unfiltered it is worth 11, more than the 9 of the tagged placement.
  orphan->processSchedule(hours(3))->setTimeBlock(aps::Schedule::Block(at(8), at(11), 1));
  const auto* tagged = placement(at(8), at(9), {"hot"});

  EndHour byTag;
  bindFrom(R"({"tags":["hot"]})", byTag);
  EXPECT_EQ(byTag.getValue({orphan.get()}), 0.0);
  // The filter turns the 11 into 0, and 0 against 9 lets the second placement win.
  EXPECT_EQ(byTag.comp({orphan.get(), tagged}), -1.0) << "the tagged placement is worth its end hour";

  EndHour byDueDate;
  bindFrom(R"({"overDueDate":true})", byDueDate);
  // The orphan's 11 stands against 9 at most, so the first placement wins.
  EXPECT_EQ(byDueDate.comp({orphan.get(), tagged}), 1.0) << "no work order to test against: by value";
}

// The weighted list turns the sign of comp() into a code: positive becomes 0, negative becomes 1,
// and zero passes the question on to the next strategy, or gives 2 at the end of the list.
TEST_F(CandidateRankingTest, WeightedListsLetTheFirstNonZeroStrategyDecide) {
  const auto* early = placement(at(8), at(9), {"hot"});
  const auto* late = placement(at(8), at(10), {"cold"});
  WeightedComparator weighted;
  EXPECT_EQ(weighted.compare({early, late}), 2) << "empty list";

  auto hotOnly = boost::make_shared<EndHour>();
  // A null tag set means no filter, as in `descending`; a set that is present but empty lets
  // nothing through.
  hotOnly->tags = boost::make_shared<std::set<std::string>>(std::set<std::string>{"hot"});
  auto descending = boost::make_shared<EndHour>();
  descending->rule = aps::ResourceCompareStrategy::DESC;
  weighted.strategies = {hotOnly, descending};
  // hot-only: early is worth 9, late 0 -> early is better, the second is not asked.
  EXPECT_EQ(weighted.compare({early, late}), 0);
  // The late one alone carries no tag; both 0, then DESC prefers the earlier end.
  EXPECT_EQ(weighted.compare({late, late}), 2);
  // Clears the set in place, and the strategy inside the list sees it. Now both placements are
  // worth 0 to it, and the descending one compares 10 with 9 and picks the second.
  hotOnly->tags->clear();
  EXPECT_EQ(weighted.compare({late, early}), 1) << "first gives 0.0, second prefers the early end";
}

// A best-match strategy that answers as told.
class FixedMatch : public aps::BestMatchWithPrevStrategy {
 public:
  explicit FixedMatch(int answer) : answer_(answer) {}
  // This overload counts its calls, the one for operations below does not; checks on `asked`
  // therefore concern placements.
  int compare(const aps::OperationSchedule*, const aps::OperationSchedule*) const override {
    ++asked;
    return answer_;
  }
  int compare(const aps::Operation*, const aps::Operation*) const override { return answer_; }
  mutable int asked = 0;

 private:
  int answer_;
};

// The list serves two interfaces: compare() passes the veto on as 3, while comp() has no number
// for a veto and gives 0.0, the same as for a tie.
TEST_F(CandidateRankingTest, BestMatchWithPrevIsAListWhoseVetoCountsAsNoPreference) {
  typedef boost::shared_ptr<aps::ResourceCompareStrategy> Ptr;
  const Ptr bound = aps::RegistersManager::createObj<Ptr>(aps::RegistersKey::RESOURCE_COMPARE,
                                                          R"({"bestMatchWithPrev":{"strategies":[]}})");
  // The register hands out the base type; the cast shows that the key created the list class.
  auto* list = dynamic_cast<aps::BestMatchWithPrevStrategies*>(bound.get());
  ASSERT_NE(list, nullptr);
  const auto* a = placement(at(8), at(9));
  const auto* b = placement(at(8), at(10));
  EXPECT_EQ(list->compare(a, b), 2);
  EXPECT_EQ(list->comp({a, b}), 0.0);

  auto veto = boost::make_shared<FixedMatch>(3);
  auto later = boost::make_shared<FixedMatch>(0);
  list->strategies = {veto, later};
  EXPECT_EQ(list->compare(a, b), 3);
  // The veto ended the list, so the second strategy was not reached.
  EXPECT_EQ(later->asked, 0);
  EXPECT_EQ(list->comp({a, b}), 0.0);
  list->strategies = {boost::make_shared<FixedMatch>(2), later};
  // The first entry has no preference and the second answers 0, the first placement, which comp()
  // reports as 1.0.
  EXPECT_EQ(list->comp({a, b}), 1.0);
  // The overload for operations walks the same list: 2 passes on, 0 decides.
  EXPECT_EQ(list->compare(operations[0].get(), operations[1].get()), 0);

  // The base class has no opinion: code 2, and the value 0.0 for a placement.
  aps::BestMatchWithPrevStrategy base;
  EXPECT_EQ(base.compare(a, b), 2);
  EXPECT_EQ(base.getCompareValue({a}), 0.0);
}

// Looks for fragments instead of whole messages, because the text around them depends on where the
// value sits in the JSON.
TEST(ResourceCompareSettings, BadSettingsFailWithTheBindersTexts) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"rule":"UP"})", "N3aps23ResourceCompareStrategy4TypeE value is [UP]"},
      {R"({"toleranceDur":"soon"})", "[soon]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EndHour strategy;
    const auto thrown = testsupport::thrownBy([&] { bindFrom(c.json, strategy); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(thrown.what.find(c.fragment), std::string::npos) << thrown.what;
  }
  typedef boost::shared_ptr<aps::ResourceCompareStrategy> Ptr;
  // An object where the array belongs is refused, even though it is empty.
  const auto notAList = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<Ptr>(aps::RegistersKey::RESOURCE_COMPARE,
                                          R"({"bestMatchWithPrev":{"strategies":{}}})");
  });
  EXPECT_NE(notAList.what.find("should be a object array"), std::string::npos) << notAList.what;

  WeightedComparator weighted;
  // "strategies" is a required key: an empty object does not bind as an empty list, it fails
  // naming the key.
  const auto missing = testsupport::thrownBy([&] { bindFrom("{}", weighted); });
  EXPECT_NE(missing.what.find("strategies"), std::string::npos) << missing.what;
}

// The kernel's own parameter decodes "sortStrategyForResource" into a
// weighted comparator of strategies from the "Resource Compare Strategy"
// register, while the rest of the parameter keeps the binder's register.
class ResourceSortFromConfigurationTest : public CandidateRankingTest {
 protected:
  // Two registers are filled. "recording" goes into a private one that bind() passes to the
  // binder, and EndHour goes into the shared one for resource comparison. A name known to one is
  // unknown to the other.
  static objweave::ClassRegister& assignStrategies() {
    static objweave::ClassRegister classes;
    // The static initialiser runs once, however many tests call this function, so no class is
    // registered twice.
    static const bool registered = [] {
      classes.regClass<fakes::RecordingAssignStrategy>("recording");
      aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE)
          .regClass<EndHour>("endHourOfParameterTest");
      return true;
    }();
    (void)registered;
    return classes;
  }

  // `sort` is pasted in as raw JSON, so "null" and a quoted string are possible values. The other
  // two keys are the same in every call, which leaves `sort` as the one varying part.
  static void bind(aps::SchedulingParameter& parameter, const std::string& sort, bool lenient = false) {
    const std::string text = R"({"assignStrategyForOperation": {"recording": {}}, "sortStrategyForResource": )" +
                             sort + R"(, "sortStrategyForOperation": {"strategies": []}})";
    testsupport::decodeInto(testsupport::parseJson(text), parameter, lenient, &assignStrategies());
  }
};

TEST_F(ResourceSortFromConfigurationTest, RanksCandidatesByTheListedStrategies) {
  aps::SchedulingParameter parameter;
  // The order of the list matters: the tag strategy comes first and can decide before the
  // descending one is asked.
  bind(parameter, R"({"strategies": [{"endHourOfParameterTest": {"tags": ["cold"]}},
                                     {"endHourOfParameterTest": {"rule": "DESC"}}]})");
  auto* weighted = dynamic_cast<WeightedComparator*>(parameter.sortStrategyForResource.get());
  ASSERT_NE(weighted, nullptr);
  ASSERT_EQ(weighted->strategies.size(), 2u);
  EXPECT_EQ(weighted->strategies[1]->rule, aps::ResourceCompareStrategy::DESC);

  const auto* early = placement(at(8), at(9));
  const auto* late = placement(at(8), at(10));
  const auto* lateCold = placement(at(8), at(11), {"cold"});
  // Neither carries "cold": the first strategy has no preference and the
  // second, descending, prefers the earlier end.
  EXPECT_EQ(parameter.sortStrategyForResource->compare({early, late}), 0);
  EXPECT_EQ(parameter.sortStrategyForResource->compare({late, early}), 1);
  // The tagged one is worth its end hour to the first strategy, which decides.
  EXPECT_EQ(parameter.sortStrategyForResource->compare({early, lateCold}), 1);

  // Binding again without the key empties it, as with null.
  bind(parameter, "null");
  // The same parameter object was bound before, so a comparator left over from that would show
  // here.
  EXPECT_FALSE(parameter.sortStrategyForResource);
}

// Of two bound best-match strategies the parameter hands over the last.
TEST_F(ResourceSortFromConfigurationTest, HandsTheLastBoundBestMatchToTheSelection) {
  struct Case {
    const char* sort;
    // The index points into the configured list and counts the other strategies too: with best
    // matches at 0 and 2, the expected one is 2.
    int handed;  // index in the list; -1: none
  };
  const Case cases[] = {
      {R"({"strategies": [{"endHourOfParameterTest": {}}]})", -1},
      {R"({"strategies": [{"endHourOfParameterTest": {}}, {"bestMatchWithPrev": {"strategies": []}}]})", 1},
      {R"({"strategies": [{"bestMatchWithPrev": {"strategies": []}}, {"endHourOfParameterTest": {}},
                          {"bestMatchWithPrev": {"strategies": []}}]})",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    aps::SchedulingParameter parameter;
    bind(parameter, c.sort);
    // Called before the look at bestMatch, so that the hand-over is complete when it is checked.
    parameter.init(nullptr);
    auto* weighted = dynamic_cast<WeightedComparator*>(parameter.sortStrategyForResource.get());
    ASSERT_NE(weighted, nullptr);
    ASSERT_TRUE(parameter.sortStrategyForOperation);
    const aps::BestMatchWithPrevStrategy* handed = parameter.sortStrategyForOperation->bestMatch.get();
    // Compares addresses: the selection must hold the very object in the list, not an equal one.
    EXPECT_EQ(handed, c.handed < 0 ? nullptr : weighted->strategies[static_cast<std::size_t>(c.handed)].get());
  }
}

TEST_F(ResourceSortFromConfigurationTest, BadListsFailUnderTheKey) {
  struct Case {
    const char* sort;
    bool lenient;
    const char* what;  // empty: binds, with no strategies
  };
  // An unknown key fails in strict mode and is ignored in lenient mode. "recording" fails because
  // the list looks its names up in the shared register. A wrong value deeper down is reported with
  // its full path, including the index 0 of the strategy.
  const Case cases[] = {
      {R"({"strategies": [], "x": 1})", false, "sortStrategyForResource unknown json key:[x]"},
      {R"({"strategies": [], "x": 1})", true, ""},
      {R"({"strategies": [{"recording": {}}]})", false, "sortStrategyForResource.strategies recording miss register"},
      {R"({"strategies": [{"endHourOfParameterTest": {"rule": "UP"}}]})", false,
       "sortStrategyForResource.strategies.0.rule N3aps23ResourceCompareStrategy4TypeE value is [UP]"},
      {R"("endTime")", false, "sortStrategyForResource shoulbe be a object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    aps::SchedulingParameter parameter;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { bind(parameter, c.sort, c.lenient); });
    // When nothing is thrown the text stays empty, so this one comparison covers both the failing
    // and the binding rows.
    EXPECT_EQ(thrown.what, c.what);
    if (!thrown.thrown) {
      auto* weighted = dynamic_cast<WeightedComparator*>(parameter.sortStrategyForResource.get());
      ASSERT_NE(weighted, nullptr);
      EXPECT_TRUE(weighted->strategies.empty());
    }
  }
}

}  // namespace
