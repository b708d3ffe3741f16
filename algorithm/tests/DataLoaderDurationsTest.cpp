// Switch-over tables and transport durations: how switch records are filed
// by group and resource, what each resource's table ends up holding, the
// strict decoding of the switch files, and the transport rows handed to the
// kernel's manager.
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "fakes/SwitchPlant.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"
#include "algorithm/module/AddSwitch.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/SwitchDurInfo.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;
typedef aps::SwitchDurInfo<aps::Switch4Tool> ToolRecord;

// A null group leaves resourceGroupId unset, which is the case of a row that gives no group.
boost::shared_ptr<ToolRecord> toolRecord(const char* group, const std::string& resource) {
  const auto record = boost::make_shared<ToolRecord>();
  if (group) record->resourceGroupId = boost::make_shared<std::string>(group);
  record->resourceId = resource;
  return record;
}

// Where each record went: "group/resource" of every table holding it.
std::set<std::string> filedIn(const algorithm::SwitchTables::Holders& holders, const ToolRecord* record) {
  // Compares addresses, so two records with equal content are not mixed up. As a set, the result
  // does not show whether a table holds a record twice.
  std::set<std::string> places;
  for (const auto& group : holders) {
    for (const auto& table : group.second) {
      for (const auto& held : table.second->toolSwitchDurs) {
        if (held.get() == record) places.insert(group.first + "/" + table.first);
      }
    }
  }
  return places;
}

TEST(AddSwitch, RecordsReachTheTablesTheirGroupAndResourceName) {
  struct Row {
    const char* group;  // null: no group
    std::string resource;
    std::set<std::string> places;
  };
  // Group and resource must both match. "*" as group means each group, and "*" as resource means
  // each table of the matching groups. So G1 with M3 reaches nothing, as M3 is only in G2. "!" is
  // an ordinary name: it reaches the table with that id, and as a group it matches none.
  const std::vector<Row> rows = {
      {nullptr, "M1", {}},
      {"*", "M1", {"G1/M1", "G2/M1"}},
      {"*", "*", {"G1/M1", "G1/M2", "G2/!", "G2/M1", "G2/M3"}},
      {"G1", "*", {"G1/M1", "G1/M2"}},
      {"G1", "M3", {}},
      {"G9", "*", {}},
      {"G2", "!", {"G2/!"}},
      {"!", "M1", {}},
  };
  // The tables are added before addSwitch runs, since records are filed into the tables that exist
  // by then.
  algorithm::SwitchTables tables;
  for (const char* id : {"M1", "M2"}) tables.addTable("G1", id);
  for (const char* id : {"M1", "M3", "!"}) tables.addTable("G2", id);
  std::vector<boost::shared_ptr<ToolRecord>> records;
  // One record per row in the same order, so index i below means the same case in both lists.
  for (const Row& row : rows) records.push_back(toolRecord(row.group, row.resource));
  algorithm::addSwitch(records, tables);
  const algorithm::SwitchTables::Holders holders = tables.holders();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].places, filedIn(holders, records[i].get()))
        << (rows[i].group ? rows[i].group : "<none>") << "/" << rows[i].resource;
  }
}

// Rows for every resource are filed once per distinct table, not once per
// resource: tables that the same rows reach share one holder, which keeps the
// rows in file order whichever way they address it.
TEST(AddSwitch, TablesReachedByTheSameRowsShareOneHolder) {
  // The argument turns up as noSwitchIfSameProduct on the holders, as checked on G2/D below.
  algorithm::SwitchTables tables(true);
  // A is in both groups, so there are five tables: three in G1 and two in G2.
  for (const char* id : {"A", "B", "C"}) tables.addTable("G1", id);
  for (const char* id : {"A", "D"}) tables.addTable("G2", id);
  // The first and the last record say the same but are two objects. Both must be filed, and the
  // last must stay behind the ones before it.
  const std::vector<boost::shared_ptr<ToolRecord>> records = {toolRecord("G1", "*"), toolRecord("*", "*"),
                                                              toolRecord("*", "A"), toolRecord("G2", "D"),
                                                              toolRecord("G1", "*")};
  algorithm::addSwitch(records, tables);
  const algorithm::SwitchTables::Holders holders = tables.holders();
  const auto held = [&](const char* group, const char* resource) {
    // Plain pointers are collected here, so that the lookups do not raise the use count checked at
    // the end.
    std::vector<const ToolRecord*> rows;
    for (const auto& row : holders.at(group).at(resource)->toolSwitchDurs) rows.push_back(row.get());
    return rows;
  };
  const auto row = [&](std::size_t i) { return static_cast<const ToolRecord*>(records[i].get()); };
  // G1/A is addressed in three ways: by row 0 and row 4 as G1 with "*", by row 1 as "*" with "*",
  // and by row 2 as "*" with A. The rows must still come out in file order and not grouped by the
  // way they matched.
  EXPECT_EQ((std::vector<const ToolRecord*>{row(0), row(1), row(2), row(4)}), held("G1", "A"));
  EXPECT_EQ((std::vector<const ToolRecord*>{row(0), row(1), row(4)}), held("G1", "B"));
  EXPECT_EQ((std::vector<const ToolRecord*>{row(1), row(2)}), held("G2", "A"));
  EXPECT_EQ((std::vector<const ToolRecord*>{row(1), row(3)}), held("G2", "D"));
  // B and C are reached by rows 0, 1 and 4 alike and so share one holder, while A also gets row 2
  // and needs its own.
  EXPECT_EQ(holders.at("G1").at("B"), holders.at("G1").at("C"));
  EXPECT_NE(holders.at("G1").at("A"), holders.at("G1").at("B"));
  EXPECT_NE(holders.at("G1").at("A"), holders.at("G2").at("A")) << "the same resource id in another group";
  EXPECT_TRUE(holders.at("G2").at("D")->noSwitchIfSameProduct);
  // Row 1 reaches all five tables, but B and C count once. Two references for the list and the
  // tables plus four for the holders make six; a holder per table would make seven.
  EXPECT_EQ(2 + 4, records[1].use_count()) << "the list, the tables and the four distinct holders share it";
}

class DataLoaderDurations : public DataLoaderTest {
 protected:
  // Sets only the id and the group, the two values by which switch rows find their resources.
  static boost::shared_ptr<aps::Resource> resource(const std::string& id, const std::string& group) {
    const auto made = boost::make_shared<aps::Resource>(false);
    made->resourceId = id;
    made->groupId = group;
    return made;
  }

  // R1 and R2 in group G1, R3 in group G2.
  static void addResources(aps::ApsContext& context) {
    // The tests address these by position: index 0 is R1, 1 is R2 and 2 is R3.
    context.resources = {resource("R1", "G1"), resource("R2", "G1"), resource("R3", "G2")};
  }

  static std::string side(const std::string& series, const std::string& product) {
    return R"({"series": ")" + series + R"(", "productId": ")" + product + R"("})";
  }

  // The target is a run of JSON members without braces. Anything passed as more must begin with
  // its own comma, as it is put straight behind the next side.
  static std::string productRecord(const std::string& target, const std::string& prev, const std::string& next,
                                   const std::string& more = "") {
    return "{" + target + R"(, "prev": )" + prev + R"(, "next": )" + next + more + "}";
  }
};

std::vector<std::string> keysOf(const std::vector<boost::shared_ptr<aps::SwitchDur::ProductRecord>>& records) {
  std::vector<std::string> keys;
  for (const auto& record : records) keys.push_back(record->key);
  return keys;
}

TEST_F(DataLoaderDurations, SwitchFilesFillEveryResourceItsOwnTable) {
  const std::string g1 = R"("resourceGroupId": "G1", "resourceId": "*")";
  // The four rows cover a key that sorts last, a key that sorts first, a "*" as product, and a row
  // without a group. The last one reaches no table, so its key AAAA is in none of the lists
  // checked below.
  writeInput("switchDurForProduct.json",
             "[" + productRecord(g1, side("C", "D"), side("A", "B"), R"(, "type": "tools", "priority": 3)") + "," +
                 productRecord(g1, side("A", "B"), side("C", "D"), R"(, "type": "TOOLS")") + "," +
                 productRecord(g1, side("A", "*"), side("C", "D")) + "," +
                 productRecord(R"("resourceId": "*")", side("A", "A"), side("A", "A")) + "]");
  // The tool row is for R3 alone, the spec row below for R1 and the union-spec row for R2, so each
  // resource ends up with different content.
  writeInput("switchDurForTool.json", R"([{"resourceGroupId": "G2", "resourceId": "R3",
      "prev": {"resourceId": "T1", "dur": "00:10:00"}, "next": {"resourceId": "T2"}}])");
  writeInput("switchDurForSpec.json", R"([{"resourceGroupId": "*", "resourceId": "R1",
      "prev": {"key": "k", "name": "n", "value": 1}, "next": {"key": "k", "name": "n", "value": 2}}])");
  writeInput("switchDurForUnionSpec.json", R"([{"resourceGroupId": "G1", "resourceId": "R2", "priority": 5,
      "specs": [], "switchInfos": [{"effective": "PRE", "dur": "00:05:00"}]}])");
  aps::ApsContext context;
  addResources(context);
  makeLoader()->loadSwitchDurInfo(&context);

  const aps::SwitchDur* r1 = context.resources[0]->switchDur.get();
  const aps::SwitchDur* r2 = context.resources[1]->switchDur.get();
  const aps::SwitchDur* r3 = context.resources[2]->switchDur.get();
  // Stops the test here if a table is missing, as the pointers are dereferenced below.
  ASSERT_TRUE(r1 && r2 && r3);
  // Both get the same product rows, but only R1 has the spec row and only R2 the union-spec row,
  // so they cannot share a holder.
  EXPECT_NE(r1, r2) << "R1 and R2 receive different rows";
  // The file has CDAB first. A key is the previous series and product followed by the next ones:
  // A, B, C, D give ABCD.
  EXPECT_EQ((std::vector<std::string>{"ABCD", "CDAB"}), keysOf(r1->productSwitchDurs)) << "sorted by record key";
  EXPECT_EQ(r1->productSwitchDurs, r2->productSwitchDurs) << "the same records";
  const aps::SwitchDur::ProductRecord& abcd = *r1->productSwitchDurs[0];
  // The ABCD row gives no priority and gets the largest 32-bit signed value, while the CDAB row
  // keeps its 3.
  EXPECT_EQ(2147483647, abcd.priority);
  EXPECT_EQ(aps::SwitchTypeEnum::TOOLS, abcd.type);
  EXPECT_EQ(3, r1->productSwitchDurs[1]->priority);
  // The words are case-sensitive: "tools" is not read as TOOLS, yet the row is loaded without an
  // error.
  EXPECT_EQ(aps::SwitchTypeEnum::CLEANING_DISINFECTION, r1->productSwitchDurs[1]->type) << "lower-case word";
  ASSERT_EQ(1u, r1->wildcardProductSwitchDurs.size());
  // The row with "*" as product is kept in a list of its own and does not appear among the sorted
  // records above.
  EXPECT_EQ("A*CD", r1->wildcardProductSwitchDurs.front()->key);
  // The index key joins key and name of both sides, k n k n. The values 1 and 2 are not part of
  // it.
  EXPECT_EQ(1u, r1->specSwitchDurIndex.count("knkn"));
  EXPECT_TRUE(r1->unionSpecSwitchDurs.empty());
  ASSERT_EQ(1u, r2->unionSpecSwitchDurs.size());
  EXPECT_EQ(5, r2->unionSpecSwitchDurs[0]->priority);
  EXPECT_TRUE(r2->specSwitchDurs.empty());
  EXPECT_TRUE(r3->productSwitchDurs.empty());
  ASSERT_EQ(1u, r3->toolSwitchDurs.size());
  // Also shows that 00:10:00 is read as hours, minutes and seconds.
  EXPECT_EQ(boost::posix_time::minutes(10), r3->toolSwitchDurs[0]->prev.dur);
}

// Union-spec records answer only through the add-tools calculator: the file
// wraps whatever calculator is installed, and only the file does.
TEST_F(DataLoaderDurations, TheUnionSpecFileWrapsTheInstalledCalculator) {
  aps::CalculatorMgr& calculators = aps::CalculatorMgr::instance();
  // The manager is a single shared instance, so its calculator is kept here and put back before
  // the test ends.
  const boost::shared_ptr<aps::ISwitchingTimeCalculator> saved = calculators.switchingTimeCalculator;
  const boost::shared_ptr<aps::ISwitchingTimeCalculator> installed = boost::make_shared<fakes::FixedSwitchCalculator>();
  calculators.switchingTimeCalculator = installed;
  aps::ApsContext context;
  addResources(context);
  makeLoader()->loadSwitchDurInfo(&context);
  EXPECT_EQ(installed, calculators.switchingTimeCalculator) << "no union-spec file";

  // An empty list is enough: the presence of the file decides about the wrapping, not its rows.
  writeInput("switchDurForUnionSpec.json", "[]");
  makeLoader()->loadSwitchDurInfo(&context);
  const auto wrapper =
      boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForAddTools>(calculators.switchingTimeCalculator);
  // Put back before the assertions below, which would leave the test on failure and keep the
  // wrapper installed for other tests.
  calculators.switchingTimeCalculator = saved;
  ASSERT_TRUE(wrapper);
  ASSERT_EQ(1u, wrapper->getAddedCalculators().size());
  // The calculator installed before is still there, as the only one added to the wrapper.
  EXPECT_EQ(installed, wrapper->getAddedCalculators()[0]);
}

TEST_F(DataLoaderDurations, WithoutSwitchFilesOnlyTheSameProductFlagGivesTables) {
  for (const bool flag : {false, true}) {
    aps::ApsContext context;
    context.noSwitchIfSameProduct = flag;
    addResources(context);
    makeLoader()->loadSwitchDurInfo(&context);
    for (const auto& resource : context.resources) {
      // Without files and flag there is no table at all; with the flag each resource gets one.
      ASSERT_EQ(flag, resource->switchDur != nullptr) << resource->resourceId;
      if (flag) {
        // The table has no switch records to offer and is there only to carry the flag.
        EXPECT_FALSE(resource->switchDur->isValid());
        EXPECT_TRUE(resource->switchDur->noSwitchIfSameProduct);
      }
    }
  }
}

TEST_F(DataLoaderDurations, SwitchFilesAreDecodedStrictlyAndAnErrorLeavesEveryResourceWithoutTable) {
  struct Row {
    const char* file;
    std::string content;
    std::string error;  // after the file's path
  };
  const std::string good = "[" + productRecord(R"("resourceGroupId": "*", "resourceId": "*")", side("A", "B"),
                                               side("C", "D")) + "]";
  // The errors give the path to the faulty place: .[1] is the second record, .[0].prev the
  // previous side of the first. The rows cover an unknown key at the top and in a nested object, a
  // file that is no list, and a missing member.
  const std::vector<Row> rows = {
      {"switchDurForProduct.json",
       "[" + productRecord(R"("resourceGroupId": "*", "resourceId": "*")", side("A", "B"), side("C", "D")) + "," +
           productRecord(R"("resourceGroupId": "*", "resourceId": "*")", side("A", "B"), side("C", "D"),
                         R"(, "colour": 1)") + "]",
       ".[1] unknown json key:[colour]"},
      {"switchDurForTool.json", R"([{"resourceGroupId": "*", "resourceId": "*",
          "prev": {"resourceId": "T1", "size": 2}, "next": {"resourceId": "T2"}}])",
       ".[0].prev unknown json key:[size]"},
      {"switchDurForSpec.json", R"({"resourceId": "*"})", " should be a list"},
      {"switchDurForUnionSpec.json", R"([{"resourceGroupId": "*", "resourceId": "*", "specs": [], "switchInfos": []}])",
       ".[0].priority not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // Starts each round with an empty input directory, so that a faulty file of the round before
    // cannot cause the error.
    boost::filesystem::remove_all("input");
    boost::filesystem::create_directories("input");
    // A valid product file gives the loader rows it could already have handed out when the other
    // file fails. The product case needs none, as its own first record is valid.
    if (std::string(row.file) != "switchDurForProduct.json") writeInput("switchDurForProduct.json", good);
    writeInput(row.file, row.content);
    aps::ApsContext context;
    addResources(context);
    const testsupport::Thrown thrown = thrownBy([&] { makeLoader()->loadSwitchDurInfo(&context); });
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.what;
    // Searches for the text instead of comparing it whole, so the exception may put words around
    // it.
    EXPECT_NE(std::string::npos, thrown.what.find(inputPath(row.file) + row.error)) << thrown.what;
    for (const auto& resource : context.resources) EXPECT_FALSE(resource->switchDur) << resource->resourceId;
  }
}

TEST_F(DataLoaderDurations, TransportRowsReplaceTheManagersAndNoFileKeepsThem) {
  aps::TransportationDurMgr& manager = aps::TransportationDurMgr::instance();
  aps::TransportationDuration own;
  own.prevResourceId = "A";
  own.nextResourceId = "B";
  own.dur = boost::posix_time::minutes(10);
  manager.updateTransportations({&own});
  // The lookup has to come before the file is loaded: it lets the manager remember an answer for
  // P, A, B that must be gone afterwards.
  EXPECT_EQ(boost::posix_time::minutes(10), manager.getTransportationDur("P", "A", "B"));

  // The member "route" is not refused here, unlike unknown keys in the switch files. The first row
  // names no product, the second names P with 30 minutes; the lookups below expect 20 for P, so
  // the first row wins.
  writeInput("transportationDuration.json",
             R"([{"prevResourceId": "A", "nextResourceId": "B", "dur": "00:20:00", "route": "north"},
                 {"productId": "P", "prevResourceId": "A", "nextResourceId": "B", "dur": "00:30:00", "priority": 1}])");
  makeLoader()->loadTransportationDur();
  EXPECT_EQ(boost::posix_time::minutes(20), manager.getTransportationDur("P", "A", "B")) << "the memo was cleared";

  // With the file gone, the call must leave the rows loaded before in place rather than empty the
  // manager.
  boost::filesystem::remove("input/transportationDuration.json");
  makeLoader()->loadTransportationDur();
  EXPECT_EQ(boost::posix_time::minutes(20), manager.getTransportationDur("P", "A", "B"));
  // No row names Q, so its answer comes from the row without a productId.
  EXPECT_EQ(boost::posix_time::minutes(20), manager.getTransportationDur("Q", "A", "B"));
  // Empties the shared manager so that no rows stay behind for other tests.
  manager.updateTransportations({});
}

// A switch row that reaches no table or matches no loaded product, and a
// transport row between resources the plant does not hold, are dropped.
// Each is named once, in one WARN line saying why, and loading goes on.
TEST_F(DataLoaderDurations, RowsThatReachNoResourceAreNamedOncePerRow) {
  // Holds only the members; the braces around each row are in the strings before and after it.
  const std::string tools = R"("prev": {"resourceId": "T1"}, "next": {"resourceId": "T2"})";
  // Rows 1 and 3 reach R3 and R1 and must not be reported. The others fail in different ways: R3
  // is not in G1, both names are unknown, only the group or only the resource is unknown, or no
  // group is given.
  writeInput("switchDurForTool.json", R"([{"resourceGroupId": "G1", "resourceId": "R3", )" + tools + R"(},
      {"resourceGroupId": "G2", "resourceId": "R3", )" + tools + R"(},
      {"resourceGroupId": "G9", "resourceId": "R9", )" + tools + R"(},
      {"resourceGroupId": "*", "resourceId": "R1", )" + tools + R"(},
      {"resourceGroupId": "G9", "resourceId": "*", )" + tools + R"(},
      {"resourceGroupId": "*", "resourceId": "R9", )" + tools + R"(},
      {"resourceId": "R1", )" + tools + "}]");
  const std::string everywhere = R"("resourceGroupId": "*", "resourceId": "*")";
  // Row 0 names two loaded products. Row 1 has one unknown product, row 2 has "*" and "=", which
  // are not looked up as product ids, and row 3 has an unknown resource and two unknown products.
  writeInput("switchDurForProduct.json",
             "[" + productRecord(everywhere, side("S", "P1"), side("S", "P2")) + "," +
                 productRecord(everywhere, side("S", "P1"), side("S", "P9")) + "," +
                 productRecord(everywhere, side("S", "*"), side("S", "=")) + "," +
                 productRecord(R"("resourceGroupId": "G1", "resourceId": "R7")", side("S", "P8"),
                               side("S", "P9")) + "]");
  writeInput("transportationDuration.json", R"([{"prevResourceId": "R1", "nextResourceId": "R3", "dur": "00:20:00"},
      {"prevResourceId": "R1", "nextResourceId": "R9", "dur": "00:20:00"},
      {"prevResourceId": "*", "nextResourceId": "X", "dur": "00:20:00"},
      {"prevResourceId": "Y", "nextResourceId": "X", "dur": "00:20:00"}])");
  aps::ApsContext context;
  addResources(context);
  // P1 and P2 have to be in the context before loading, as the product ids of the rows are checked
  // against this list.
  for (const char* id : {"P1", "P2"}) {
    const auto product = boost::make_shared<aps::Product>();
    product->productId = id;
    context.products.push_back(product);
  }
  testsupport::LogCapture log;
  makeLoader()->loadSwitchDurInfo(&context);
  // The context is passed here so that the rows can be checked against its resources; the
  // replacement test above calls the method without it.
  makeLoader()->loadTransportationDur(&context);

  const std::string never = ", the row is never used!";
  const std::string tool = inputPath("switchDurForTool.json");
  const std::string product = inputPath("switchDurForProduct.json");
  const std::string transport = inputPath("transportationDuration.json");
  // The order is fixed: product rows, then tool rows, then transport rows, each by index. Several
  // faults of one row are joined in one line, as in product row 3. Tool row 0 ends differently
  // because both of its names exist but do not belong together.
  const std::vector<std::string> expected = {
      product + "[1] next.productId:[P9] not found in the product file" + never,
      product + "[3] resourceId:[R7] not found in the resource file, prev.productId:[P8] next.productId:[P9] not "
                "found in the product file" + never,
      tool + "[0] resourceGroupId:[G1] resourceId:[R3]: the resource's groupId in the resource file is [G2], the row "
             "applies to no resource!",
      tool + "[2] resourceGroupId:[G9] resourceId:[R9] not found in the resource file" + never,
      tool + "[4] resourceGroupId:[G9] not found in the resource file" + never,
      tool + "[5] resourceId:[R9] not found in the resource file" + never,
      tool + "[6] resourceGroupId not given" + never,
      transport + "[1] nextResourceId:[R9] not found in the resource file" + never,
      transport + "[2] nextResourceId:[X] not found in the resource file" + never,
      transport + "[3] prevResourceId:[Y] nextResourceId:[X] not found in the resource file" + never,
  };
  std::vector<std::string> warnings;
  for (const testsupport::LogCapture::Record& record : log.records()) {
    EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, record.level) << record.message;
    warnings.push_back(record.message);
  }
  // Compares the full list, so a missing, repeated or additional warning fails, and so does a
  // changed order.
  EXPECT_EQ(expected, warnings);
  ASSERT_TRUE(context.resources[2]->switchDur);
  EXPECT_EQ(1u, context.resources[2]->switchDur->toolSwitchDurs.size()) << "the G2 row only";
  ASSERT_TRUE(context.resources[0]->switchDur);
  // These are rows 0 and 1. Row 1 was reported for P9 and is still in the table; row 3 is for R7
  // and does not reach R1.
  EXPECT_EQ(2u, context.resources[0]->switchDur->productSwitchDurs.size()) << "named rows are kept";
  aps::TransportationDurMgr& manager = aps::TransportationDurMgr::instance();
  // R9 is no loaded resource and its row was reported, but the manager still answers with its 20
  // minutes.
  EXPECT_EQ(boost::posix_time::minutes(20), manager.getTransportationDur("P", "R1", "R9")) << "the rows are kept";
  manager.updateTransportations({});
}

}  // namespace
}  // namespace algorithm_test
