// "QuexalPreSplit": which waiting operations join the operation being placed
// in one group, with what duration and quantities; the matching file's
// errors; the furnaces' batch rules.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "QuexalPlant.h"
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationGroup.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::PreSplitForQuexal;

// Both arguments after the resource are pasted in as raw JSON, unquoted and unchecked, so a caller
// can hand over a negative rate and have it reach the parser as written. The result is one bare
// object; callers join several with commas.
std::string quexalHead(const std::string& resource, const std::string& rate, const std::string& specs = "[]") {
  return R"({"resourceId": ")" + resource + R"(", "specs": )" + specs +
         R"(, "taskDetail": {"processDuration": {"taskDurationEffective": )" + rate + "}}}";
}
// Here mains must already be a JSON array, while heads is the comma-joined inside of one: the
// brackets of matchingDetails are added here. With no heads the list would simply be empty.
std::string quexalEntry(const std::string& mains, const std::string& heads, const std::string& specs = "[]") {
  return R"({"mainResourceIds": )" + mains + R"(, "specs": )" + specs + R"(, "matchingDetails": [)" + heads + "]}";
}
// At this rate a quantity of 2 takes 120 seconds; at the next one the same quantity takes 240. The
// expected durations in the tests below follow from these two figures.
const std::string kPerMinute = R"({"dur": "00:01:00", "quantity": 1})";
const std::string kPerTwoMinutes = R"({"dur": "00:02:00", "quantity": 1})";
const std::string kRed = R"([{"name": "colour", "value": "red"}])";
// M's heads: T1 takes a minute a unit, T2 two minutes and only red orders.
const std::string kTwoHeads =
    "[" + quexalEntry(R"(["M"])", quexalHead("T1", kPerMinute) + "," + quexalHead("T2", kPerTwoMinutes, kRed)) + "]";

class QuexalPreSplit : public QuexalPlant {
 protected:
  // The file has to be in place before init, which reads it. An empty matching text writes nothing
  // but does not delete a file left by an earlier call, so a caller that means "no file" must
  // remove it first.
  void prepare(aps::ApsContext& context, const std::vector<std::string>& records, const std::string& matching) {
    load(context, records);
    if (!matching.empty()) writeFile("input/resourceMatchingProduction.json", matching);
    step->init(&context);
  }

  // The combination of `operation` whose tool is on `head`.
  static boost::shared_ptr<aps::CandidateResources> onHead(aps::Operation& operation, const std::string& head) {
    // The callback keeps the first combination with a tool on the wanted head and ignores later
    // ones. A miss is only recorded as a failed expectation, and the caller then still receives a
    // null pointer.
    boost::shared_ptr<aps::CandidateResources> chosen;
    aps::CandidateResources::enumCandidateResources(
        &operation, operation.getMainCandidateResources(), operation.getToolCandidateResources(),
        [&](const boost::shared_ptr<aps::CandidateResources>& found, bool&) {
          for (const auto& tool : found->toolResources) {
            if (tool->resource()->resourceId == head && !chosen) chosen = found;
          }
          return true;
        },
        nullptr, nullptr);
    EXPECT_TRUE(chosen) << operation.getId() << " has no combination on " << head;
    return chosen;
  }

  // "id" of an operation answered alone, or "id=quantity@head ... duration"
  // of a group, members by head; "" when nothing is answered.
  std::string asked(const aps::ApsContext& context, const std::string& id, const std::string& head,
                    const std::vector<std::string>& waitingIds) {
    aps::Operation* operation = find(context, id);
    // The list keeps the order of waitingIds, which matters: when two operations could fill the
    // same head, the one listed first gets it. It is passed by pointer and lives until process has
    // returned.
    std::list<aps::Operation*> waiting;
    for (const std::string& other : waitingIds) waiting.push_back(find(context, other));
    aps::PreProcessForSchedule::Parameter parameter;
    parameter.operation = operation;
    parameter.candidateResources = onHead(*operation, head);
    parameter.remainingOperations = &waiting;
    const aps::PreProcessForSchedule::Result result = step->process(parameter);
    // Anything but exactly one entry reads as an empty text, so none of the expected strings in
    // these tests can match it.
    if (result.entries.size() != 1) return "";
    // Grouped or not, the answer has to carry the very combination that was asked for, not an
    // equal copy or another one.
    EXPECT_EQ(parameter.candidateResources, result.entries.front().candidateResources);
    // A failed cast means the operation was answered alone, and its bare id is the result. This is
    // how the rows below tell "A" from a group that starts with "A=".
    const auto group = boost::dynamic_pointer_cast<aps::OperationGroup>(result.entries.front().operation);
    if (!group) return result.entries.front().operation->getId();
    std::string text;
    for (const auto& member : group->getMembers()) {
      const aps::Operation& piece = *member.operation;
      // Group members are new pieces whose own ids are of no interest here, so the parent's id is
      // shown; an operation without a parent shows its own id.
      const std::string& parent = piece.getParentOperation() ? *piece.getParentOperation() : piece.getId();
      std::string tool;
      // Should a member have several tools, the last one is shown.
      for (const auto& candidate : member.candidateResources->toolResources) tool = candidate->resource()->resourceId;
      // std::to_string prints six decimals and the cut keeps five characters, so digits are
      // dropped, not rounded: 0.107692 becomes 0.107, and 2.000000 becomes 2.000.
      text += parent + "=" + std::to_string(piece.getQuantity()).substr(0, 5) + "@" + tool + " ";
    }
    return text + std::to_string(group->getProcessDur()->total_seconds()) + "s";
  }

  boost::shared_ptr<PreSplitForQuexal> step = boost::make_shared<PreSplitForQuexal>();
};

TEST_F(QuexalPreSplit, WaitingOperationsFillTheOtherHeadsOfOneEntry) {
  // The third argument is the quantity, so A has 2 units, B 3, C 1 and Z none. The second is the
  // work order, whose specs decide the spec rows: X belongs to W3, which does not meet the red
  // that T2 asks for, while W1 and W2 do.
  const std::vector<std::string> records = {
      op("A", "W1", 2, onHeads("M", {"T1", "T2"})), op("B", "W2", 3, onHeads("M", {"T1", "T2"})),
      op("C", "W2", 1, onHeads("M", {"T1", "T2"})), op("X", "W3", 1, onHeads("M", {"T1", "T2"})),
      op("Z", "W2", 0, onHeads("M", {"T1", "T2"})), op("N1", "W2", 1, onHeads("N", {"T2"})),
      op("N2", "W1", 1, onHeads("N", {"T2"})), op("P1", "W1", 1, onHeads("P", {"H1", "H2"})),
      op("P2", "W2", 1, onHeads("P", {"H1", "H2"}))};
  struct Row {
    const char* scene;
    std::string matching;
    const char* id;
    const char* head;
    std::vector<std::string> waiting;
    const char* expected;
  };
  // The spec sits on the entry instead of on a head, so it rules out the whole entry although both
  // heads ask for nothing themselves.
  const std::string blueOnly = "[" + quexalEntry(R"(["M"])", quexalHead("T1", kPerMinute) + "," +
                                                             quexalHead("T2", kPerTwoMinutes),
                                                 R"([{"name": "colour", "value": "blue"}])") + "]";
  // Dropping the first character of kTwoHeads removes its opening bracket, which splices its entry
  // in as the second of one list. B cannot run on T3, so the first entry stays unfilled and the T1
  // and T2 entry has to be tried.
  const std::string t3First = "[" + quexalEntry(R"(["M"])", quexalHead("T1", kPerMinute) + "," +
                                                             quexalHead("T3", kPerMinute)) +
                              "," + kTwoHeads.substr(1);
  const std::string onP = "[" + quexalEntry(R"(["P"])", quexalHead("H1", kPerMinute) + "," +
                                                         quexalHead("H2", kPerTwoMinutes)) + "]";
  // A on T1 needs 2 x 60 = 120 seconds and B on T2 needs 3 x 120 = 360, so the group lasts 120 and
  // B is cut to 1 unit. With A on T2 instead, A needs 240 seconds and B on T1 needs 180, so the
  // group lasts 180 and A is cut to 1.5. Members come out in the order of the entry's heads, which
  // is why B is listed first there.
  const Row rows[] = {
      {"no waiting operations", kTwoHeads, "A", "T1", {}, "A"},
      {"a machine without rest pieces", onP, "P1", "H1", {"P2"}, "P1"},
      {"a main resource no entry lists", kTwoHeads, "N2", "T2", {"N1"}, "N2"},
      {"no matching file", "", "A", "T1", {"B"}, "A"},
      {"a one-head entry never groups", "[" + quexalEntry(R"(["M"])", quexalHead("T1", kPerMinute)) + "]", "A", "T1",
       {"B"}, "A"},
      {"waiting work on another main resource", kTwoHeads, "A", "T1", {"N1"}, "A"},
      {"two waiting for one head: the first", kTwoHeads, "A", "T1", {"B", "C"}, "A=2.000@T1 B=1.000@T2 120s"},
      {"the other order", kTwoHeads, "A", "T1", {"C", "B"}, "A=2.000@T1 C=1.000@T2 120s"},
      {"placed on the second head", kTwoHeads, "A", "T2", {"B"}, "B=3.000@T1 A=1.500@T2 180s"},
      {"a head's spec not met", kTwoHeads, "A", "T1", {"X"}, "A"},
      {"the entry's spec not met", blueOnly, "A", "T1", {"B"}, "A"},
      {"the placed operation fills one head only", kTwoHeads, "A", "T1", {"A", "B"}, "A=2.000@T1 B=1.000@T2 120s"},
      {"a member with nothing left", kTwoHeads, "A", "T1", {"Z"}, "A"},
      {"an entry that cannot be filled gives way to the next", t3First, "A", "T1", {"B"},
       "A=2.000@T1 B=1.000@T2 120s"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    // Rows share the input folder, so without this the "no matching file" row would read the file
    // of the row before it. The new step likewise keeps one row's matching table out of the next.
    boost::filesystem::remove("input/resourceMatchingProduction.json");
    step = boost::make_shared<PreSplitForQuexal>();
    prepare(context, records, row.matching);
    EXPECT_EQ(row.expected, asked(context, row.id, row.head, row.waiting));
  }
}

// The shortest member sets the duration; a rate that rounds a quantity's
// time down would leave it short, so that member takes one second more.
TEST_F(QuexalPreSplit, TheShortestMemberSetsTheDurationAndQuantitiesAreRefitted) {
  // These checks prove the premise on the rate alone: 0.1 units take 13 seconds, yet 13 seconds
  // give back slightly less than 0.1. If the arithmetic ever stopped rounding short, the test
  // below would no longer exercise the extra second, and the second assertion says so.
  aps::CandidateResourceImpl::DurationCalInfo slow;
  slow.taskDurationEffective.emplace();
  slow.taskDurationEffective->dur = boost::posix_time::seconds(13);
  slow.taskDurationEffective->quantity = 0.1;
  ASSERT_EQ(boost::posix_time::seconds(13), slow.calDur(0.1));
  ASSERT_LT(slow.calQuantity(boost::posix_time::seconds(13)), 0.1) << "the rate no longer rounds short";

  aps::ApsContext context;
  prepare(context, {op("A", "W1", 0.1, onHeads("M", {"T1", "T2"})), op("B", "W2", 2, onHeads("M", {"T1", "T2"}))},
          "[" + quexalEntry(R"(["M"])", quexalHead("T1", R"({"dur": "00:00:13", "quantity": 0.1})") + "," +
                                            quexalHead("T2", R"({"dur": "00:00:10", "quantity": 1})")) +
              "]");
  // A needs 13 seconds and B 20, so A is the shortest and gets one second more: 14. Refitted to
  // that, A makes 0.1 x 14 / 13 = 0.1077 units and B 14 / 10 = 1.4.
  EXPECT_EQ("A=0.107@T1 B=1.400@T2 14s", asked(context, "A", "T1", {"B"}));
  // The parents keep their quantities; the members are new parts of them.
  EXPECT_DOUBLE_EQ(0.1, find(context, "A")->getQuantity());
  EXPECT_DOUBLE_EQ(2, find(context, "B")->getQuantity());
}

TEST_F(QuexalPreSplit, ABadMatchingFileNamesItsKeyPath) {
  struct Row {
    const char* scene;
    std::string file;
    const char* error;  // how the text goes on after the file's path
  };
  // Each error is the exact rest of the message, with list positions counted from zero. In the row
  // that is negative on both sides the two signs would cancel out to a positive rate, yet it is
  // refused all the same, and the duration is the key reported.
  const Row rows[] = {
      {"unknown key", R"([{"mainResourceIds": ["M"], "specs": [], "matchingDetails": [], "remark": 1}])",
       ".[0] unknown json key:[remark]"},
      {"unknown key in a head",
       "[" + quexalEntry(R"(["M"])", R"({"resourceId": "T1", "specs": [], "x": 1, "taskDetail": )"
                                     R"({"processDuration": {"taskDurationEffective": {"dur": "00:01:00", "quantity": 1}}}})") +
           "]",
       ".[0].matchingDetails.[0] unknown json key:[x]"},
      {"no main resources", R"([{"specs": [], "matchingDetails": []}])", ".[0].mainResourceIds not found"},
      {"a head without resource",
       "[" + quexalEntry(R"(["M"])", R"({"specs": [], "taskDetail": {}})") + "]",
       ".[0].matchingDetails.[0].resourceId not found"},
      {"a head without a rate", "[" + quexalEntry(R"(["M"])", R"({"resourceId": "T1", "specs": []})") + "]",
       ".[0].matchingDetails.[0].taskDetail processDuration needs a taskDurationEffective"},
      {"not a list", R"({"mainResourceIds": ["M"]})", " should be a list"},
      {"a negative rate duration",
       "[" + quexalEntry(R"(["M"])", quexalHead("T1", R"({"dur": "-00:01:00", "quantity": 1})")) + "]",
       ".[0].matchingDetails.[0].taskDetail.processDuration.taskDurationEffective.dur [-00:01:00] must not be "
       "negative"},
      {"a negative rate quantity",
       "[" + quexalEntry(R"(["M"])", quexalHead("T1", R"({"dur": "00:01:00", "quantity": -1})")) + "]",
       ".[0].matchingDetails.[0].taskDetail.processDuration.taskDurationEffective.quantity [-1] must not be "
       "negative"},
      {"a rate negative on both sides",
       "[" + quexalEntry(R"(["M"])", quexalHead("T1", R"({"dur": "-00:01:00", "quantity": -0.5})")) + "]",
       ".[0].matchingDetails.[0].taskDetail.processDuration.taskDurationEffective.dur [-00:01:00] must not be "
       "negative"},
      {"a negative fixed part",
       "[" + quexalEntry(R"(["M"])", R"({"resourceId": "T1", "specs": [], "taskDetail": {"processDuration": )"
                                     R"({"fixedDur": "-00:00:01", "taskDurationEffective": {"dur": "00:01:00", )"
                                     R"("quantity": 1}}}})") + "]",
       ".[0].matchingDetails.[0].taskDetail.processDuration.fixedDur [-00:00:01] must not be negative"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    load(context, {op("A", "W1", 1, onHeads("M", {"T1", "T2"}))});
    writeFile("input/resourceMatchingProduction.json", row.file);
    // A new object for each row, so the empty table checked at the end shows that a failed init
    // leaves no entries behind.
    PreSplitForQuexal fresh;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { fresh.init(&context); });
    EXPECT_EQ("objweave::ParseErrorException", thrown.type);
    const std::string path = inputFolder() + "/resourceMatchingProduction.json";
    EXPECT_EQ(path + row.error, thrown.what);
    EXPECT_TRUE(fresh.getMatchingTable().empty());
  }
}

// Gives the batch rules of the furnace's fixed timeline; id has to name a resource of the context.
// The result is a reference into that timeline, so it shows rules added later and must not outlive
// the context.
const kernel::SchedulesContainerForBatch::Rules& quexalFurnaceRules(const aps::ApsContext& context, const char* id) {
  const aps::Resource* furnace = nullptr;
  for (const auto& resource : context.resources) {
    if (resource->resourceId == id) furnace = resource.get();
  }
  const auto* timeline = dynamic_cast<const kernel::SchedulesContainerForBatch*>(furnace->getFixedSchedulesContainer());
  EXPECT_TRUE(timeline);
  // Static because a reference to it is returned: after a failed cast the caller still gets a
  // valid, empty list, and the test goes on to report its failure.
  static const kernel::SchedulesContainerForBatch::Rules none;
  return timeline ? timeline->getRules() : none;
}

TEST_F(QuexalPreSplit, FurnacesFollowTheEntriesThatNameThemOrTakeNoBatch) {
  aps::ApsContext context;
  load(context, {op("A", "W1", 1, onHeads("M", {"T1", "T2"}))});
  // Counts are compared with this starting value, so the test does not depend on which rules the
  // furnaces already have after loading.
  const std::size_t before = quexalFurnaceRules(context, "F1").size();
  step->init(&context);
  EXPECT_EQ(before, quexalFurnaceRules(context, "F1").size()) << "no file, no rule";

  writeFile("input/resourceMatchingProduction.json",
            "[" + quexalEntry(R"(["F1", "M"])", quexalHead("T1", kPerMinute) + "," + quexalHead("T2", kPerMinute)) +
                "]");
  step->init(&context);
  // These are assertions because the checks below call back() on both lists, and the new rule is
  // expected at the end of each.
  ASSERT_EQ(before + 1, quexalFurnaceRules(context, "F1").size());
  ASSERT_EQ(before + 1, quexalFurnaceRules(context, "F2").size());
  EXPECT_TRUE(boost::dynamic_pointer_cast<PreSplitForQuexal::MatchingResourceRule>(
      quexalFurnaceRules(context, "F1").back()));
  // No entry names F2, so it gets the default rule, which refuses even a batch parameter with
  // nothing in it.
  const auto unnamed =
      boost::dynamic_pointer_cast<algorithm::DefaultMatchingResourceRule>(quexalFurnaceRules(context, "F2").back());
  ASSERT_TRUE(unnamed);
  EXPECT_FALSE(unnamed->validate(aps::BatchLimitRule::Parameter()));
  // An entry with several main resources is filed in the table under each of them.
  EXPECT_EQ(1u, step->getMatchingTable().count("F1"));
  EXPECT_EQ(1u, step->getMatchingTable().count("M"));
}

// A batch is allowed while some entry has none of its heads taken, with the
// head's specs, by a schedule of the batch.
TEST_F(QuexalPreSplit, AFurnaceBatchMayNotTakeEveryEntry) {
  aps::ApsContext context;
  load(context, {op("A", "W1", 1, onHeads("M", {"T1", "T2", "T3"})), op("X", "W3", 1, onHeads("M", {"T1", "T2"}))});
  writeFile("input/resourceMatchingProduction.json",
            "[" + quexalEntry(R"(["M"])", quexalHead("T1", kPerMinute, kRed)) + "," +
                quexalEntry(R"(["M"])", quexalHead("T3", kPerMinute)) + "]");
  step->init(&context);
  // A reference into the step's own table, so the step must stay as it is while the rows run. The
  // entries keep the file's order: first T1 with the red spec, then T3 without one.
  const std::vector<PreSplitForQuexal::Entry>& entries = step->getMatchingTable().at("M");

  // The batch parameter is given bare pointers, so this list owns the schedules and keeps them
  // alive until the end of the test.
  std::vector<boost::shared_ptr<aps::OperationSchedule>> held;
  auto on = [&](const char* id, const char* head) {
    aps::Operation& operation = *find(context, id);
    const boost::shared_ptr<aps::CandidateResources> combination = onHead(operation, head);
    held.push_back(aps::TBQ_SharedNew<aps::OperationSchedule>(operation, combination->mainResource,
                                                              combination->toolResources));
    return held.back().get();
  };
  struct Row {
    const char* scene;
    std::vector<std::pair<const char*, const char*>> batch;
    std::size_t entryCount;  // of the two entries, the first ones
    bool allowed;
  };
  // A on T1 takes the first entry, since its order is red, but leaves the T3 entry free, so the
  // batch passes until A on T3 is added. X on the same T1 lacks the spec and takes nothing, even
  // when that entry is the only one. A rule with no entries has none that could be free and still
  // allows the batch.
  const Row rows[] = {
      {"an empty batch", {}, 2, true},
      {"one entry taken, the other free", {{"A", "T1"}}, 2, true},
      {"every entry taken", {{"A", "T1"}, {"A", "T3"}}, 2, false},
      {"the only entry taken", {{"A", "T1"}}, 1, false},
      {"a head taken without its spec", {{"X", "T1"}}, 1, true},
      {"a rule without entries", {{"A", "T1"}}, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::BatchLimitRule::Parameter batch;
    for (const auto& member : row.batch) batch.scheduleSpecs.push_back({on(member.first, member.second), {}});
    // Copies the first entryCount entries, which may be at most the two that the file holds for M.
    const std::vector<PreSplitForQuexal::Entry> used(entries.begin(), entries.begin() + row.entryCount);
    EXPECT_EQ(row.allowed, PreSplitForQuexal::MatchingResourceRule(used).validate(batch));
  }
}

}  // namespace
}  // namespace algorithm_test
