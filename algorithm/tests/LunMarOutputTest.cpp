// The customer's comma-separated plan: its exact header and rows, the
// original codes of ids, merged operations with their orders, group and
// combination pieces, quoting, and the ways the module stops.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include "HandPlan.h"
#include "algorithm/module/LunMarOutput.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Order.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using boost::posix_time::minutes;
using testsupport::at;
using testsupport::parseJson;
using testsupport::thrownBy;

// Twenty-one columns and the closing line feed, so expected rows can be appended directly. The
// name 工序名称 occurs twice: column 7 takes the second part of a two-part id, column 16 the spec of
// that name.
const std::string kLunMarHeader =
    "工序id,任务单,箱号,层标,工序序号,优化包名称,工序名称,工序代码,资源代码,开始时间,结束时间,优先级,物品代码,"
    "厚度,膜系,工序名称,设备,计划设备车间,工程名称,产品代号,客户名称\n";

// A static record whose code and specs the test sets.
class Record : public aps::OperationImpl {
 public:
  explicit Record(const std::string& id) : OperationImpl(id) {}
  const std::string& getCode() const override { return code; }
  const std::vector<aps::Spec*>& getSpecs() const override { return specs; }

  std::string code;
  // Borrowed pointers; the fixture's specs_ list owns the specs and has to outlive the record's
  // use.
  std::vector<aps::Spec*> specs;
};

// A piece standing for pieces of several operations placed as one.
class GroupPiece : public aps::OperationWrapper {
 public:
  // Marked as a sub-operation so that it can stand in an operation's list of pieces. It gets no
  // placement of its own in these tests; its members carry theirs.
  explicit GroupPiece(const std::string& id) : OperationWrapper(id) { type_ = SUB_OPERATION; }
  std::vector<boost::shared_ptr<aps::Operation>> getGroupMembers() const override { return members; }
  std::vector<boost::shared_ptr<aps::Operation>> members;
};

// An operation whose split makes the new piece count at once, as a
// committed split does: a writer that split a combination member to report
// it would leave that piece in the plan.
class CommittingMember : public fakes::HandSplitOperation {
 public:
  using HandSplitOperation::HandSplitOperation;
  // Returns null when nothing is left; the negated comparison also catches a quantity that is not
  // a number. Otherwise the piece takes at most what is left, so asking for 5 with 3 left makes a
  // piece of 3. The suffix is the count of pieces so far: the first split of PK1#A would be
  // PK1#A_0.
  boost::shared_ptr<aps::Operation> split(double quantity) override {
    const double left = getLeftQuantity();
    if (!(left > 0.0)) return {};
    return addChild(id_ + "_" + std::to_string(splitted_operations_.size()), std::min(quantity, left));
  }
};

// Fields of one row, quotes honoured; "!" marks a row that is not closed.
std::vector<std::string> fieldsOf(const std::string& row) {
  // Starts with one field, so a row with 20 separating commas yields 21 fields and an empty row
  // yields one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    // The doubled quote has to be tested before the single one. Otherwise both characters would
    // just flip the state and the quote would be lost from the value.
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // The extra field makes the column count wrong, so an unclosed quote shows up in a size check.
  if (quoted) fields.push_back("!");
  return fields;
}

// The rows of a text, split at line feeds outside quotes.
std::vector<std::string> rowsOf(const std::string& text) {
  // Quotes stay in the rows because fieldsOf still needs them. A doubled quote flips the state
  // twice and so changes nothing.
  std::vector<std::string> rows(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '\n' && !quoted) {
      rows.emplace_back();
    } else {
      rows.back() += c;
    }
  }
  // A text ending in a line feed leaves an empty last entry, which is not a row.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Holds one work order, one unit and one machine whose values fill the shared columns. A test adds
// operations with original, places their pieces, then compares the text from written. The
// machine's spec "other" matches no column and must not show up.
class LunMarText : public testsupport::TempDirTest {
 protected:
  LunMarText() {
    plan.machine()->resourceCode = "CM1";
    plan.machine()->specs = {spec("设备", "coater"), spec("other", "x")};
    auto product = boost::make_shared<aps::Product>();
    product->productCode = "P-9";
    workOrder->product = product;
  }

  // Takes the module's options as JSON text and creates it through the registry under its
  // configured name, so binding errors surface here and not in process.
  static boost::shared_ptr<libkestrel::Module> makeWriter(const std::string& settings) {
    return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
        aps::RegistersKey::MODULE, "{\"lunMarOutput\":" + settings + "}");
  }

  // Runs the module by name and returns the text it wrote to out/plan.csv.
  std::string written() {
    // The dumper is installed here and not in the constructor, which lets a test run the module
    // without one.
    plan.context.dataDumper = boost::make_shared<aps::DataDumper>("out");
    makeWriter(R"({"resultFile": "plan.csv"})")->process(&plan.context);
    return readFile("out/plan.csv");
  }

  // The list keeps earlier addresses valid while specs are added; a vector could move them and
  // leave records with dangling pointers.
  aps::Spec* spec(const std::string& name, const Json::Value& value) {
    specs_.emplace_back();
    specs_.back().name = name;
    specs_.back().value = value;
    return &specs_.back();
  }

  // A top-level operation of the unit with priority 3, its code and specs.
  template <class Op = fakes::HandSplitOperation>
  boost::shared_ptr<Op> original(const std::string& id, double quantity, std::vector<aps::Spec*> specs = {},
                                 const std::string& code = "") {
    // Links the operation to the unit and the context but not to the backlog. An empty code
    // argument means the default "code-" plus the id, so an empty code cannot be requested this
    // way.
    auto op = boost::make_shared<Op>(id);
    op->setQuantity(quantity);
    auto record = boost::make_shared<Record>(id);
    record->setPriority(3);
    record->code = code.empty() ? "code-" + id : code;
    record->specs = std::move(specs);
    op->setRecord(record);
    op->setPlanUnit(unit);
    unit->operations.push_back(op);
    plan.context.operations.push_back(op);
    return op;
  }

  void place(aps::Operation& piece, boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    piece.setSchedule(plan.placement(&piece, begin, end));
  }

  // Specs live as long as the plan that points at them.
  std::list<aps::SpecT<std::string>> specs_;
  // Declared before workOrder and unit, whose initialisers call into it; changing the order would
  // use the plan before it is constructed.
  HandPlan plan;
  boost::shared_ptr<aps::WorkOrder> workOrder = plan.order("W1");
  boost::shared_ptr<aps::PlanUnit> unit = plan.unit(workOrder, "U1");
};

// Rows follow the order of the context's operations and, within one, of its pieces. The times
// cover the switches too: 30 minutes of setup before 10:00 and 15 of cleanup after 11:00 give
// 09:30 to 11:15. Of two specs with the same name the first is used, hence thickness 6 and not 7.
TEST_F(LunMarText, EveryPlacedPieceGetsARowWithItsColumns) {
  const auto whole =
      original("T1#B2#L3#5", 10, {spec("工序名称", "cut"), spec("厚度", "6"), spec("厚度", "7")}, "OP-A");
  whole->addChild("T_unplaced", 2);
  original("PKG#OPNAME", 1);  // never split: no piece, no row
  // A plan without placements still produces a file with the header. The second call below expects
  // a single header, so a new run replaces the earlier text.
  EXPECT_EQ(kLunMarHeader, written()) << "nothing placed";

  place(*whole->addChild("T_0", 4), at(8), at(9));
  // A placement that holds no time is none.
  whole->addChild("T_empty", 1)->setSchedule(aps::TBQ_SharedNew<aps::OperationSchedule>(nullptr));
  const auto withSwitches = whole->addChild("T_1", 3);
  withSwitches->setSchedule(plan.placement(withSwitches.get(), at(10), at(11), true, minutes(30), minutes(15)));
  const auto other = original("PKG#OP2", 5);
  place(*other->addChild("P_0", 5), at(12), at(13));

  EXPECT_EQ(kLunMarHeader +
                "T1#B2#L3#5,T1,B2,L3,5,,,OP-A,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,3,P-9,6,,cut,coater,,,,\n"
                "T1#B2#L3#5,T1,B2,L3,5,,,OP-A,CM1,2021-03-04 09:30:00,2021-03-04 11:15:00,3,P-9,6,,cut,coater,,,,\n"
                "PKG#OP2,,,,,PKG,OP2,code-PKG#OP2,CM1,2021-03-04 12:00:00,2021-03-04 13:00:00,3,P-9,,,,coater,,,,\n",
            written());
}

// Four parts fill the first four code columns, two parts the last two, and the result has six
// fields in both cases. Empty parts count: "#" has two of them and is accepted, while the empty id
// has no separator and is refused. A part containing a comma comes back quoted.
TEST_F(LunMarText, OriginalCodesOfIdsOfFourOrTwoParts) {
  struct Case {
    const char* id;
    const char* codes;
  };
  const Case cases[] = {
      {"T1#B2#L3#5", "T1,B2,L3,5,,"}, {"PKG#OPNAME", ",,,,PKG,OPNAME"}, {"W1##L3#", "W1,,L3,,,"}, {"#", ",,,,,"},
      {"PK,1#OP", ",,,,\"PK,1\",OP"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.codes, algorithm::LunMarOutput::toOriginalCodes(c.id)) << c.id;

  for (const char* id : {"A#B#C", "plain", "", "A#B#C#D#E"}) {
    const testsupport::Thrown thrown = thrownBy([id] { algorithm::LunMarOutput::toOriginalCodes(id); });
    ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << id;
    EXPECT_EQ(std::string(" operation id split # error, ") + id, thrown.what);
  }
}

// The customer's system cannot take a row without its codes: the run stops
// and no partial file is left.
TEST_F(LunMarText, AnIdOfAnotherShapeStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* id;
    const char* mergedIds;  // JSON of "mergeOpIds", or null
    const char* bad;
  };
  // In the second case the operation's own id and its first merged id are well formed. Just the
  // second merged id, with three parts, is wrong, and the message must name that one.
  const Case cases[] = {{"A#B#C", nullptr, "A#B#C"}, {"PK#M", R"(["W1#B1#L1#1", "W1#B1#L1"])", "W1#B1#L1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Without this the malformed operation of the first case would stop the second one too, with
    // the wrong id in the message.
    plan.context.operations.clear();
    // A good row comes first, so a writer that put rows out as it went would leave a file behind
    // and fail the check below.
    place(*original("PK#FIRST", 1)->addChild("F_0", 1), at(8), at(9));
    std::vector<aps::Spec*> specs;
    if (c.mergedIds != nullptr) specs.push_back(spec("mergeOpIds", parseJson(c.mergedIds)));
    place(*original(c.id, 1, specs)->addChild("X_0", 1), at(9), at(10));

    const testsupport::Thrown thrown = thrownBy([this] { written(); });
    ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << thrown.type;
    EXPECT_EQ(std::string(" operation id split # error, ") + c.bad, thrown.what);
    EXPECT_FALSE(boost::filesystem::exists("out/plan.csv"));
  }
}

// The first part of a merged id selects the order: W1 finds two and takes the earlier, Z9 finds
// none and leaves the order columns empty with a warning. The operation code is empty in these
// rows, while resource, times and specs repeat from the merged operation.
TEST_F(LunMarText, AMergedOperationGetsARowPerOriginalIdWithThatIdsOrder) {
  for (const char* id : {"W1", "W1"}) {
    auto order = boost::make_shared<aps::Order>();
    order->id = id;
    plan.context.originalOrders.push_back(order);
  }
  plan.context.originalOrders[0]->spec = {spec("客户名称", "ACME"), spec("工程名称", "north")};
  plan.context.originalOrders[1]->spec = {spec("客户名称", "second order of the id")};
  const auto merged =
      original("PK1#OPM", 2,
               {spec("mergeOpIds", parseJson(R"(["W1#B1#L1#1", "W1#B2#L1#1", "Z9#B1#L1#1"])")), spec("厚度", "4")});
  place(*merged->addChild("M_0", 2), at(8), at(9));
  // Only a list names merged ids.
  place(*original("PK2#OPX", 1, {spec("mergeOpIds", "W1#B1#L1#1")})->addChild("X_0", 1), at(9), at(10));

  testsupport::LogCapture log;
  // Columns 9 to 17, which the three merged rows share, with the comma that leads on to column 18.
  const std::string placed = "CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,3,P-9,4,,,coater,";
  EXPECT_EQ(kLunMarHeader + "W1#B1#L1#1,W1,B1,L1,1,,,," + placed + ",north,,ACME\n" +  //
                "W1#B2#L1#1,W1,B2,L1,1,,,," + placed + ",north,,ACME\n" +        //
                "Z9#B1#L1#1,Z9,B1,L1,1,,,," + placed + ",,,\n" +
                "PK2#OPX,,,,,PK2,OPX,code-PK2#OPX,CM1,2021-03-04 09:00:00,2021-03-04 10:00:00,3,P-9,,,,coater,,,,\n",
            written());
  int warnings = 0;
  for (const testsupport::LogCapture::Record& record : log.records()) {
    if (record.level == log4cplus::WARN_LOG_LEVEL) ++warnings;
  }
  // Z9 accounts for the single warning. The duplicate W1 order and the merge spec that is a plain
  // string raise none.
  EXPECT_EQ(1, warnings) << log.text();
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "Z9#B1#L1#1")) << log.text();
}

// The group is reached through the operation interface only, so any kind of
// group is written the same way.
TEST_F(LunMarText, GroupMembersAreWrittenUnderTheirOwnOperation) {
  const auto left = original("PK1#L", 2);
  const auto right = original("PK1#R", 3);
  // Tentative pieces, since the operations are to list the group below and not these members
  // directly.
  const auto leftMember = left->tentativeChild("L_0", 2);
  const auto rightMember = right->tentativeChild("R_0", 3);
  place(*leftMember, at(8), at(9));
  place(*rightMember, at(9), at(10));
  auto group = boost::make_shared<GroupPiece>("G");
  group->members = {leftMember, rightMember};
  // Both operations list the same group, yet two rows are expected and not four: under each
  // operation only its own member may be written.
  left->setSplittedOperations({group}, false);
  right->setSplittedOperations({group}, false);

  EXPECT_EQ(kLunMarHeader +
                "PK1#L,,,,,PK1,L,code-PK1#L,CM1,2021-03-04 08:00:00,2021-03-04 09:00:00,3,P-9,,,,coater,,,,\n"
                "PK1#R,,,,,PK1,R,code-PK1#R,CM1,2021-03-04 09:00:00,2021-03-04 10:00:00,3,P-9,,,,coater,,,,\n",
            written());
}

// A run of two placed pieces makes A (nothing placed of its own) and B (one
// piece of its own): each piece of the run gives each member one row, B's
// own piece is written once, and the plan is left as it was.
TEST_F(LunMarText, ACombinationRunGivesEachMemberOneRowPerPlacedPiece) {
  // Both members would keep a piece if the writer split them, so the checks at the end can see it.
  const auto a = original<CommittingMember>("PK1#A", 10);
  const auto b = original<CommittingMember>("PK1#B", 5);
  place(*b->addChild("B_0", 2), at(13), at(14));
  const auto run = HandRun::make("RUN", 10, {"PK1#A", "PK1#B"});
  place(*run->addPiece("RUN_0", 5), at(8), at(9));
  place(*run->addPiece("RUN_1", 4), at(10), at(11));
  // Brings the pieces to the run's quantity, 5 + 4 + 1 = 10, but adds no rows because it has no
  // placement.
  run->addPiece("RUN_2", 1);  // not placed
  run->setOperations({a.get(), b.get()});
  plan.combination(run);

  plan.context.dataDumper = boost::make_shared<aps::DataDumper>("out");
  // The result dumper serves as a snapshot of the plan. It runs before and after the writer, and
  // equal texts show that the writer changed nothing the dump contains.
  const boost::shared_ptr<libkestrel::Module> result =
      aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
          aps::RegistersKey::MODULE, R"({"resultDumper": {"resultFile": "r.json"}})");
  result->process(&plan.context);
  const std::string before = readFile("out/r.json");

  auto row = [](const std::string& op, const std::string& times) {
    return "PK1#" + op + ",,,,,PK1," + op + ",code-PK1#" + op + ",CM1," + times + ",3,P-9,,,,coater,,,,\n";
  };
  const std::string first = "2021-03-04 08:00:00,2021-03-04 09:00:00";
  const std::string second = "2021-03-04 10:00:00,2021-03-04 11:00:00";
  // B's own piece comes first although it starts last, at 13:00. The run's pieces follow in their
  // order with a row for A and one for B, which makes 1 + 2 * 2 = 5 rows.
  EXPECT_EQ(kLunMarHeader + row("B", "2021-03-04 13:00:00,2021-03-04 14:00:00") + row("A", first) + row("B", first) +
                row("A", second) + row("B", second),
            written());

  // A piece made by split would appear here: A must still have none and B just B_0.
  EXPECT_TRUE(a->getSplittedOperations().empty());
  EXPECT_EQ(1u, b->getSplittedOperations().size());
  result->process(&plan.context);
  EXPECT_EQ(before, readFile("out/r.json"));
}

// A comma, a quote or a line feed inside a value puts it in quotes, and inner quotes are doubled.
// One value holds a line feed, so a plain split by lines would see three rows where the table has
// two.
TEST_F(LunMarText, ValuesThatWouldBreakTheTableAreQuoted) {
  const auto op = original(
      "PK\"1#OP", 1, {spec("厚度", "a,b"), spec("膜系", "say \"hi\""), spec("工序名称", "two\nlines\r")}, "code,1");
  plan.machine()->resourceCode = "C,M";
  place(*op->addChild("Q_0", 1), at(8), at(9));

  const std::string text = written();
  EXPECT_NE(std::string::npos, text.find(",\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\r\",")) << text;
  const std::vector<std::string> rows = rowsOf(text);
  ASSERT_EQ(2u, rows.size()) << text;
  // The header goes through the same count, so header and data row are known to agree on 21
  // columns.
  for (const std::string& row : rows) EXPECT_EQ(21u, fieldsOf(row).size()) << row;
  const std::vector<std::string> fields = fieldsOf(rows[1]);
  // Reading the fields back gives the original values: the quote in the id survives both in the id
  // column and in the part taken from it.
  EXPECT_EQ((std::vector<std::string>{"PK\"1#OP", "", "", "", "", "PK\"1", "OP", "code,1", "C,M"}),
            std::vector<std::string>(fields.begin(), fields.begin() + 9));
}

// A missing file name is an error while the module is created, reported with the key's path. A
// missing dumper appears later, in process, since it belongs to the context and not to the
// settings.
TEST_F(LunMarText, FailsAtConfigurationWithoutAFileAndAtRunWithoutADumper) {
  const testsupport::Thrown unnamed = thrownBy([] { makeWriter("{}"); });
  const objweave::ParseErrorException* binding = unnamed.as<objweave::ParseErrorException>();
  ASSERT_NE(nullptr, binding) << unnamed.type << ": " << unnamed.what;
  EXPECT_EQ("not found", binding->getReason());
  ASSERT_FALSE(binding->getKeyPath().empty());
  EXPECT_EQ("resultFile", binding->getKeyPath().back());

  // The test does not call written, so the context still has no dumper when this complete
  // configuration runs.
  const testsupport::Thrown noDumper =
      thrownBy([this] { makeWriter(R"({"resultFile": "plan.csv"})")->process(&plan.context); });
  ASSERT_NE(nullptr, noDumper.as<std::runtime_error>()) << noDumper.type;
  EXPECT_EQ("lunMarOutput: the context has no data dumper; \"confLoader\" installs it and must run before this module",
            noDumper.what);
}

}  // namespace
}  // namespace algorithm_test
