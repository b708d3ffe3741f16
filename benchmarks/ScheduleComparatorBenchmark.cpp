// Each schedule comparator as the assign helper calls it: two candidate
// placements of one operation on a resource that already holds 10^4
// schedules, with a product switch-over table of 1600 rows, so every
// changeover lookup finds both neighbours by bisection and asks the
// calculator for two pairs. Figures are per candidate (two per comparison).
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/reader.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForOrder.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"
#include "fakes/SwitchPlant.h"
#include "kernel/obj/Spec.h"
#include "switching/Neighbours.h"
#include "testsupport/Binding.h"
#include "testsupport/Random.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
typedef boost::shared_ptr<aps::OperationSchedule> Placement;

const int kPlaced = 10000;
const int kProducts = 40;
const int kCandidates = 256;

std::string productId(int n) { return "P" + std::to_string(n); }

// One machine whose plan holds kPlaced ten-minute schedules every quarter
// hour, each making one of kProducts products, and kCandidates candidates of
// five minutes in the gaps, none committed.
class ComparatorPlant {
 public:
  // The order of steps matters: the machine must exist before its switch table can be filled, and
  // the table is complete and sorted before the first placement is made.
  ComparatorPlant() {
    const ptime start(boost::gregorian::date(2021, 3, 4));
    // Room for two more quarter hours than the plan uses: the last schedule ends at minute 149995
    // and the last possible candidate at 150000, while the calendar runs to 150030.
    const ptime end = start + minutes(15 * (kPlaced + 2));
    plant.resource("M1", aps::Resource::Block(start, end, 1));
    plant.dynamic("M1", aps::Resource::Max);
    aps::SwitchDur& tables = *plant.resources.at("M1")->switchDur;
    for (int a = 0; a < kProducts; ++a) {
      for (int b = 0; b < kProducts; ++b) {
        // The last argument runs from 1 to 30 and depends on direction: a=3, b=5 gives 27, while
        // a=5, b=3 gives 9. Pairs with a equal to b get a row too.
        tables.addSwitchDur(switching::productRow("S", productId(a), "S", productId(b), 1, 1 + (a * 7 + b) % 30));
      }
    }
    // Lookup bisects these rows, so sorting comes after the last one is added.
    switching::sortExactRows(tables);
    // This sets process-wide state that outlives the constructor: benchmarks run later in the same
    // process find this calculator unless they set their own.
    aps::CalculatorMgr::instance().switchingTimeCalculator =
        boost::make_shared<algorithm::SwitchingTimeCalculatorForProductId>();

    // The fixed seed repeats the same products, due dates and gaps from run to run, which keeps
    // figures comparable.
    testsupport::Random random(5);
    for (int i = 0; i < kPlaced; ++i) {
      Placement s = plant.schedule(operation(random.below(kProducts)), "M1", boost::none, minutes(10), boost::none);
      plant.place(s, start + minutes(15 * i));
      kept_.push_back(s);
    }
    for (int i = 0; i < kCandidates; ++i) {
      fakes::SwitchingOperation& op = operation(random.below(kProducts));
      // Due dates fall within the first 100000 minutes of a plan of about 150000, so candidates in
      // its last third start after their due date.
      op.workOrder->dueDate = start + minutes(random.below(100000));
      specs_.emplace_back(new aps::SpecT<std::string>());
      // The work order receives a bare pointer, so specs_ keeps ownership. Growth of that vector
      // moves the unique_ptrs but not the specs they point to.
      specs_.back()->name = "colour";
      specs_.back()->value = random.below(2) ? "white" : "black";
      op.workOrder->spec.push_back(specs_.back().get());
      Placement s = plant.schedule(op, "M1", boost::none, minutes(5), boost::none);
      // Schedule k covers minutes 15k to 15k+10, so this start fills the gap behind it exactly:
      // k=2 gives 40 to 45, between 30-40 and 45-55. Two candidates may draw the same gap, since
      // neither is entered in the plan.
      const ptime begin = start + minutes(15 * random.below(kPlaced) + 10);
      s->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setTimeBlock(aps::Schedule::Block(begin, begin + minutes(5), 1));
      candidates.push_back(s);
    }
  }

  fakes::SwitchPlant plant;
  std::vector<Placement> candidates;

 private:
  // Makes a new operation per call, numbered from op0. The series "S" has to equal the one in the
  // table's rows for the product pairs to match exactly.
  fakes::SwitchingOperation& operation(int product) {
    ops_.emplace_back("op" + std::to_string(ops_.size()));
    ops_.back().makes(productId(product));
    ops_.back().workOrder->product->productSeries = boost::make_shared<std::string>("S");
    return ops_.back();
  }

  // A deque, because callers hold references to its elements while more are appended; a vector
  // would invalidate them when it grows.
  std::deque<fakes::SwitchingOperation> ops_;
  std::vector<Placement> kept_;
  std::vector<std::unique_ptr<aps::Spec>> specs_;
};

// Built on the first call and then shared by all six benchmarks, so the 10000 placements are not
// repeated. The call sits ahead of the timed loop, which keeps the building out of the figures.
const ComparatorPlant& plant() {
  static const ComparatorPlant built;
  return built;
}

template <class Comparator>
void compareAll(benchmark::State& state, const std::string& settings) {
  const ComparatorPlant& world = plant();
  Json::Value json;
  Json::Reader().parse(settings, json);
  Comparator comparator;
  testsupport::decodeInto(json, comparator);
  std::size_t i = 0;
  for (auto _ : state) {
    const aps::OperationSchedule* first = world.candidates[i % kCandidates].get();
    // Neighbouring candidates form a pair and the index wraps: i=255 compares candidate 255 with
    // candidate 0.
    const aps::OperationSchedule* second = world.candidates[(i + 1) % kCandidates].get();
    ++i;
    benchmark::DoNotOptimize(comparator.compare({first, second}));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}

// Name and value must stay in step with the constructor, which gives "colour" to each candidate
// and "white" to about half of them.
const char kRestSettings[] = R"({"longRestTime": "00:20:00", "specs": [{"name": "colour", "value": "white"}]})";

void BM_LongRest(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForLongRest>(state, kRestSettings);
}
void BM_LongTimeRest(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForLongTimeRest>(state, kRestSettings);
}
void BM_MinimalConversion(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForSwitchDurMinimize>(state, "{}");
}
void BM_MaximizeNeedMeet(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForDueDate>(state, "{}");
}
// Candidates all have five-minute process pieces on the same machine, so a pair does not differ in
// that length.
void BM_ProductionLineShortest(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForMinProcessDur>(state, "{}");
}
void BM_CleanDisinfectionMinimize(benchmark::State& state) {
  compareAll<algorithm::ScheduleComparatorForResourceTagMinimize>(state, "{}");
}

// With no iteration count fixed, the library may enter a function several times while it settles
// on one; each entry decodes a new comparator and starts again at candidate 0 on the same plant.
BENCHMARK(BM_LongRest);
BENCHMARK(BM_LongTimeRest);
BENCHMARK(BM_MinimalConversion);
BENCHMARK(BM_MaximizeNeedMeet);
BENCHMARK(BM_ProductionLineShortest);
BENCHMARK(BM_CleanDisinfectionMinimize);

}  // namespace
