// The counter manager: loading the counters file (order by effective end,
// counters without a period dropped, resource ids resolved in the context),
// handing each operation the counters that concern it, resetting, and
// leaving the counters in force when a file cannot be read or bound. Also
// the "Counters" register that the kernel fills when it loads.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <list>
#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/ShiftCounter.h"
#include "kernel/strategy/SpecCounterForQuantity.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using kernel::CounterManager;
using kernel::ICounter;
using testsupport::at;
typedef CounterManager::Counters Counters;

// An operation that keeps the counters handed to it.
class CountedOperation : public fakes::PlannedOperation {
 public:
  explicit CountedOperation(const std::string& id) : PlannedOperation(id) {}
  Counters counters;
  // Counts the calls, because an unchanged list alone can't tell "not handed out" from "handed out
  // again with the same counters".
  int handedOut = 0;
  const Counters& getCounters() const override { return counters; }
  void setCounters(const Counters& list) override {
    counters = list;
    ++handedOut;
  }
};

// Only the period matters to the ordering and filtering tests, so no quantity limit is set.
boost::shared_ptr<ICounter> period(ptime begin, ptime end) {
  auto counter = boost::make_shared<kernel::SpecCounterForQuantity>();
  counter->effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(begin, end, 1);
  return counter;
}

// Two operations share one context: onShifts may run on resource R1, elsewhere has no candidate at
// all. Comparing the two shows whether a counter tied to a resource reaches only the operations
// that can use it. The manager is a member and not the shared instance, so no counters carry over
// from one test to the next.
class CounterManagerTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    // The override replaces the base version, so the base's preparation runs only because it is
    // called here.
    TempDirTest::SetUp();
    auto shifts = boost::make_shared<aps::Resource>(false);
    shifts->resourceId = "R1";
    // The single shift from 08:00 to 16:00 is where the shift counter gets its period, as its
    // entry in the file names none.
    shifts->availableTimes = aps::Resource::Block({utility::TimeSlotWithEfficiency(
        at(8), at(16), 1, true, 1.0, boost::make_shared<std::string>("A"), time_duration(0, 0, 0), {})});
    shifts->init(true);
    context.resources.push_back(shifts);
    onShifts = boost::make_shared<CountedOperation>("onShifts");
    onShifts->getCandidateResource().push_back(boost::make_shared<aps::CandidateResource>(shifts));
    elsewhere = boost::make_shared<CountedOperation>("elsewhere");
    context.operations = {onShifts, elsewhere};
  }

  // Period texts of the counters, in order.
  static std::string periods(const Counters& counters) {
    // Only the time of day is written, so periods on different dates would look alike. Every
    // period is followed by a space, the last one too.
    std::string text;
    for (const auto& c : counters) {
      text += boost::posix_time::to_simple_string(c->effectiveTime.beginTime().time_of_day()) + "-" +
              boost::posix_time::to_simple_string(c->effectiveTime.endTime().time_of_day()) + " ";
    }
    return text;
  }

  aps::ApsContext context;
  boost::shared_ptr<CountedOperation> onShifts;
  boost::shared_ptr<CountedOperation> elsewhere;
  CounterManager manager;
};

// The entries are deliberately out of order, and the last has no period, so three of the four
// survive. The upper-case class name must still be found, and the comment line inside the text
// must be accepted by the parser.
const char* const kCounters = R"([
  // quantity caps by period, the first two ending together
  {"specCounterForQuantity": {"maxQuantity": 5,
      "effectiveTime": [{"timeBegin": "2021-03-04 09:00:00", "timeEnd": "2021-03-04 18:00:00"}]}},
  {"SHIFTCOUNTER": {"resource": "R1", "maxCount": 1}},
  {"specCounterForQuantity": {"maxQuantity": 7,
      "effectiveTime": [{"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 18:00:00"}]}},
  {"specCounterForQuantity": {"maxQuantity": 9}}
])";

TEST_F(CounterManagerTest, LoadsTheFileOrderedByEndAndHandsEachOperationItsCounters) {
  writeFile("counters.json", kCounters);
  testsupport::LogCapture log;
  manager.loadQuantityCounter("counters.json", &context);

  // The shift ends at 16:00 and moves to the front. The two caps ending at 18:00 keep their order
  // from the file.
  EXPECT_EQ("08:00:00-16:00:00 09:00:00-18:00:00 10:00:00-18:00:00 ", periods(manager.getCounters()));
  EXPECT_TRUE(boost::dynamic_pointer_cast<kernel::ShiftCounter>(manager.getCounters()[0]));
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "load file:counters.json with 3 counters"));
  EXPECT_EQ(manager.getCounters(), onShifts->counters);
  // Without R1 among its candidates this operation doesn't get the shift counter, while the
  // quantity counters go to both.
  EXPECT_EQ("09:00:00-18:00:00 10:00:00-18:00:00 ", periods(elsewhere->counters));
}

TEST_F(CounterManagerTest, AFileThatCannotBeLoadedLeavesTheCountersInForce) {
  writeFile("counters.json", kCounters);
  manager.loadQuantityCounter("counters.json", &context);
  // A good load comes first, so there are counters in force that a failed load could damage.
  const Counters before = manager.getCounters();
  // Writing a file below it is what makes "dir" exist as a directory.
  writeFile("dir/placeholder", "");

  struct Case {
    const char* name;
    const char* text;  // null: the path is a directory
    const char* what;
  };
  // The cases fail at different stages: opening, parsing, checking the shape, finding the class,
  // resolving the resource and binding the keys. All of them must end in the same exception type
  // and change nothing.
  const std::vector<Case> cases = {
      {"not JSON", "[{", "counters.json "},
      {"not an array", R"({"shiftCounter": {}})", "should be a object array"},
      {"an element that is no object", "[1]", "should be a object"},
      {"an unknown class", R"([{"dayCounter": {}}])", "dayCounter"},
      {"an unknown resource", R"([{"shiftCounter": {"resource": "R9", "maxCount": 1}}])", "R9 foregin key missing"},
      {"an unknown key", R"([{"specCounterForQuantity": {"cap": 1}}])", "unknown json key:[cap]"},
      {"a directory", nullptr, "Can not open file [dir]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.text ? "counters.json" : "dir";
    if (c.text) writeFile(path, c.text);
    // The good load has already handed out counters, so the count has to start again for each
    // case.
    onShifts->handedOut = 0;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { manager.loadQuantityCounter(path, &context); });
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(c.what)) << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(path)) << thrown.what;
    // First and last occurrence being equal means that the path is named exactly once, not added
    // again by an outer handler.
    EXPECT_EQ(thrown.what.find(path), thrown.what.rfind(path)) << thrown.what;
    EXPECT_EQ(before, manager.getCounters());
    EXPECT_EQ(0, onShifts->handedOut);
  }

  // A missing file is no error: the counters in force stay.
  testsupport::LogCapture log;
  // A missing path is treated differently from a directory: no exception and not even a log
  // record.
  manager.loadQuantityCounter("missing.json", &context);
  EXPECT_EQ(before, manager.getCounters());
  EXPECT_TRUE(log.records().empty());
}

TEST_F(CounterManagerTest, AnEmptyFileTakesEveryCounterAway) {
  writeFile("counters.json", kCounters);
  manager.loadQuantityCounter("counters.json", &context);
  // An empty array is a valid file, so it replaces the counters instead of leaving them. The
  // operations have to be updated as well, or they would go on using the old ones.
  writeFile("counters.json", "[]");
  testsupport::LogCapture log;
  manager.loadQuantityCounter("counters.json", &context);
  EXPECT_TRUE(manager.getCounters().empty());
  EXPECT_TRUE(onShifts->counters.empty());
  EXPECT_TRUE(elsewhere->counters.empty());
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "load file:counters.json with 0 counters"));
}

TEST_F(CounterManagerTest, ResettingAnswersTheCountersHeldBefore) {
  const auto first = period(at(8), at(12));
  const auto sameEnd = period(at(6), at(12));
  const auto earlier = period(at(7), at(9));
  const auto none = boost::make_shared<kernel::SpecCounterForQuantity>();
  EXPECT_TRUE(manager.resetCounters({first, none, sameEnd, earlier}, &context).empty());
  // The counter without a period is dropped. The one ending at 09:00 comes first, and the two
  // ending at 12:00 keep the order they were passed in, although the second begins earlier.
  EXPECT_EQ((Counters{earlier, first, sameEnd}), manager.getCounters());
  EXPECT_EQ(manager.getCounters(), elsewhere->counters);

  // Adding a single counter appends it as it is: no period is required, nothing is sorted, and the
  // operations still hold their three counters.
  manager.addCounter(none);
  EXPECT_EQ(none, manager.getCounters().back());
  EXPECT_EQ(3u, elsewhere->counters.size());

  // The answer includes the counter added afterwards, so a caller can get back the complete
  // previous list.
  EXPECT_EQ((Counters{earlier, first, sameEnd, none}), manager.resetCounters({}, &context));
  EXPECT_TRUE(manager.getCounters().empty());
  EXPECT_TRUE(onShifts->counters.empty());
  EXPECT_TRUE(elsewhere->counters.empty());
}

TEST_F(CounterManagerTest, FiltersTheCountersInForceAtABegin) {
  const auto a = period(at(6), at(12));
  const auto b = period(at(8), at(10));
  const auto c = period(at(9), at(14));
  // The list passed in is ordered by begin, unlike the manager's own order by end.
  const Counters byBegin = {a, b, c};
  // All three counters begin within 05:00 to 20:00, yet the answer is empty: what counts is being
  // in force at the begin of the range. No match gives an empty answer, not an empty list, so test
  // it before dereferencing.
  EXPECT_FALSE(manager.filterCounter(byBegin, at(5), at(20)));
  ASSERT_TRUE(manager.filterCounter(byBegin, at(8), at(9)));
  // The counter beginning at 08:00 sharp is included, while the one beginning at 09:00, the end of
  // the range, isn't.
  EXPECT_EQ((Counters{a, b}), *manager.filterCounter(byBegin, at(8), at(9)));
  EXPECT_EQ(byBegin, *manager.filterCounter(byBegin, at(9), at(9)));
}

TEST(CountersRegister, HoldsTheKernelsCounterKinds) {
  // Nothing is registered by the test itself, so the entries must already be there. The keys are
  // in lower case, which fits class names in files being accepted in any case.
  const objweave::ClassRegister* counters = aps::RegistersManager::getRegister(aps::RegistersKey::COUNTERS);
  ASSERT_TRUE(counters);
  EXPECT_TRUE(counters->getTable().count("shiftcounter"));
  EXPECT_TRUE(counters->getTable().count("speccounterforquantity"));
  // Repeated calls must answer the same object, otherwise users of the shared manager would see
  // different counters.
  EXPECT_TRUE(&CounterManager::instance() == &CounterManager::instance());
}

}  // namespace
