// The snapshot and locking modules, and the result writer's two text files.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include <boost/make_shared.hpp>

#include "HandPlan.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/Data4QEBPlastic.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Product.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using testsupport::at;

// Builds a module through the same registry a configuration uses: `json` is an object whose single
// key picks the module and whose value holds its settings. Bad settings therefore already throw
// here, before any process() call.
boost::shared_ptr<libkestrel::Module> makeModule(const std::string& json) {
  return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, json);
}

class SmallModules : public testsupport::TempDirTest {};

TEST_F(SmallModules, TimeBoundaryDumperNeedsAFileAndADumper) {
  aps::ApsContext context;
  // The result file has no default, so leaving it out is refused while the settings are read.
  EXPECT_THROW(makeModule(R"({"timeBoundaryDumper": {}})"), objweave::ParseErrorException);
  const auto dumper = makeModule(R"({"timeBoundaryDumper": {"resultFile": "bounds.json"}})");
  // A missing dumper, by contrast, shows only when the module runs, since it belongs to the
  // context and not to the settings. The message must name the module.
  EXPECT_NE(std::string::npos, testsupport::thrownBy([&] { dumper->process(&context); }).what.find("timeBoundaryDumper"));
  context.dataDumper = boost::make_shared<aps::DataDumper>("out");
  dumper->process(&context);
  // A context without operations gives null and not an empty list, which a reader of the file has
  // to accept.
  EXPECT_EQ("{\"operations\":null}", readFile("out/bounds.json"));
}

TEST_F(SmallModules, LockedSequencesLockTheUnionOfTheirIds) {
  // Both QEB sites read the same file the same way.
  for (const char* name : {"dataLoader4QEBPlastic", "dataLoaderForQEB"}) {
    SCOPED_TRACE(name);
    // A fresh plan for each module name, so that locks set in the first pass cannot make the
    // second one succeed.
    HandPlan plan;
    const auto unit = plan.unit(plan.order("W1"), "U1");
    auto a = plan.operation(unit, "A", 1), b = plan.operation(unit, "B", 1), c = plan.operation(unit, "C", 1),
         d = plan.operation(unit, "D", 1);
    const auto piece = d->addChild("D-1", 1);
    plan.context.inputFolder = tempDir();
    const auto loader = makeModule(std::string(R"({")") + name + R"(": {}})");
    // One letter per operation in the order A, B, C, D, D-1: "L" for locked, "-" for anything
    // else. "LLL-L" thus means that D alone is not locked.
    auto statuses = [&] {
      std::string s;
      const std::initializer_list<const aps::Operation*> all = {a.get(), b.get(), c.get(), d.get(), piece.get()};
      for (const aps::Operation* op : all) s += op->getStatus() == aps::Operation::StatusEnum::locked ? "L" : "-";
      return s;
    };
    // The second pass would otherwise find the file left by the first one, and the case without a
    // file would not be tested.
    std::remove("lockedSequenceOperations.json");
    loader->process(&plan.context);
    EXPECT_EQ("-----", statuses()) << "no file: nothing locked";

    const auto refused = [&] { return testsupport::thrownBy([&] { loader->process(&plan.context); }).what; };
    // Two shapes are refused: an object where the outer list belongs, and a plain text where one
    // of the inner lists belongs.
    writeFile("lockedSequenceOperations.json", R"({"a": ["A"]})");
    EXPECT_NE(std::string::npos, refused().find("should be a list"));
    writeFile("lockedSequenceOperations.json", R"([["A", "B"], "C"])");
    EXPECT_NE(std::string::npos, refused().find("should be a list"));
    // The last file starts with a correct list naming A and B, yet neither is locked. A file has
    // to be accepted as a whole before the first lock is set.
    EXPECT_EQ("-----", statuses()) << "a bad file locks nothing";

    // Covers the awkward entries in one go: A twice in one list, B in both lists, X matching no
    // operation, and D-1 naming a piece instead of a top-level operation. Repeats and unknown ids
    // are passed over without an error.
    writeFile("lockedSequenceOperations.json", R"([["A", "B", "A"], ["B", "C", "X", "D-1"]])");
    loader->process(&plan.context);
    EXPECT_EQ("LLL-L", statuses()) << "a listed piece is locked, its parent is not";

    // "lockedSequenceOperations" names the file read in place of the default.
    HandPlan other;
    // The default file is still in the folder and lists D-1 but not D, so a lock on this D can
    // only come from "held.json".
    const auto named = other.operation(other.unit(other.order("W2"), "U2"), "D", 1);
    other.context.inputFolder = tempDir();
    writeFile("held.json", R"([["D"]])");
    makeModule(std::string(R"({")") + name + R"(": {"lockedSequenceOperations": "held.json"}})")
        ->process(&other.context);
    EXPECT_EQ(aps::Operation::StatusEnum::locked, named->getStatus()) << "the file the key names is read";
  }
}

TEST_F(SmallModules, InfinityPreProcessMakesEveryResourceUnlimited) {
  aps::ApsContext context;
  const auto module = makeModule(R"({"preProcessForInfinityResource": {}})");
  // With no resources yet, the module must simply do nothing.
  module->process(&context);
  for (const char* id : {"R1", "R2"}) {
    context.resources.push_back(boost::make_shared<aps::Resource>(false));
    context.resources.back()->resourceId = id;
  }
  // The second run meets resources that are already unlimited and must leave them so; the setting
  // is not a toggle.
  for (int run = 0; run < 2; ++run) {
    module->process(&context);
    for (const auto& resource : context.resources) EXPECT_TRUE(resource->isInfinity()) << resource->resourceId;
  }
  // This module takes no settings, and an unknown key is an error instead of being ignored.
  EXPECT_THROW(makeModule(R"({"preProcessForInfinityResource": {"x": 1}})"), objweave::ParseErrorException);
}

// Holds a plan with one product and one line, writing into the folder "out". The tests add orders
// and placements, call one writer, and compare the file's rows with the header cut off.
class ResultTextFiles : public testsupport::TempDirTest {
 protected:
  ResultTextFiles() {
    product->productId = "P1";
    // The comma is deliberate: the field must come out quoted as "PC,1", or it would split into
    // two columns.
    product->productCode = "PC,1";
    line->resourceId = "L1";
    line->resourceCode = "LINE1";
    plan.context.resources.push_back(line);
    plan.context.dataDumper = boost::make_shared<aps::DataDumper>("out");
  }
  boost::shared_ptr<aps::WorkOrder> order(const std::string& id, boost::posix_time::ptime due) {
    auto made = plan.order(id, due);
    made->product = product;
    made->saleOrderCode = "SO-" + id;
    // Differs from the 5 that the operations carry, so the order's quantity and the operation's
    // cannot be swapped in a row unnoticed.
    made->quantity = 7;
    return made;
  }
  // A top-level operation of its own order processed on the line.
  void placed(const boost::shared_ptr<aps::WorkOrder>& wo, const std::string& id, boost::posix_time::ptime begin,
              boost::posix_time::ptime end) {
    // Every operation gets a plan unit of its own, named after it: "A" lies in "AU".
    auto op = plan.operation(plan.unit(wo, id + "U"), id, 5);
    auto schedule = plan.placement(op.get(), begin, end, false);
    schedule->assign2Resource(line.get());
    op->setSchedule(schedule);
  }
  // Drops the header line. For a text without a line break, find() gives npos, npos + 1 wraps to
  // 0, and the whole text is returned.
  std::string lines(const std::string& file) {
    const std::string text = readFile("out/" + file);
    return text.substr(text.find('\n') + 1);
  }

  HandPlan plan;
  boost::shared_ptr<aps::Product> product = boost::make_shared<aps::Product>();
  boost::shared_ptr<aps::Resource> line = boost::make_shared<aps::Resource>(false);
  algorithm::ApsResultDumper writer;
};

// Halves of a day meet at 12:00, and times are minutes from the start of the half. A runs 08:30 to
// 21:00 and gives two rows: day 510 to 720, and night 0 to 540, as 21:00 is 540 minutes after
// noon. Each row repeats the full quantity 5 instead of a share. B ends exactly at 12:00 and gets
// no empty night row.
TEST_F(ResultTextFiles, ChangeInfoCutsPiecesIntoHalfDays) {
  placed(order("W1", at(23)), "A", at(8, 30), at(21));
  placed(order("W2", at(23)), "B", at(9), at(12));
  writer.dumpChangeInfo(&plan.context);
  EXPECT_EQ(
      "Factory_A,LINE1,SO-W1,,Regular,FALSE,,2021-03-04,day,510,720,Prod,\"PC,1\",5,0,0,0,0\n"
      "Factory_A,LINE1,SO-W1,,Regular,FALSE,,2021-03-04,night,0,540,Prod,\"PC,1\",5,0,0,0,0\n"
      "Factory_B,LINE1,SO-W2,,Regular,FALSE,,2021-03-04,day,540,720,Prod,\"PC,1\",5,0,0,0,0\n",
      lines("Change_info.csv"));
}

// All three orders are due at 12:00. Ending at 11:00 is on time, but ending exactly at 12:00
// already counts as delayed. An operation that was never placed makes its order a backorder, with
// 1990-01-01 standing in for the date.
TEST_F(ResultTextFiles, OrderStatusTellsOnTimeDelayedAndBackorder) {
  placed(order("W1", at(12)), "A", at(8), at(11));
  placed(order("W2", at(12)), "B", at(9), at(12));
  plan.operation(plan.unit(order("W3", at(12)), "CU"), "C", 5);
  writer.dumpOrderStatus(&plan.context);
  EXPECT_EQ(
      "Factory_A,SO-W1,Regular,FALSE,\"PC,1\",7,2021-03-04 12:00:00,On Time,5,2021-03-04,night\n"
      "Factory_B,SO-W2,Regular,FALSE,\"PC,1\",7,2021-03-04 12:00:00,Delayed,5,2021-03-04,night\n"
      "Factory_C,SO-W3,Regular,FALSE,\"PC,1\",7,2021-03-04 12:00:00,Backorder,5,1990-01-01,night\n",
      lines("Order_status.csv"));
}

TEST_F(ResultTextFiles, WritersFailWithoutDumperOrFile) {
  // A plain file occupies the dumper's folder name, so the folder cannot be created and the error
  // must mention it. The dumper is taken away only afterwards, for the second case.
  writeFile("out", "a file where the folder should be");
  EXPECT_NE(std::string::npos, testsupport::thrownBy([&] { writer.dumpOrderStatus(&plan.context); }).what.find("out"));
  plan.context.dataDumper.reset();
  EXPECT_NE(std::string::npos,
            testsupport::thrownBy([&] { writer.dumpChangeInfo(&plan.context); }).what.find("resultDumper"));
}

}  // namespace
}  // namespace algorithm_test
