// Values that the combination files ("combinationProduction.json" of
// "preProcess4CombinationProduction", "groupOperations.json" of
// "groupScheduleDetectiveModule"), the modules' settings in "conf.json" and
// the rule lists of "resource.json" refuse. Each refusal names the file (or
// the conf.json key path), the record and the key, and leaves the context as
// it was: the backlog, the routing and the combination records of a refused
// combination file, the resources of a refused resource file.
#include <string>
#include <utility>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "SolverPlant.h"
#include "algorithm/module/DataLoader.h"
#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

// Feeds one text to one of four readers and compares the error it raises. The static helpers build
// the JSON text, loadPlant() fills a context for the two combination readers, state() takes a
// snapshot of it, and refusal() ties these together: it writes the file, runs the reader, checks
// that a refusal left the context alone and returns the message.
class RefusedModuleInput : public SolverPlant {
 protected:
  // Who reads the row's text.
  enum class Reader {
    combinationFile,  // "preProcess4CombinationProduction", before a solve
    groupFile,        // "groupScheduleDetectiveModule", after a solve
    conf,             // the chain's executor, the text being one module
    resourceFile,     // the data loader's resource step
  };

  // A combination record of M1 and M2 on R1, with `extra` members.
  static std::string combination(const std::string& extra, const std::string& candidates = on({"R1"})) {
    // An empty `candidates` leaves the "operationOnResource" key out altogether, which differs
    // from passing an empty list. `extra` goes last, so a row that passes "quantity": -5 makes a
    // record with that key twice; the expected message quotes -5, so such rows rely on the later
    // value being the one read.
    return R"([{"operationId": "K", "operationCode": "k", "quantity": 1, "operations": ["M1", "M2"])" +
           (candidates.empty() ? "" : ", " + candidates) + (extra.empty() ? "" : ", " + extra) + "}]";
  }

  // A file of combination records, each on R1 with `extra` members.
  static std::string records(const std::vector<std::pair<std::string, std::vector<std::string>>>& made,
                             const std::string& extra = "") {
    std::string text;
    for (const auto& [id, members] : made) {
      std::string ids;
      // Quotes and joins the members, so M1 and GHOST become "M1","GHOST". With no members the
      // text stays empty and the record gets "operations": [], which is what the "no member" rows
      // need.
      for (const std::string& member : members) ids += (ids.empty() ? "\"" : ",\"") + member + "\"";
      text += (text.empty() ? "" : ",") + std::string(R"({"operationId": ")") + id + R"(", "operationCode": "k", )" +
              R"("quantity": 1, "operations": [)" + ids + "], " + on({"R1"}) + (extra.empty() ? "" : ", " + extra) +
              "}";
    }
    return "[" + text + "]";
  }

  // A resource file with one furnace (its `extra` members) and one
  // multiple-capacity resource.
  static std::string resources(const std::string& furnace, const std::string& multiple = "") {
    // Members shared by both resources, so that a row differs from an accepted file only by the
    // rules it adds.
    const std::string common =
        R"("subTaskTypes": ["processSchedule"], "fixedSchedules": [], "availableTimes": )"
        R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"}])";
    // `furnace` lands in OVEN and `multiple` in RACK, each the first entry of its own list. This
    // is why the messages read "furnaceResources.[0]" and "multipleResources.[0]".
    return R"({"furnaceResources": [{"resourceId": "OVEN", "maxBatchSize": 5, )" + common +
           (furnace.empty() ? "" : ", " + furnace) + R"(}], "multipleResources": [{"resourceId": "RACK", )" +
           common + (multiple.empty() ? "" : ", " + multiple) + "}]}";
  }

  // The base class sets up first; R1 is then added as the one resource of the plant, so a
  // candidate on R9 is unknown to the run.
  void SetUp() override {
    SolverPlant::SetUp();
    resource("R1", {{onDay(4, 8), onDay(4, 16)}});
  }

  // The plant of the combination rows: A precedes M1, which precedes B;
  // M2 precedes C; B-1 is a part of B given in the input; D is no work of
  // the backlog. All wait on R1.
  void loadPlant(aps::ApsContext& context) {
    const testsupport::LogCapture quiet;
    // The last list is the backlog, and B-1 and D are left out of it on purpose. The links form
    // two chains, A to M1 to B and M2 to C. Combining M1 with M2 joins the chains: A then leads to
    // C through that combination, so a record of A and C would have to come before itself. A with
    // M2 and B with C is fine, since the first pair simply precedes the second.
    load(context,
         {op("A", on({"R1"}) + R"(, "nextOperationId": "M1")"),
          op("M1", on({"R1"}) + R"(, "prevOperationId": "A", "nextOperationId": "B")"),
          op("B", on({"R1"}) + R"(, "prevOperationId": "M1")"), op("B-1", on({"R1"}) + R"(, "parentId": "B")"),
          op("M2", on({"R1"}) + R"(, "nextOperationId": "C")"), op("C", on({"R1"}) + R"(, "prevOperationId": "M2")"),
          op("D", on({"R1"}))},
         {"A", "M1", "B", "M2", "C"});
  }

  // What the context shows of the combination rows' concern.
  static std::string state(const aps::ApsContext& context) {
    // The text lists the backlog ids, the number of combination records and, for each operation,
    // its predecessor and successor counts, so "M1:1/1" means one of each. A null list counts as 0
    // and reads the same as an empty one.
    std::string text;
    for (const auto& operation : context.backlogOperations) text += operation->getId() + ",";
    text += " records:" + std::to_string(context.combinationInfos.size());
    for (const auto& operation : context.operations) {
      const auto& prevs = operation->getPrev4Routing();
      const auto& nexts = operation->getNext4Routing();
      text += " " + operation->getId() + ":" + std::to_string(prevs ? prevs->size() : 0) + "/" +
              std::to_string(nexts ? nexts->size() : 0);
    }
    return text;
  }

  // Reads the row's text as `reader` does and returns the error ("" when
  // accepted), checking that a refusal changed nothing.
  std::string refusal(Reader reader, const std::string& text) {
    if (reader == Reader::conf) {
      // The row's text becomes the only entry of "modules", hence the "conf.json.modules.0" at the
      // head of the expected messages.
      writeFile("conf.json", R"({"modules": [)" + text + "]}");
      return testsupport::thrownBy([] {
               // Only the constructor is exercised: the settings have to be refused while the
               // chain is being built, before any module runs.
               libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE),
                                                   "conf.json", true);
             }).what;
    }
    if (reader == Reader::resourceFile) {
      writeFile("input/resource.json", text);
      algorithm::DataLoader::Data4Bind settings;
      // The folder is kept in the settings because the loader reads from it and the same string is
      // later replaced in the message.
      settings.inputFolder = (boost::filesystem::path(tempDir()) / "input").string();
      aps::ApsContext context;
      // Keeps what the loader prints out of the test's output. googletest permits one stdout
      // capture at a time, so it has to end before the next row starts one; thrownBy() hands back
      // the error as a value, so the closing call is reached after a refusal too.
      testing::internal::CaptureStdout();
      const testsupport::Thrown thrown =
          testsupport::thrownBy([&] { algorithm::DataLoader(settings).loadResource(&context); });
      testing::internal::GetCapturedStdout();
      if (thrown.thrown) {
        EXPECT_TRUE(context.resources.empty()) << "a refused file keeps no resource";
      }
      // The temporary folder is not known in advance, so it is replaced by "{input}/" to let the
      // rows hold fixed texts.
      return boost::algorithm::replace_all_copy(thrown.what, settings.inputFolder + "/", "{input}/");
    }

    aps::ApsContext context;
    // Each row gets a freshly loaded context, so combinations accepted in one row cannot affect
    // the next.
    loadPlant(context);
    const std::string file = reader == Reader::groupFile ? "groupOperations.json" : "combinationProduction.json";
    writeFile("input/" + file, text);
    // Has to be taken after the plant is loaded and before the module runs, since loading itself
    // fills the backlog and the links.
    const std::string before = state(context);
    const testsupport::LogCapture quiet;
    // The module is created inside the lambda as well, so an error raised while building it is
    // returned like one raised by processSpec().
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      if (reader == Reader::groupFile) {
        module<algorithm::GroupScheduleDetectiveModule>("groupScheduleDetectiveModule", "{}")->processSpec(&context);
      } else {
        module<algorithm::PreProcess4CombinationProduction>("preProcess4CombinationProduction", "{}")
            ->processSpec(&context);
      }
    });
    // The comparison is limited to refusals because an accepted combination file is meant to
    // change the context.
    if (thrown.thrown) {
      EXPECT_EQ(before, state(context)) << "a refused file changes nothing";
    }
    return boost::algorithm::replace_all_copy(thrown.what, context.inputFolder + "/", "{input}/");
  }
};

// Each row goes through refusal(), which checks the unchanged context itself; the loop below is
// left with comparing the message.
TEST_F(RefusedModuleInput, EachBadValueNamesItsFileAndKeyAndChangesNothing) {
  struct Row {
    const char* name;
    Reader reader;
    std::string text;
    std::string error;  // "{input}/" stands for the input folder; empty: accepted
  };
  // Endings shared by several rows. They follow the key path and the bracketed value, as in
  // "[0].parentId [K]" plus this text, and stay the same whether the value names the combination
  // itself, a member or no operation.
  const std::string routing = " is refused: a combination takes the routing links of its operations";
  const std::string ownOrder = " is refused: a combination gets a work order of its own when it takes its operations' place";
  // Strategies that the solver window rows put ahead of their times. It ends without a comma, so
  // those rows start their own text with one.
  const std::string parameter =
      R"("sortStrategyForOperation": {"strategies": [{"priorityForWorkOrder": {}}]},)"
      R"( "assignStrategyForOperation": {"EarliestAvailable": {}})";
  // Accepted rows mark the edges of the refused ones: a maxGroupDur of 00:00:00 passes where
  // -00:30:00 does not, and a window may end at the instant it begins but not earlier. Indexes in
  // the messages count from 0, so the second of two records is [1]. For linked members the message
  // follows the routing, not the order in the record: a record of M1 and A reports that A leads to
  // M1.
  const std::vector<Row> rows = {
      {"a sound combination", Reader::combinationFile, combination(""), ""},
      {"its only candidate on an unknown resource", Reader::combinationFile, combination("", on({"R9"})),
       "filename:{input}/combinationProduction.json [0].operationOnResource.resourceId [R9] of combination [K] is "
       "no resource of the run!"},
      {"an unknown resource beside a known one", Reader::combinationFile, combination("", on({"R1", "R9"})),
       "filename:{input}/combinationProduction.json [0].operationOnResource.resourceId [R9] of combination [K] is "
       "no resource of the run!"},
      {"no operationOnResource", Reader::combinationFile, combination("", ""),
       "filename:{input}/combinationProduction.json [0].operationOnResource of combination [K] names no resource!"},
      {"an empty operationOnResource", Reader::combinationFile, combination("", R"("operationOnResource": [])"),
       "filename:{input}/combinationProduction.json [0].operationOnResource of combination [K] names no resource!"},
      {"a negative quantity", Reader::combinationFile, combination(R"("quantity": -5)"),
       "{input}/combinationProduction.json.[0].quantity [-5] of combination [K] must not be negative"},
      {"a quantity of nothing", Reader::combinationFile, combination(R"("quantity": 0)"),
       "{input}/combinationProduction.json.[0].quantity [0] of combination [K] must be more than 0: it makes "
       "nothing"},
      {"no member", Reader::combinationFile, records({{"K", {}}}),
       "filename:{input}/combinationProduction.json [0].operations of combination [K] names no operation: it makes "
       "nothing!"},
      {"the group file: no member", Reader::groupFile, records({{"K", {}}}),
       "filename:{input}/groupOperations.json [0].operations of combination [K] names no operation: it makes "
       "nothing!"},
      {"a member no operation of the run", Reader::combinationFile, records({{"K", {"M1", "GHOST"}}}),
       "filename:{input}/combinationProduction.json [0].operations [GHOST] of combination [K] is no top-level "
       "operation of the backlog!"},
      {"a member given in the input as a part of another", Reader::combinationFile, records({{"K", {"M1", "B-1"}}}),
       "filename:{input}/combinationProduction.json [0].operations [B-1] of combination [K] is no top-level "
       "operation of the backlog!"},
      {"a member outside the backlog", Reader::combinationFile, records({{"K", {"D", "M2"}}}),
       "filename:{input}/combinationProduction.json [0].operations [D] of combination [K] is no top-level "
       "operation of the backlog!"},
      {"an operation named by two records", Reader::combinationFile, records({{"K", {"M1", "M2"}}, {"K2", {"M2"}}}),
       "filename:{input}/combinationProduction.json [1].operations [M2] of combination [K2] is made by combination "
       "[K] of record [0] already!"},
      {"two records with one id", Reader::combinationFile, records({{"K", {"M1"}}, {"K", {"M2"}}}),
       "filename:{input}/combinationProduction.json [1].operationId [K] names the combination of record [0] "
       "again!"},
      {"members linked directly", Reader::combinationFile, records({{"K", {"M1", "A"}}}),
       "filename:{input}/combinationProduction.json [0].operations [A] of combination [K] leads in the routing to "
       "its operation [M1]!"},
      {"members linked through an operation", Reader::combinationFile, records({{"K", {"A", "B"}}}),
       "filename:{input}/combinationProduction.json [0].operations [A] of combination [K] leads in the routing to "
       "its operation [B]!"},
      {"members linked through another combination", Reader::combinationFile,
       records({{"K", {"A", "C"}}, {"K2", {"M1", "M2"}}}),
       "filename:{input}/combinationProduction.json [0].operations [A] of combination [K] leads in the routing to "
       "its operation [C]!"},
      {"combinations of unlinked members", Reader::combinationFile, records({{"K", {"A", "M2"}}, {"K2", {"B", "C"}}}),
       ""},
      {"the group file: a member no operation of the run", Reader::groupFile, records({{"K", {"M1", "GHOST"}}}),
       "filename:{input}/groupOperations.json [0].operations [GHOST] of combination [K] is no top-level operation "
       "of the backlog!"},
      {"the group file: members linked directly", Reader::groupFile, records({{"K", {"M1", "B"}}}),
       "filename:{input}/groupOperations.json [0].operations [M1] of combination [K] leads in the routing to its "
       "operation [B]!"},
      {"the group file: a quantity of nothing", Reader::groupFile, combination(R"("quantity": 0)"),
       "{input}/groupOperations.json.[0].quantity [0] of combination [K] must be more than 0: it makes nothing"},
      {"parentId naming itself", Reader::combinationFile, combination(R"("parentId": "K")"),
       "{input}/combinationProduction.json.[0].parentId [K]" + routing},
      {"parentId naming a member", Reader::combinationFile, combination(R"("parentId": "M1")"),
       "{input}/combinationProduction.json.[0].parentId [M1]" + routing},
      {"parentId naming no operation", Reader::combinationFile, combination(R"("parentId": "GHOST")"),
       "{input}/combinationProduction.json.[0].parentId [GHOST]" + routing},
      {"nextOperationId naming itself", Reader::combinationFile, combination(R"("nextOperationId": "K")"),
       "{input}/combinationProduction.json.[0].nextOperationId [K]" + routing},
      {"prevOperationId naming an operation", Reader::combinationFile, combination(R"("prevOperationId": "A")"),
       "{input}/combinationProduction.json.[0].prevOperationId [A]" + routing},
      {"workOrderId naming a work order", Reader::combinationFile, combination(R"("workOrderId": "W1")"),
       "{input}/combinationProduction.json.[0].workOrderId [W1]" + ownOrder},
      {"the group file: workOrderId naming a work order", Reader::groupFile, combination(R"("workOrderId": "W1")"),
       "{input}/groupOperations.json.[0].workOrderId [W1]" + ownOrder},
      {"the group file: nextOperationId naming an operation", Reader::groupFile,
       combination(R"("nextOperationId": "A")"), "{input}/groupOperations.json.[0].nextOperationId [A]" + routing},
      {"the group file: an unknown resource", Reader::groupFile, combination("", on({"R9"})),
       "filename:{input}/groupOperations.json [0].operationOnResource.resourceId [R9] of combination [K] is no "
       "resource of the run!"},
      {"a negative maxGroupDur", Reader::conf, R"({"groupScheduleDetectiveModule": {"maxGroupDur": "-00:30:00"}})",
       "conf.json.modules.0.maxGroupDur [-00:30:00] must not be negative"},
      {"a zero maxGroupDur", Reader::conf, R"({"groupScheduleDetectiveModule": {"maxGroupDur": "00:00:00"}})", ""},
      {"a solver window ending before it begins", Reader::conf,
       R"({"solver4Rule": {"schedulingParameter": {)" + parameter +
           R"(, "beginTime": "2026-01-05 00:00:00", "endTime": "2026-01-01 00:00:00"}}})",
       "conf.json.modules.0.schedulingParameter.endTime [2026-01-01 00:00:00] lies before beginTime [2026-01-05 "
       "00:00:00]"},
      {"a solver window of one instant", Reader::conf,
       R"({"solver4Rule": {"schedulingParameter": {)" + parameter +
           R"(, "beginTime": "2026-01-05 00:00:00", "endTime": "2026-01-05 00:00:00"}}})",
       ""},
      {"a furnace rule no register holds", Reader::resourceFile,
       resources(R"("furnaceAssembly": [{"specAmount": {"name": "hooks", "value": 5}}])"),
       "{input}/resource.json.furnaceResources.[0].furnaceAssembly.0 specAmount miss register (resource:[OVEN])"},
      {"a one-time rule no register holds", Reader::resourceFile,
       resources("", R"("forbiddenOneTimeRules": [{"strSpec": {"name": "colour"}}, {"sameHooks": {}}])"),
       "{input}/resource.json.multipleResources.[0].forbiddenOneTimeRules.1 sameHooks miss register "
       "(resource:[RACK])"},
      {"a registered rule", Reader::resourceFile,
       resources(R"("furnaceAssembly": [{"strSpec": {"name": "colour"}}])"), ""},
      {"a key nothing binds", Reader::resourceFile, resources(R"("hangingPoints": [{"specAmount": {}}])"), ""},
  };
  // A mismatch does not stop the loop, so one run reports all differing rows, and the trace adds
  // the row's name to each failure.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole message is compared, not a part of it, so a change of wording in a reader needs
    // the same change here. For accepted rows both sides are empty.
    EXPECT_EQ(row.error, refusal(row.reader, row.text));
  }
}

}  // namespace
}  // namespace algorithm_test
