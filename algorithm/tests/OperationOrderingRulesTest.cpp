// The operation-ordering rules that compare one stored value, created by
// their registered names: what each answers both ways, missing values
// included, and where the kernel's sort puts two operations under "ASC"
// and "DESC"; the rule without settings; and a rule answering true both
// ways, which the sort must survive without losing or repeating work.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <list>
#include <string>
#include <vector>

#include "RankedOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::RankedOperation;
using aps::RegistersKey;
using testsupport::at;
using testsupport::onDay;
using namespace testsupport::timenames;
typedef aps::CompareStrategy<aps::OperationCompareParameter> Rule;

// Looks the rule up in the operation-compare register by its registered name and decodes the
// settings into it. The decoder is strict by default; a lenient one lets the same {"rule": ...}
// text be handed to a rule that has no such key, as the case table does with priorityForOperation,
// which would otherwise throw.
boost::shared_ptr<Rule> ruleNamed(const std::string& name, const char* settings, bool lenient = false) {
  objweave::JsonDecodeBinder decoder;
  decoder.setLenient(lenient);
  const objweave::ClassRegister* rules = aps::RegistersManager::getRegister(RegistersKey::OPERATION_COMPARE);
  return boost::shared_ptr<Rule>(rules->createObj<Rule>(name, testsupport::parseJson(settings), &decoder));
}

// Asks the rule itself, with no sort and no tie-break in between, so false in both directions
// shows up here as "no decision". The parameter holds only the addresses of the two operations.
bool orderingLess(const Rule& rule, aps::Operation& first, aps::Operation& second) {
  aps::OperationCompareParameter parameter;
  parameter.first = &first;
  parameter.second = &second;
  return rule.natureLess(parameter);
}

// Both answers at once, as the kernel's sort asks them.
std::pair<bool, bool> orderingBothWays(const Rule& rule, aps::Operation& first, aps::Operation& second) {
  // The two parameters are mirror images: the first member of the result answers "first before
  // second", the second member "second before first". That is the same order in which the case
  // table lists aBeforeB and bBeforeA.
  aps::OperationCompareParameter forward;
  forward.first = &first;
  forward.second = &second;
  aps::OperationCompareParameter backward;
  backward.first = &second;
  backward.second = &first;
  return rule.natureLessBothWays(forward, backward);
}

// The id of the operation the kernel's selection sort puts first; the list
// starts with "B" so that an answer is never the input order.
std::string sortedFirst(const boost::shared_ptr<Rule>& rule, aps::Operation& a, aps::Operation& b) {
  aps::DefaultOperationSelectStrategy selection;
  // With this one rule in the chain, whatever it leaves undecided falls straight to the comparison
  // of ids.
  selection.strategies = {rule};
  std::list<aps::Operation*> operations = {&b, &a};
  const std::list<aps::PlanUnit*> planUnits;
  // The parameter is built on the local list and sort reorders that list in place, which is why
  // the result is read from operations afterwards.
  aps::OperationSortParameter parameter(operations, planUnits);
  selection.sort(parameter);
  return operations.front()->getId();
}

// A plain function pointer is enough because the lambdas in the table capture nothing; a setup
// that captured something would not convert to it.
typedef void (*Setup)(RankedOperation& a, RankedOperation& b);

// One row of the table: a rule, a way to fill two fresh operations, and the expected answers. Both
// flags false means the rule does not decide, exactly one true means it ranks the pair, and both
// true means it contradicts itself.
struct OrderingCase {
  const char* rule;
  const char* what;
  Setup setup;
  bool aBeforeB;  // orderingLess(A, B)
  bool bBeforeA;  // orderingLess(B, A)
  // First under "ASC" and under "DESC"; "" where the answers are true both
  // ways and the position is the sort's business. Ties fall back to the ids,
  // so "A".
  const char* ascFirst;
  const char* descFirst;
};

// Reading a row: in the second one A is due at 10 and B at 9, so "A before B" is false and "B
// before A" is true; B is therefore first under "ASC" and A under "DESC". When both flags are
// false the ids decide in either direction, so both position columns say "A".
const OrderingCase kOrderingCases[] = {
    {"dueDateForWorkOrder", "same due date: no decision",
     [](RankedOperation& a, RankedOperation& b) { a.giveWorkOrder().dueDate = b.giveWorkOrder().dueDate = at(9); },
     false, false, "A", "A"},
    {"dueDateForWorkOrder", "later due date goes first under DESC",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveWorkOrder().dueDate = at(10);
       b.giveWorkOrder().dueDate = at(9);
     },
     false, true, "B", "A"},
    {"earliestStartForWorkOrder", "earlier begin",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveWorkOrder().earliestBeginTime = at(8);
       b.giveWorkOrder().earliestBeginTime = at(9);
     },
     true, false, "A", "B"},
    {"priorityForWorkOrder", "without a work order: after one with, under ASC",
     [](RankedOperation&, RankedOperation& b) { b.giveWorkOrder().priority = 5; }, false, true, "B", "A"},
    {"priorityForWorkOrder", "neither has a work order: no decision", [](RankedOperation&, RankedOperation&) {}, false,
     false, "A", "A"},
    {"quantityForWorkOrder", "smaller quantity",
     [](RankedOperation& a, RankedOperation& b) {
       // 5 is less than 7, so A leads ascending and B leads descending.
       a.giveWorkOrder().quantity = 5;
       b.giveWorkOrder().quantity = 7;
     },
     true, false, "A", "B"},
    {"receiveDateForWorkOrder", "earlier receipt",
     [](RankedOperation& a, RankedOperation& b) {
       // A is received on the later day, so B leads even though A is the one filled in first.
       a.giveWorkOrder().receiveDate = onDay(2, 0);
       b.giveWorkOrder().receiveDate = onDay(1, 0);
     },
     false, true, "B", "A"},
    {"operationCountForWorkOrder", "fewer operations",
     [](RankedOperation& a, RankedOperation& b) {
       // 3 against 12 also tells a numeric comparison from a textual one: as text "12" would come
       // before "3", and the expected answers would be swapped.
       a.giveWorkOrder().operationCount = 3;
       b.giveWorkOrder().operationCount = 12;
     },
     true, false, "A", "B"},
    {"totalDurForWorkOrder", "a not-a-date-time total: no decision",
     [](RankedOperation& a, RankedOperation& b) {
       // A not-a-date-time duration is neither less nor greater than one hour, so both answers are
       // false and the ids decide. The operation's earliest start further down behaves
       // differently: there a missing time point ranks as very late.
       a.giveWorkOrder().totalProcessDur = time_duration(boost::posix_time::not_a_date_time);
       b.giveWorkOrder().totalProcessDur = hours(1);
     },
     false, false, "A", "A"},
    {"totalDurForWorkOrder", "shorter total",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveWorkOrder().totalProcessDur = hours(3);
       b.giveWorkOrder().totalProcessDur = hours(1);
     },
     false, true, "B", "A"},
    {"earlistStartForOperation", "not-a-date-time counts as very late",
     [](RankedOperation&, RankedOperation& b) { b.earliestStart = at(8); }, false, true, "B", "A"},
    {"latestEndForOperation", "earlier latest end",
     [](RankedOperation& a, RankedOperation& b) {
       a.latestEnd = at(8);
       b.latestEnd = at(9);
     },
     true, false, "A", "B"},
    {"processDurForOperation", "a not-a-date-time duration: no decision",
     [](RankedOperation& a, RankedOperation& b) {
       // Same treatment as the work order's total: a missing duration on one side is enough to
       // leave the pair undecided.
       a.maxProcessDur = time_duration(boost::posix_time::not_a_date_time);
       b.maxProcessDur = hours(1);
     },
     false, false, "A", "A"},
    {"processDurForOperation", "shorter processing",
     [](RankedOperation& a, RankedOperation& b) {
       a.maxProcessDur = hours(2);
       b.maxProcessDur = hours(1);
     },
     false, true, "B", "A"},
    {"lastStartTimeForOperation", "one without a previous placement: no decision",
     [](RankedOperation&, RankedOperation& b) { b.giveLastPlacement().processStart = at(9); }, false, false, "A", "A"},
    {"lastStartTimeForOperation", "earlier previous start",
     [](RankedOperation& a, RankedOperation& b) {
       // Both operations need a previous placement before this rule decides; the row above gives
       // one only to B and expects a tie.
       a.giveLastPlacement().processStart = at(10);
       b.giveLastPlacement().processStart = at(9);
     },
     false, true, "B", "A"},
    {"lastEndTimeForOperation", "one without a previous placement: no decision",
     [](RankedOperation& a, RankedOperation&) { a.giveLastPlacement().processEnd = at(9); }, false, false, "A", "A"},
    {"lastEndTimeForOperation", "earlier previous end",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveLastPlacement().processEnd = at(8);
       b.giveLastPlacement().processEnd = at(9);
     },
     true, false, "A", "B"},
    {"priorityForProduct", "work order without product goes first under ASC",
     [](RankedOperation& a, RankedOperation& b) {
       // Passing false gives A a work order without a product. Here the missing value goes first
       // under "ASC", the opposite of a missing work order, which goes last.
       a.giveWorkOrder(false);
       b.giveWorkOrder();
     },
     true, false, "A", "B"},
    {"priorityForProduct", "both without product: no decision",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveWorkOrder(false);
       b.giveWorkOrder(false);
     },
     false, false, "A", "A"},
    {"priorityForProduct", "smaller product priority",
     [](RankedOperation& a, RankedOperation& b) {
       // 5 against 3: the smaller number wins ascending, so B leads, and A leads descending.
       a.giveWorkOrder().product->priority = 5;
       b.giveWorkOrder().product->priority = 3;
     },
     false, true, "B", "A"},
    {"productCodeForWorkOrder", "a proper prefix is smaller",
     [](RankedOperation& a, RankedOperation& b) {
       // "ABC" equals the start of "ABCD" and then ends, which makes B the smaller one.
       a.giveWorkOrder().product->productCode = "ABCD";
       b.giveWorkOrder().product->productCode = "ABC";
     },
     false, true, "B", "A"},
    {"productCodeForWorkOrder", "byte-wise",
     [](RankedOperation& a, RankedOperation& b) {
       // "AB" is smaller than "B" because the first bytes already decide, 'A' before 'B'. A
       // comparison by length would put "B" first instead.
       a.giveWorkOrder().product->productCode = "B";
       b.giveWorkOrder().product->productCode = "AB";
     },
     false, true, "B", "A"},
    {"productCodeForWorkOrder", "a missing product: true both ways",
     [](RankedOperation& a, RankedOperation& b) {
       // With one product missing, the rule says yes to whichever operation is named first. No
       // position can be expected from that, so both position columns are empty and only the
       // direct answers are checked.
       a.giveWorkOrder(false);
       b.giveWorkOrder().product->productCode = "AB";
     },
     true, true, "", ""},
    {"deliveryDateForCustomerOrder", "without top customer order: after one with, under ASC",
     [](RankedOperation&, RankedOperation& b) { b.giveTopCustomerOrder().dueDate = at(9); }, false, true, "B", "A"},
    {"deliveryDateForCustomerOrder", "neither has one: no decision", [](RankedOperation&, RankedOperation&) {}, false,
     false, "A", "A"},
    {"priorityForCustomerOrder", "smaller customer-order priority",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveTopCustomerOrder().priority = 2;
       b.giveTopCustomerOrder().priority = 1;
     },
     false, true, "B", "A"},
    {"deliveryDateForTopWorkOrder", "without top work order: after one with, under ASC",
     [](RankedOperation&, RankedOperation& b) { b.giveTopWorkOrder().dueDate = at(9); }, false, true, "B", "A"},
    {"priorityForTopWorkOrder", "smaller top work-order priority",
     [](RankedOperation& a, RankedOperation& b) {
       a.giveTopWorkOrder().priority = 1;
       b.giveTopWorkOrder().priority = 4;
     },
     true, false, "A", "B"},
    // "rule" is not read at all: leniently created with "DESC" it still
    // orders ascending.
    {"priorityForOperation", "smaller priority, always ascending",
     [](RankedOperation& a, RankedOperation& b) {
       // B has the smaller priority and is expected first in both position columns, which is how
       // the row shows that "DESC" has no effect.
       a.priority = 3;
       b.priority = 1;
     },
     false, true, "B", "B"},
};

TEST(OperationOrderingRules, EachRuleAnswersBothWaysAndSortsByItsOrder) {
  for (const OrderingCase& c : kOrderingCases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    // Operations are made anew for each row, so values set by one setup cannot leak into the next.
    // Their ids, "A" and "B", serve both as the tie-break and as the expected results.
    auto a = RankedOperation::make("A");
    auto b = RankedOperation::make("B");
    c.setup(*a, *b);
    const boost::shared_ptr<Rule> ascending = ruleNamed(c.rule, R"({"rule": "ASC"})", true);
    const boost::shared_ptr<Rule> descending = ruleNamed(c.rule, R"({"rule": "DESC"})", true);
    ASSERT_TRUE(ascending && descending);
    EXPECT_EQ(c.aBeforeB, orderingLess(*ascending, *a, *b));
    EXPECT_EQ(c.bBeforeA, orderingLess(*ascending, *b, *a));
    // Rules can answer the two directions in one call; that combined answer must agree with the
    // two single answers checked just above.
    EXPECT_EQ(std::make_pair(c.aBeforeB, c.bBeforeA), orderingBothWays(*ascending, *a, *b));
    // Tests the first character, so an empty string skips the sort check for a rule that is true
    // both ways.
    if (*c.ascFirst) {
      EXPECT_EQ(c.ascFirst, sortedFirst(ascending, *a, *b));
    }
    if (*c.descFirst) {
      EXPECT_EQ(c.descFirst, sortedFirst(descending, *a, *b));
    }
  }
}

TEST(OperationOrderingRules, RulesOrderAscendingUnlessConfiguredAndRejectUnknownSettings) {
  struct Created {
    const char* json;
    // Also selects the branch in the loop: an empty string expects a rule, anything else expects
    // an exception with exactly this reason.
    const char* error;  // the reason of the parse error; "" when created
  };
  // The second row shows that a registered name is found whatever its letter case. The last two
  // show that an unknown key is refused per rule: "rule" is unknown to priorityForOperation, while
  // quantityForWorkOrder accepts it and stops only at "weight".
  const Created cases[] = {
      {R"({"dueDateForWorkOrder": {"rule": "DESC"}})", ""},
      {R"({"PRIORITYFORWORKORDER": {}})", ""},
      {R"({"priorityForOperation": {}})", ""},
      {R"({"priorityForOperation": {"rule": "DESC"}})", "unknown json key:[rule]"},
      {R"({"quantityForWorkOrder": {"rule": "ASC", "weight": 2}})", "unknown json key:[weight]"},
  };
  for (const Created& c : cases) {
    SCOPED_TRACE(c.json);
    // Declared outside the lambda so that the created rule is still there to check once the call
    // has returned.
    boost::shared_ptr<Rule> rule;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      rule = aps::RegistersManager::createObj<boost::shared_ptr<Rule>>(RegistersKey::OPERATION_COMPARE, c.json);
    });
    if (!*c.error) {
      ASSERT_FALSE(thrown.thrown) << thrown.what;
      ASSERT_TRUE(rule);
      continue;
    }
    // The cast gives null when nothing was thrown or when the exception has another type, so it is
    // asserted before the reason is read.
    const auto* error = thrown.as<objweave::ParseErrorException>();
    ASSERT_NE(nullptr, error) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(c.error, error->getReason());
  }
  // Reads the decoded order directly: DESC comes from the settings, ASC is what stays when they
  // are empty.
  EXPECT_EQ(aps::CompareOrderEnum::DESC, ruleNamed("dueDateForWorkOrder", R"({"rule": "DESC"})")->order);
  EXPECT_EQ(aps::CompareOrderEnum::ASC, ruleNamed("dueDateForWorkOrder", "{}")->order);
}

// A rule that decides for whichever operation the sort names first breaks
// every ordering law a sort may rely on; the kernel's list sort must still
// hand back each operation exactly once (run under AddressSanitizer).
TEST(OperationOrderingRules, TrueBothWaysLosesAndRepeatsNoOperation) {
  // A fixed seed gives the same twenty lists on each run, so a failing round can be repeated.
  testsupport::Random random(31);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The list handed to the sort holds raw pointers; this vector keeps the operations alive and
    // later serves as the record of what went in.
    std::vector<boost::shared_ptr<RankedOperation>> owned;
    std::list<aps::Operation*> operations;
    const int count = random.between(2, 60);
    for (int i = 0; i < count; ++i) {
      // Ids are drawn with replacement and may repeat, so the final check has to compare pointers
      // and not ids.
      auto op = RankedOperation::make("OP" + std::to_string(random.below(1000)));
      // Some work orders get no product. Those are the ones for which productCodeForWorkOrder
      // answers true both ways, so the contradiction is mixed in among well-ordered pairs.
      aps::WorkOrder& order = op->giveWorkOrder(!random.chance(30));
      // At most four different codes over up to sixty operations, so many pairs tie and pass on to
      // the next rule.
      if (order.product) order.product->productCode = std::string(1, static_cast<char>('A' + random.below(4)));
      owned.push_back(op);
      operations.push_back(op.get());
    }
    aps::DefaultOperationSelectStrategy selection;
    selection.strategies = {ruleNamed("productCodeForWorkOrder", "{}"), ruleNamed("priorityForOperation", "{}")};
    const std::list<aps::PlanUnit*> planUnits;
    aps::OperationSortParameter parameter(operations, planUnits);
    selection.sort(parameter);

    std::vector<aps::Operation*> expected;
    for (const auto& op : owned) expected.push_back(op.get());
    std::vector<aps::Operation*> sorted(operations.begin(), operations.end());
    // Both vectors are sorted by address, which removes the order and leaves the contents. If p2
    // were lost and p1 repeated, p1 p1 p3 would not equal p1 p2 p3. Where the operations ended up
    // is deliberately not checked.
    std::sort(expected.begin(), expected.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(expected, sorted);
  }
}

}  // namespace
