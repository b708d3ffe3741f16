// The glass-line, spec-value and marked-operation ordering rules, created by
// their registered names: what each answers both ways on small routings,
// missing specs, tags and stock included; their settings errors; routings
// that loop back; and one marked-operation rule shared by several threads.
#include <gtest/gtest.h>
#include <json/value.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RoutingFake.h"
#include "algorithm/strategy/operationCompare/GlassLineComparators.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/InventoryManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace {

// Checks ordering rules that are made from a name and JSON settings and asked through natureLess.
// Most cases are rows of one table: a row's setup links operations inside a Line, Stock fills the
// process-wide inventory for that row, and the loop asks one rule object about A and B in both
// directions. The two answers are expected separately because false both ways means no decision.
// The other tests read a concrete rule's balance, catch the parse errors of bad settings, and
// compare a rule shared by four threads with a second one asked from the main thread alone.
typedef aps::CompareStrategy<aps::OperationCompareParameter> Rule;

const char kCoating[] = "膜系";
const char kHollow[] = "中空配片";
const char kLaminated[] = "夹层配片";

// An operation of a glass line: its priority, specs, tags and routing
// neighbours are set by the test.
class LineOperation : public testfakes::RoutedOperation {
 public:
  using RoutedOperation::RoutedOperation;

  int priority = 0;
  int getPriority() const override { return priority; }

  // Adds to the specs already carried. Each call hands setSpecs the whole list again as raw
  // pointers, so owned_ has to keep every spec alive: two chained calls pass a list of one, then a
  // list of both.
  LineOperation& carry(const std::string& name, const Json::Value& value, const std::string& key = "") {
    auto spec = boost::make_shared<aps::Spec>();
    spec->name = name;
    spec->key = key;
    spec->value = value;
    owned_.push_back(spec);
    std::vector<aps::Spec*> specs;
    for (const auto& held : owned_) specs.push_back(held.get());
    setSpecs(specs);
    return *this;
  }
  LineOperation& withPriority(int value) {
    priority = value;
    return *this;
  }
  // Makes `next` this operation's last routing successor, and this its last predecessor.
  LineOperation& leadsTo(LineOperation& next) {
    // A list is made on the first link and appended to afterwards, so successors keep the order of
    // the calls; the rows about the first successor depend on that order.
    if (!nexts) nexts = testfakes::listOf({});
    nexts->push_back(&next);
    if (!next.prevs) next.prevs = testfakes::listOf({});
    next.prevs->push_back(this);
    // Returning this operation rather than next makes chained calls add siblings:
    // A.leadsTo(X).leadsTo(Y) gives A two successors, while a path from A over X to Y needs a
    // separate call on X.
    return *this;
  }

 private:
  std::vector<boost::shared_ptr<aps::Spec>> owned_;
};

// The operations of one case by id, made on first mention.
class Line {
 public:
  LineOperation& operator[](const std::string& id) {
    // The map holds pointers to heap objects, so references and the raw neighbour pointers stay
    // valid while more ids are added. An id that a setup never named, such as B in some rows,
    // comes out as a bare operation.
    boost::shared_ptr<LineOperation>& op = ops_[id];
    if (!op) op = boost::make_shared<LineOperation>(id);
    return *op;
  }

 private:
  std::map<std::string, boost::shared_ptr<LineOperation>> ops_;
};

// Stock of the two piece items put into the process-wide inventory for one
// case and taken out again; a zero quantity leaves the item absent.
class Stock {
 public:
  // The check for zero comes before producing, because a leftover quantity would shift the
  // balances that the rows expect. It is a non-fatal EXPECT since gtest's ASSERT macros cannot be
  // used in a constructor.
  Stock(double hollow, double laminated) : items_{{kHollow, hollow}, {kLaminated, laminated}} {
    for (const auto& item : items_) {
      EXPECT_EQ(0.0, kernel::InventoryManager::instance().getInventory(item.first)) << "left by another test";
      if (item.second > 0) kernel::InventoryManager::instance().produce(item.first, item.second);
    }
  }
  // Consumes what the constructor produced, under the same condition. Being a destructor, it also
  // runs when an ASSERT leaves the test body early, so the next case starts from zero again.
  ~Stock() {
    for (const auto& item : items_) {
      if (item.second > 0) kernel::InventoryManager::instance().consume(item.first, item.second);
    }
  }

 private:
  std::map<std::string, double> items_;
};

// The settings are spliced in as raw JSON text, so they must be a complete JSON value; the name
// becomes the single key around them. Bad settings throw from here.
boost::shared_ptr<Rule> ruleNamed(const std::string& name, const std::string& settings) {
  return aps::RegistersManager::createObj<boost::shared_ptr<Rule>>(aps::RegistersKey::OPERATION_COMPARE,
                                                                   "{\"" + name + "\": " + settings + "}");
}

bool natureLess(const Rule& rule, aps::Operation& first, aps::Operation& second) {
  aps::OperationCompareParameter parameter;
  parameter.first = &first;
  parameter.second = &second;
  return rule.natureLess(parameter);
}

// The second entry also asks for the key "A", so a "加急" spec carried with key "B" is no mark.
const char kMarked[] = R"({"specs": [{"name": "指定"}, {"name": "加急", "key": "A"}]})";

// One row of the table. The setup is a plain function pointer, so its lambda cannot capture
// anything and works only on the Line it is given.
struct GlassCase {
  const char* rule;
  const char* settings;
  const char* what;
  void (*setup)(Line& line);
  bool aBeforeB;       // natureLess(A, B)
  bool bBeforeA;       // natureLess(B, A)
  double hollowStock;  // of "中空配片"; 0: the inventory holds no such item
  double laminatedStock;
};

const GlassCase kGlassCases[] = {
    {"useDumoPriority", "{}", "the first coating successor (3) before an own coating (5)",
     [](Line& line) {
       // X has no coating and is passed over, Y's 3 is taken, and Z's 9 comes too late. B's
       // successor W has no coating either, so B falls back on its own 5, and 3 comes before 5.
       line["A"].leadsTo(line["X"]).leadsTo(line["Y"].carry(kCoating, "F1").withPriority(3));
       line["A"].leadsTo(line["Z"].carry(kCoating, "F2").withPriority(9));
       line["B"].carry(kCoating, "F3").withPriority(5).leadsTo(line["W"]);
     },
     true, false, 0, 0},
    {"useDumoPriority", "{}", "a coating successor outranks the operation's own coating",
     [](Line& line) {
       // A's own 9 would put it behind B's 5; the successor's 1 puts it ahead.
       line["A"].carry(kCoating, "F1").withPriority(9).leadsTo(line["Y"].carry(kCoating, "F2").withPriority(1));
       line["B"].carry(kCoating, "F3").withPriority(5);
     },
     true, false, 0, 0},
    {"useDumoPriority", "{}", "no coating on itself or its successors: no decision",
     [](Line& line) {
       // Both priorities of 1 are smaller than 5 but sit on operations without a coating, so they
       // give A no value to compare.
       line["A"].withPriority(1).leadsTo(line["X"].withPriority(1));
       line["B"].carry(kCoating, "F3").withPriority(5);
     },
     false, false, 0, 0},

    {"dumoInventoryBalance", "{}", "a successor with both piece tags counts as insulating (2.5 > 0.5)",
     [](Line& line) {
       // The laminated tag is added first and the hollow one still wins: 2500 / 1000 = 2.5 against
       // T's 500 / 1000 = 0.5. The smaller balance goes first, so B leads.
       line["S"].addTag(kLaminated);
       line["S"].addTag(kHollow);
       line["A"].leadsTo(line["S"]);
       line["B"].leadsTo(line["T"]);
       line["T"].addTag(kLaminated);
     },
     false, true, 2500, 500},
    {"dumoInventoryBalance", "{}", "the first tagged successor decides",
     [](Line& line) {
       // X, S and T are all direct successors of A. X has no tag, S settles A at 0.5 before T is
       // looked at, and B gets 2.5 from U.
       line["A"].leadsTo(line["X"]).leadsTo(line["S"]).leadsTo(line["T"]);
       line["S"].addTag(kLaminated);
       line["T"].addTag(kHollow);
       line["B"].leadsTo(line["U"]);
       line["U"].addTag(kHollow);
     },
     true, false, 2500, 500},
    {"dumoInventoryBalance", "{}", "an item out of stock counts as no such successor",
     [](Line& line) {
       // B has no successor at all and A's item has no stock, so both balances are 0 and neither
       // goes first.
       line["A"].leadsTo(line["S"]);
       line["S"].addTag(kHollow);
     },
     false, false, 0, 500},
    {"dumoInventoryBalance", "{}", "an item out of stock ranks before stock",
     [](Line& line) {
       line["A"].leadsTo(line["S"]);
       line["S"].addTag(kHollow);
       line["B"].leadsTo(line["T"]);
       line["T"].addTag(kLaminated);
     },
     true, false, 0, 500},

    {"valueForSpec", "{}", "no spec configured: true both ways", [](Line&) {}, true, true, 0, 0},
    {"valueForSpec", R"({"spec": null})", "a null spec: true both ways", [](Line&) {}, true, true, 0, 0},
    {"valueForSpec", R"({"spec": {"name": "厚度"}})", "only one has the spec: no decision",
     [](Line& line) { line["A"].carry("厚度", 10); }, false, false, 0, 0},
    {"valueForSpec", R"({"spec": {"name": "厚度"}})", "integers: 9 before 10",
     [](Line& line) {
       line["A"].carry("厚度", 10);
       line["B"].carry("厚度", 9);
     },
     false, true, 0, 0},
    {"valueForSpec", R"({"spec": {"name": "厚度"}})", "texts byte-wise: \"10\" before \"9\"",
     [](Line& line) {
       line["A"].carry("厚度", "10");
       line["B"].carry("厚度", "9");
     },
     true, false, 0, 0},
    {"valueForSpec", R"({"spec": {"name": "厚度"}})", "an integer before any real: 10 before 9.5",
     [](Line& line) {
       // The int and the double become JSON values of different types, and the type is ranked
       // before the number; that is why 10 goes ahead of the smaller 9.5.
       line["A"].carry("厚度", 10);
       line["B"].carry("厚度", 9.5);
     },
     true, false, 0, 0},
    {"valueForSpec", R"({"spec": {"name": "厚度", "key": "外"}})", "the key part picks the spec",
     [](Line& line) {
       // With the key "外" the comparison is 1 against 2. Taking A's first spec, 5, would turn the
       // answer round.
       line["A"].carry("厚度", 5, "内").carry("厚度", 1, "外");
       line["B"].carry("厚度", 2, "外");
     },
     true, false, 0, 0},

    {"woSpecifyOperationPriority", kMarked, "a marked operation before one without priority",
     [](Line& line) { line["A"].carry("指定", true).withPriority(7); }, true, false, 0, 0},
    {"woSpecifyOperationPriority", kMarked, "two marked: the smaller priority, any listed spec",
     [](Line& line) {
       line["A"].carry("指定", true).withPriority(5);
       line["B"].carry("加急", true, "A").withPriority(3);
       line["C"].carry("加急", true, "B").withPriority(1);
       line["B"].leadsTo(line["C"]);
     },
     false, true, 0, 0},
    {"woSpecifyOperationPriority", kMarked, "only the first successor's mark counts (2, not 0)",
     [](Line& line) {
       // The walk follows A's first successor X on to M and finds 2, which loses to B's 1. Y is
       // A's second successor; counting its 0 would put A first.
       line["A"].leadsTo(line["X"]).leadsTo(line["Y"].carry("指定", true).withPriority(0));
       line["X"].leadsTo(line["M"].carry("指定", true).withPriority(2));
       line["B"].carry("指定", true).withPriority(1);
     },
     false, true, 0, 0},
    {"woSpecifyOperationPriority", kMarked, "neither has a priority: a marked predecessor of the first decides",
     [](Line& line) {
       // No mark lies on A, on B or after them. Walking back from A over Q reaches P, while
       // walking back from B ends at the unmarked R, so only the question that has A first is
       // answered with true.
       line["P"].carry("指定", true).withPriority(9).leadsTo(line["Q"]);
       line["Q"].leadsTo(line["A"]);
       line["R"].leadsTo(line["B"]);
     },
     true, false, 0, 0},
    {"woSpecifyOperationPriority", R"({"specs": []})", "no listed specs: no priorities, no decision",
     [](Line& line) {
       line["P"].carry("指定", true).withPriority(9).leadsTo(line["A"].carry("指定", true).withPriority(1));
       line["B"].carry("指定", true).withPriority(2);
     },
     false, false, 0, 0},
    {"woSpecifyOperationPriority", kMarked, "a two-operation routing loop ends",
     [](Line& line) {
       line["A"].leadsTo(line["B"]);
       line["B"].leadsTo(line["A"]);
     },
     false, false, 0, 0},
    {"woSpecifyOperationPriority", kMarked, "a loop among predecessors alone ends",
     [](Line& line) {
       // The predecessor lists are set directly because leadsTo would also fill the successor
       // lists, and then the forward walk would loop as well.
       line["A"].prevs = testfakes::listOf({&line["B"]});
       line["B"].prevs = testfakes::listOf({&line["A"]});
     },
     false, false, 0, 0},
};

TEST(GlassAndSpecOrderingRules, EachRuleAnswersBothWays) {
  for (const GlassCase& c : kGlassCases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    // Declared first in the loop body, so it is destroyed last and each row's stock is gone before
    // the next row checks for zero.
    const Stock stock(c.hollowStock, c.laminatedStock);
    Line line;
    c.setup(line);
    const boost::shared_ptr<Rule> rule = ruleNamed(c.rule, c.settings);
    ASSERT_TRUE(rule);
    // Both directions go to the same rule object, so anything it remembers from the first question
    // must not change the second.
    EXPECT_EQ(c.aBeforeB, natureLess(*rule, line["A"], line["B"]));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, line["B"], line["A"]));
  }
}

TEST(GlassAndSpecOrderingRules, InventoryBalanceIsStockInThousands) {
  const Stock stock(2500, 0);
  Line line;
  line["A"].leadsTo(line["S"]);
  line["S"].addTag(kHollow);
  line["B"].leadsTo(line["T"]);
  line["T"].addTag(kLaminated);
  const auto rule =
      boost::dynamic_pointer_cast<algorithm::OperationCompareByDumoInventory>(ruleNamed("dumoInventoryBalance", "{}"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(2.5, rule->getBalance(&line["A"]));
  // Zero comes about in two ways: T's laminated item has no stock, and C has no successors at all.
  EXPECT_EQ(0.0, rule->getBalance(&line["B"]));
  EXPECT_EQ(0.0, rule->getBalance(&line["C"]));
}

TEST(GlassAndSpecOrderingRules, SettingsErrorsNameTheKey) {
  struct Refused {
    const char* rule;
    const char* settings;
    const char* reason;
    const char* key;  // last element of the key path
  };
  const Refused cases[] = {
      {"woSpecifyOperationPriority", R"({"rule": "DESC"})", "unknown json key:[rule]", ""},
      {"valueForSpec", R"({"spec": {"key": "外"}})", "not found", "name"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.settings);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { ruleNamed(c.rule, c.settings); });
    const auto* error = thrown.as<objweave::ParseErrorException>();
    ASSERT_NE(nullptr, error) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(c.reason, error->getReason());
    // An empty key means that the row makes no claim about the key path.
    if (*c.key) {
      ASSERT_FALSE(error->getKeyPath().empty());
      EXPECT_EQ(c.key, error->getKeyPath().back());
    }
  }
}

// Solver threads may share one rule object: its remembered walks must come
// out as a lone thread would compute them (run under the sanitizers).
TEST(GlassAndSpecOrderingRules, MarkedPriorityIsSafeToShareBetweenThreads) {
  // One routing whose every operation leads to a mark, so each answer is
  // the same whatever order the walks are remembered in.
  Line line;
  const int length = 400;
  std::vector<aps::Operation*> ops;
  for (int i = 0; i < length; ++i) {
    LineOperation& op = line["op" + std::to_string(i)];
    // Marks fall on op49, op99 and so on up to op399, with priorities 351, 301 down to 1. Since
    // op399, the last of the path, is marked, every walk forward ends at a mark.
    if (i % 50 == 49) op.carry("指定", true).withPriority(length - i);
    if (i > 0) line["op" + std::to_string(i - 1)].leadsTo(op);
    ops.push_back(&op);
  }
  const auto lone = ruleNamed("woSpecifyOperationPriority", kMarked);
  const auto shared = ruleNamed("woSpecifyOperationPriority", kMarked);
  ASSERT_TRUE(lone && shared);

  // Worker and checker both derive the same 2000 pairs from the seed, so no list has to be shared
  // between threads.
  const auto pairs = [&](int seed) {
    testsupport::Random random(seed);
    std::vector<std::pair<aps::Operation*, aps::Operation*>> made;
    for (int i = 0; i < 2000; ++i) made.emplace_back(ops[random.below(length)], ops[random.below(length)]);
    return made;
  };
  // Declared after the rules, the operations and pairs, so it is destroyed before them. A future
  // from std::async waits in its destructor, so even an early ASSERT exit leaves no worker with
  // dangling references.
  std::vector<std::future<std::vector<bool>>> answers;
  for (int thread = 0; thread < 4; ++thread) {
    // The async policy forces real threads; a deferred call would run inside get() and share
    // nothing. The loop variable is captured by value because it changes while workers run.
    answers.push_back(std::async(std::launch::async, [&, thread] {
      std::vector<bool> got;
      for (const auto& pair : pairs(thread + 1)) got.push_back(natureLess(*shared, *pair.first, *pair.second));
      return got;
    }));
  }
  for (int thread = 0; thread < 4; ++thread) {
    const std::vector<bool> got = answers[thread].get();
    const auto asked = pairs(thread + 1);
    ASSERT_EQ(asked.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(natureLess(*lone, *asked[i].first, *asked[i].second), got[i])
          << asked[i].first->getId() << " vs " << asked[i].second->getId();
    }
  }
}

}  // namespace
