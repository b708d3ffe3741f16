// Switch-over records as read from the four input files, how a resource's
// tables file them, and the switch-over a placement gets towards its
// neighbours: from the installed calculator on the same main resource, from
// the neighbours' own pieces elsewhere, nothing on an infinite resource.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/RecordingOperation.h"
#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/SwitchDurInfo.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using aps::SwitchDur;
using fakes::RecordingOperation;
using testsupport::at;
using testsupport::parseJson;
using testsupport::thrownBy;
// One record template serves three kinds of side. Product and spec sides yield a text key that can
// be joined and indexed, while tool sides do not, so the tables cannot treat all three alike.
typedef aps::SwitchDurInfo<aps::Switch4Product> ProductRecord;
typedef aps::SwitchDurInfo<aps::Switch4Spec> SpecRecord;
typedef aps::SwitchDurInfo<aps::Switch4Tool> ToolRecord;

// Decodes into a freshly made record, so a field missing from the JSON keeps its constructed
// default. Exceptions from the decoder pass through, which BadRecordsNameTheFailingKey relies on.
template <class T>
boost::shared_ptr<T> switchDecoded(const std::string& text) {
  auto record = boost::make_shared<T>();
  testsupport::decodeInto(parseJson(text), *record);
  return record;
}

// Gives just the required fields, so priority, type and durations stay at their defaults. The
// arguments are pasted into the JSON without escaping and must not contain quotes or backslashes.
boost::shared_ptr<ProductRecord> product(const std::string& prevSeries, const std::string& prevId,
                                         const std::string& nextSeries, const std::string& nextId) {
  return switchDecoded<ProductRecord>(R"({"resourceId": "M1", "prev": {"series": ")" + prevSeries + R"(", "productId": ")" +
                                prevId + R"("}, "next": {"series": ")" + nextSeries + R"(", "productId": ")" + nextId +
                                R"("}})");
}

// Each side takes its key before its name, the order in which getKey joins them. The two values
// have different JSON types, a number and a text, so a test can see that the type is kept.
boost::shared_ptr<SpecRecord> spec(const std::string& prevKey, const std::string& prevName, const std::string& nextKey,
                                   const std::string& nextName) {
  return switchDecoded<SpecRecord>(R"({"resourceId": "*", "prev": {"key": ")" + prevKey + R"(", "name": ")" + prevName +
                             R"(", "value": 1}, "next": {"key": ")" + nextKey + R"(", "name": ")" + nextName +
                             R"(", "value": "x"}})");
}

// ---- records -------------------------------------------------------------------

TEST(ChangeoverRecord, AProductRecordKeepsItsDefaultsAndJoinsItsKey) {
  const auto r = product("S1", "P1", "S2", "P2");
  EXPECT_FALSE(r->resourceGroupId);
  EXPECT_EQ(r->resourceId, "M1");
  // A record without a priority gets the largest int, while the extras of a side default to 0.
  EXPECT_EQ(r->priority, std::numeric_limits<int>::max());
  EXPECT_EQ(r->type, aps::SwitchTypeEnum::CLEANING_DISINFECTION);
  EXPECT_EQ(r->prev.dur, time_duration(0, 0, 0));
  EXPECT_FALSE(r->prev.allowedTimeRanges);
  EXPECT_FALSE(r->prev.extra);
  // The key is previous series, previous product, next series and next product joined without
  // separators: S1, P1, S2, P2 give "S1P1S2P2".
  EXPECT_EQ(r->key, "S1P1S2P2");
  EXPECT_FALSE(r->prev.hasWildcard());
}

TEST(ChangeoverRecord, KindWordsOutsideTheFourReadAsCleaningDisinfection) {
  // Both sides are required, so every product record in the loop needs this fragment for its type
  // word to be the only thing that varies.
  const std::string sides = R"("prev": {"series": "S", "productId": "P"}, "next": {"series": "S", "productId": "Q"})";
  // The words are matched by exact case: "tools" is as unknown as "PAINT". An unknown word does
  // not throw but falls back to the default kind, so a misspelt type loads without an error.
  const std::vector<std::pair<const char*, aps::SwitchTypeEnum::Type>> cases = {
      {"TOOLS", aps::SwitchTypeEnum::TOOLS},
      {"SPECIAL", aps::SwitchTypeEnum::SPECIAL},
      {"CLEANING_ACCESSORIES", aps::SwitchTypeEnum::CLEANING_ACCESSORIES},
      {"tools", aps::SwitchTypeEnum::CLEANING_DISINFECTION},
      {"PAINT", aps::SwitchTypeEnum::CLEANING_DISINFECTION},
  };
  for (const auto& [word, kind] : cases) {
    const auto r = switchDecoded<ProductRecord>(R"({"resourceId": "M1", "type": ")" + std::string(word) + R"(", )" + sides + "}");
    EXPECT_EQ(r->type, kind) << word;
    // The union record is decoded with the same words, which holds both record types to one
    // reading of the kind. It has to give a priority, unlike the product record.
    const auto u = switchDecoded<aps::SwitchDurInfoForSpecV2>(R"({"resourceId": "M1", "priority": 1, "type": ")" +
                                                         std::string(word) + R"(", "specs": [], "switchInfos": []})");
    EXPECT_EQ(u->type, kind) << word;
  }
}

TEST(ChangeoverRecord, SidesCarryDurationWindowsAndExtras) {
  // The second extra gives just its category, so its other two fields show what is optional. The
  // next side gives no duration or windows.
  const auto r = switchDecoded<ToolRecord>(R"({"resourceGroupId": "G", "resourceId": "M1", "priority": 3, "type": "TOOLS",
      "prev": {"resourceId": "T1", "dur": "00:20:00",
               "allowedTimeRanges": [{"beginTime": "22:00:00", "endTime": "06:00:00"}],
               "extra": [{"changeCategory": "mould", "changeType": "big", "priority": 2}, {"changeCategory": "c"}]},
      "next": {"resourceGroupId": "TG", "resourceId": "T2"}})");
  ASSERT_TRUE(r->resourceGroupId);
  EXPECT_EQ(*r->resourceGroupId, "G");
  EXPECT_EQ(r->priority, 3);
  EXPECT_EQ(r->type, aps::SwitchTypeEnum::TOOLS);
  EXPECT_EQ(r->prev.dur, minutes(20));
  ASSERT_TRUE(r->prev.allowedTimeRanges);
  ASSERT_EQ(r->prev.allowedTimeRanges->size(), 1u);
  // The window runs past midnight and is kept as read, with the begin of 22 hours greater than the
  // end of 6 hours. Code that uses these ranges cannot assume that begin comes before end.
  EXPECT_EQ((*r->prev.allowedTimeRanges)[0].begin, hours(22));
  EXPECT_EQ((*r->prev.allowedTimeRanges)[0].end, hours(6));
  ASSERT_TRUE(r->prev.extra);
  ASSERT_EQ(r->prev.extra->size(), 2u);
  EXPECT_EQ((*r->prev.extra)[0].changeCategory, "mould");
  ASSERT_TRUE((*r->prev.extra)[0].changeType);
  EXPECT_EQ(*(*r->prev.extra)[0].changeType, "big");
  EXPECT_EQ((*r->prev.extra)[0].priority, 2);
  // A missing changeType stays unset instead of becoming a text, so it must be tested before it is
  // dereferenced.
  EXPECT_FALSE((*r->prev.extra)[1].changeType);
  EXPECT_EQ((*r->prev.extra)[1].priority, 0);
  EXPECT_EQ(r->next.resourceId, "T2");
  EXPECT_EQ(r->key, "") << "tool sides have no key";
}

TEST(ChangeoverRecord, SpecSidesAndUnionSpecRecords) {
  const auto s = spec("A", "B", "C", "D");
  // A spec side joins its key and then its name: "A" and "B" give "AB".
  EXPECT_EQ(s->prev.getKey(), "AB");
  EXPECT_EQ(s->prev.value, Json::Value(1));
  EXPECT_EQ(s->next.value, Json::Value("x"));

  // A union record has lists of specs and switch infos where the others have two fixed sides. Each
  // switch info names in "effective" the side it belongs to and carries its own duration.
  const auto u = switchDecoded<aps::SwitchDurInfoForSpecV2>(R"({"resourceId": "M1", "priority": 4,
      "specs": [{"key": "k", "name": "n", "prev": "*", "next": "="}],
      "switchInfos": [{"effective": "prev", "dur": "01:00:00"}]})");
  EXPECT_EQ(u->priority, 4);
  EXPECT_EQ(u->type, aps::SwitchTypeEnum::CLEANING_DISINFECTION);
  ASSERT_EQ(u->specs.size(), 1u);
  EXPECT_EQ(u->specs[0].next, "=");
  ASSERT_EQ(u->switchInfos.size(), 1u);
  EXPECT_EQ(u->switchInfos[0].effective, "prev");
  EXPECT_EQ(u->switchInfos[0].dur, hours(1));
}

TEST(ChangeoverRecord, BadRecordsNameTheFailingKey) {
  struct Case {
    const char* name;
    std::string json;
    bool unionSpec;
    // The text the message must start with. For a fault inside a side this is the outer key: a
    // missing productId is reported from "prev" on.
    const char* path;
    // A text that may stand anywhere in the message, so the rows do not depend on its full
    // wording.
    const char* what;
  };
  const std::string sides = R"("prev": {"series": "S", "productId": "P"}, "next": {"series": "S", "productId": "Q"})";
  const std::vector<Case> cases = {
      {"no resourceId", "{" + sides + "}", false, "resourceId", "not found"},
      {"no next side", R"({"resourceId": "M1", "prev": {"series": "S", "productId": "P"}})", false, "next",
       "not found"},
      {"side without productId", R"({"resourceId": "M1", "prev": {"series": "S"}, "next": {"series": "S", "productId": "Q"}})",
       false, "prev", "productId"},
      {"range without end", R"({"resourceId": "M1", "prev": {"series": "S", "productId": "P",
          "allowedTimeRanges": [{"beginTime": "08:00:00"}]}, "next": {"series": "S", "productId": "Q"}})",
       false, "prev", "endTime"},
      {"unknown key", R"({"resourceId": "M1", "colour": 1, )" + sides + "}", false, "", "colour"},
      {"union spec without priority", R"({"resourceId": "M1", "specs": [], "switchInfos": []})", true, "priority",
       "not found"},
      {"union spec specs not a list", R"({"resourceId": "M1", "priority": 1, "specs": {}, "switchInfos": []})", true,
       "specs", "should be a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto thrown = thrownBy([&] {
      // The two record types share one table, and the flag picks which of them decodes the row.
      if (c.unionSpec) {
        switchDecoded<aps::SwitchDurInfoForSpecV2>(c.json);
      } else {
        switchDecoded<ProductRecord>(c.json);
      }
    });
    // Without an exception there is no message to look into, so the row stops the test here.
    ASSERT_TRUE(thrown.thrown);
    // rfind with position 0 can match just at the start of the text, which makes this a "starts
    // with" test.
    EXPECT_EQ(thrown.what.rfind(c.path, 0), 0u) << thrown.what;
    EXPECT_NE(thrown.what.find(c.what), std::string::npos) << thrown.what;
  }
}

// ---- tables ----------------------------------------------------------------------

TEST(SwitchTables, ProductRecordsWithAnyWildcardAreKeptApart) {
  struct Case {
    const char* prevSeries;
    const char* prevId;
    const char* nextSeries;
    const char* nextId;
    bool wildcard;
  };
  // "*", "!" and "=" each make a record a wildcard one, and the marked rows put a symbol in each
  // of the four fields in turn. A field counts when it is the whole symbol: "**" is ordinary text,
  // and that record goes to the plain list.
  const std::vector<Case> cases = {
      {"S1", "P1", "S2", "P2", false}, {"*", "P1", "S2", "P2", true}, {"S1", "!", "S2", "P2", true},
      {"S1", "P1", "=", "P2", true},   {"S1", "P1", "S2", "*", true}, {"**", "P1", "S2", "P2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prevSeries) + c.prevId + "->" + c.nextSeries + c.nextId);
    // New tables for each row, so the sizes below count one record and the first isValid sees
    // empty stores.
    SwitchDur tables(false);
    EXPECT_FALSE(tables.isValid());
    const auto r = product(c.prevSeries, c.prevId, c.nextSeries, c.nextId);
    tables.addSwitchDur(r);
    EXPECT_TRUE(tables.isValid());
    // The two checks together show that a record lands in exactly one of the two lists.
    EXPECT_EQ(tables.wildcardProductSwitchDurs.size(), c.wildcard ? 1u : 0u);
    EXPECT_EQ(tables.productSwitchDurs.size(), c.wildcard ? 0u : 1u);
  }
}

TEST(SwitchTables, ValidityCountsEveryStore) {
  // The constructor argument is the noSwitchIfSameProduct flag. It is a setting, not content, so
  // setting it does not make the tables valid.
  SwitchDur empty(true);
  EXPECT_FALSE(empty.isValid());
  EXPECT_TRUE(empty.noSwitchIfSameProduct);

  SwitchDur tools(false);
  // Pushed straight into the list without addSwitchDur, so isValid has to look at the stores
  // themselves and not at something noted while adding.
  tools.toolSwitchDurs.push_back(boost::make_shared<ToolRecord>());
  EXPECT_TRUE(tools.isValid());
  SwitchDur unionSpecs(false);
  unionSpecs.unionSpecSwitchDurs.push_back(boost::make_shared<aps::SwitchDurInfoForSpecV2>());
  EXPECT_TRUE(unionSpecs.isValid());

  SwitchDur switches(false);
  // This store is a pointer to a list, unlike the others, so isValid meets three states: no list,
  // an empty list and a filled one. Just the last counts as content.
  switches.productSwitches = boost::make_shared<std::vector<boost::shared_ptr<SwitchDur::ProductSwitch>>>();
  EXPECT_FALSE(switches.isValid()) << "a present but empty list holds nothing";
  switches.productSwitches->push_back(boost::make_shared<SwitchDur::ProductSwitch>());
  EXPECT_TRUE(switches.isValid());
}

TEST(SwitchTables, SpecRecordsAreIndexedByPairKeyKeepingDuplicates) {
  SwitchDur tables(false);
  const auto first = spec("k", "n", "k", "n");
  // Equal in content to the first but a separate object. Adding it must neither replace the first
  // nor be dropped.
  const auto second = spec("k", "n", "k", "n");
  // The previous side joins to "knk" and the next side adds "n", which gives "knkn". The other two
  // records reach the same text from "kn" and "kn".
  const auto other = spec("k", "nk", "", "n");
  tables.addSwitchDur(first);
  tables.addSwitchDur(second);
  tables.addSwitchDur(other);
  // The list keeps the order of adding. Shared pointers compare by address, so this also shows
  // that the records themselves were stored.
  EXPECT_EQ(tables.specSwitchDurs, (std::vector<boost::shared_ptr<SpecRecord>>{first, second, other}));
  const auto found = tables.specSwitchDurIndex.equal_range("knkn");
  // Collected into a set because the order of entries under one index key is not part of what is
  // checked.
  std::set<SpecRecord*> under;
  for (auto it = found.first; it != found.second; ++it) under.insert(it->second.get());
  EXPECT_EQ(under, (std::set<SpecRecord*>{first.get(), second.get(), other.get()}))
      << "keys are joined without separators, so these three meet";
  EXPECT_EQ(tables.specSwitchDurIndex.count("knkn"), 3u);
}

TEST(SwitchTables, ACopySharesTheRecordsAndSortsByKey) {
  SwitchDur tables(true);
  // Added in descending key order, "S2PS1P" before "S1PS2P", so the sort below has something to
  // change.
  tables.addSwitchDur(product("S2", "P", "S1", "P"));
  tables.addSwitchDur(product("S1", "P", "S2", "P"));
  const SwitchDur copy(tables);
  EXPECT_TRUE(copy.noSwitchIfSameProduct);
  ASSERT_EQ(copy.productSwitchDurs.size(), 2u);
  // Copying the tables copies the pointers. A change to a record made through one table shows in
  // the other.
  EXPECT_EQ(copy.productSwitchDurs[0], tables.productSwitchDurs[0]) << "same record, not a copy";

  // The copied tables are const, so the sort works on a separate list of pointers and leaves their
  // order alone.
  std::vector<boost::shared_ptr<ProductRecord>> sorted = copy.productSwitchDurs;
  std::sort(sorted.begin(), sorted.end(), SwitchDur::SwitchWrapper());
  EXPECT_EQ(sorted[0]->key, "S1PS2P");
  EXPECT_EQ(sorted[1]->key, "S2PS1P");
}

TEST(SwitchTables, AResultSwitchReportsItsExtrasAsJson) {
  // Starts with one default extra. Its changeType stays unset and is therefore left out of the
  // JSON, while the priority is written.
  auto extras = boost::make_shared<std::vector<aps::SwitchBase::Extra>>(1);
  (*extras)[0].changeCategory = "mould";
  (*extras)[0].priority = 2;
  const SwitchDur::Result::Switch withExtras(minutes(5), nullptr, extras);
  EXPECT_EQ(withExtras.json, parseJson(R"([{"changeCategory": "mould", "priority": 2}])"));
  // Without extras the JSON is null, not an empty array, so a reader can tell that there is
  // nothing to report.
  EXPECT_TRUE(SwitchDur::Result::Switch(minutes(5), nullptr, nullptr).json.isNull());
}

// ---- towards the neighbours of a placement ------------------------------------------

// Answers every pair with fixed durations and records what it was asked.
struct FixedSwitchCalculator : aps::ISwitchingTimeCalculator {
  // Mutable because getSwitchTime is const yet has to note each question. The entries are copies
  // that point at placements, so those must still be alive when a test compares them.
  mutable std::vector<Parameter> asked;
  // One shared result is returned for every question. The fixture fills it in during SetUp, and
  // later changes to it would show in answers already given.
  boost::shared_ptr<SwitchDur::Result> answer = boost::make_shared<SwitchDur::Result>();
  boost::shared_ptr<SwitchDur::Result> getSwitchTime(const Parameter& p) const override {
    asked.push_back(p);
    return answer;
  }
};

// Every placement gets a process piece of an hour and, where its main
// resource takes them, a setup and a cleanup piece of ten minutes.
struct ThreePieces : aps::PropertyCalculator {
  // The cast is unchecked and holds because the placements in these tests are all
  // OperationSchedules.
  bool calProcessDur(Parameter& p) const override {
    static_cast<OperationSchedule*>(p.schedule)->processSchedule(hours(1));
    return true;
  }
  // Adds a setup or cleanup piece where the schedule supports that kind of sub-task, and leaves
  // the others out.
  bool updateSwitchDur(Parameter& p) const override {
    auto* s = static_cast<OperationSchedule*>(p.schedule);
    if (s->supportSubTask(ScheduleTypeEnum::setupSchedule)) s->setupSchedule(minutes(10));
    if (s->supportSubTask(ScheduleTypeEnum::cleanupSchedule)) s->cleanupSchedule(minutes(10));
    return true;
  }
  // Gives the same ten minutes as updateSwitchDur, so a duration asked for in advance agrees with
  // the piece that is made later.
  time_duration getSetupDur(const aps::Operation&, aps::CandidateResources::Candidate) const override {
    return minutes(10);
  }
  time_duration getCleanupDur(const aps::Operation&, aps::CandidateResources::Candidate) const override {
    return minutes(10);
  }
};

class SwitchNeighbourTest : public testing::Test {
 protected:
  void SetUp() override {
    // CalculatorMgr is shared by the whole process, so the calculators in place are kept before
    // they are replaced.
    savedProperty = aps::CalculatorMgr::instance().propertyCalculator;
    savedSwitching = aps::CalculatorMgr::instance().switchingTimeCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<ThreePieces>();
    // The same object that the tests read through "switching", so its list shows the questions
    // asked in the running test.
    aps::CalculatorMgr::instance().switchingTimeCalculator = switching;
    resource("M1");
    resource("M2");
    // The two halves differ in duration, JSON and ranges: 7 minutes, "after" and a range against 9
    // minutes, "before" and none. A swap of first and second would show in any of them.
    auto& answer = *switching->answer;
    answer.first = SwitchDur::Result::Switch(minutes(7), ranges, nullptr);
    // Set after construction, since a switch built without extras has null JSON.
    answer.first.json = "after";
    answer.second = SwitchDur::Result::Switch(minutes(9), nullptr, nullptr);
    answer.second.json = "before";
  }
  // GoogleTest runs this after a failed assertion too, so the test calculators do not leak into
  // later tests.
  void TearDown() override {
    aps::CalculatorMgr::instance().propertyCalculator = savedProperty;
    aps::CalculatorMgr::instance().switchingTimeCalculator = savedSwitching;
  }

  // Makes a resource that takes all three kinds of piece and files it under its id. It must run
  // before candidate() is asked for that id.
  void resource(const std::string& id) {
    auto r = boost::make_shared<aps::Resource>(false);
    r->resourceId = id;
    for (auto t : {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule})
      r->subTaskTypes.insert(objweave::EnumHelper<ScheduleTypeEnum>(t));
    r->availableTimes = aps::Resource::Block(at(0), at(24), 1);
    // Called once the id, the sub-task types and the available times are set.
    r->init(true);
    resources[id] = r;
  }

  // A committed placement of `op` on `main` (and `tool`) from `begin`:
  // setup, process, cleanup back to back; the tool plan gets the pieces it
  // takes too.
  boost::shared_ptr<OperationSchedule> placed(RecordingOperation& op, const std::string& main, ptime begin,
                                              const std::string& tool = "") {
    std::vector<aps::CandidateResources::Candidate> tools;
    if (!tool.empty()) tools.push_back(candidate(tool, false));
    auto s = aps::TBQ_SharedNew<OperationSchedule>(op, candidate(main, true), tools);
    s->init();
    // Each piece starts where the one before it ended. With ten minutes of setup, an hour of
    // process and ten minutes of cleanup, the placement ends eighty minutes after begin.
    ptime t = begin;
    for (aps::WorkSchedule* piece : s->getWorkSchedules()) {
      const time_duration d = piece->getStaticDur();
      piece->setTimeBlock(aps::Schedule::Block(t, t + d, 1));
      // The dynamic duration is set to the length of the block, so the two agree for every piece.
      piece->setDynamicDur(d);
      t += d;
    }
    // Comes last, when each piece has its time block, so the placement is committed with complete
    // times.
    s->setAssigned();
    return s;
  }

  // The flag decides between main and tool resource. resources.at throws for an id that resource()
  // has not filed, so a mistyped id stops the test at once.
  aps::CandidateResources::Candidate candidate(const std::string& id, bool main) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = id;
    record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(main ? aps::ResourceTypeEnum::mainResource
                                                                                : aps::ResourceTypeEnum::toolResource);
    return boost::make_shared<aps::CandidateResource>(record, resources.at(id));
  }

  // The question a placement of `op` on M1 between begin and end asks of
  // the plan of `plan`.
  SwitchDur::NeighborSchedule ask(RecordingOperation& op, const std::string& plan, ptime begin, ptime end) {
    // Built but neither initialised nor assigned: it asks about a place without taking one on the
    // plan.
    auto s = aps::TBQ_SharedNew<OperationSchedule>(op, candidate("M1", true),
                                                   std::vector<aps::CandidateResources::Candidate>{});
    // The fixture keeps the placement alive after this returns, because the recorded questions are
    // compared with its address.
    asking = s;
    SwitchDur::Parameter p;
    // The plan asked need not be that of M1, the main resource of the placement. Asking a tool's
    // plan is how a test reaches neighbours that stand on another main resource.
    p.solution = resources.at(plan)->getCurentSolution().get();
    p.schedule = s.get();
    p.end = end;
    p.begin = begin;
    return tables.getDurInfo(p);
  }

  // Checks every field of one side, so a value left over in a duration, JSON or range is found
  // even when no neighbour is set.
  static void expectEmpty(const SwitchDur::NeighborSchedule::InnerType& side) {
    EXPECT_EQ(side.piece, nullptr);
    EXPECT_FALSE(side.neighbour);
    EXPECT_EQ(side.firstDur, time_duration(0, 0, 0));
    EXPECT_EQ(side.secondDur, time_duration(0, 0, 0));
    EXPECT_TRUE(side.firstJson.isNull());
    EXPECT_TRUE(side.secondJson.isNull());
    EXPECT_FALSE(side.firstRanges);
    EXPECT_FALSE(side.secondRanges);
  }

  // GoogleTest builds a new fixture for each test, so the list of questions starts empty every
  // time.
  boost::shared_ptr<FixedSwitchCalculator> switching = boost::make_shared<FixedSwitchCalculator>();
  boost::shared_ptr<std::vector<aps::TimeRange>> ranges =
      boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(8), hours(9)});
  boost::shared_ptr<aps::PropertyCalculator> savedProperty;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> savedSwitching;
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  boost::shared_ptr<OperationSchedule> asking;
  // Holds no records, so the durations in the answers come from the fixed calculator or from the
  // neighbours' pieces.
  SwitchDur tables{false};
};

TEST_F(SwitchNeighbourTest, NeighboursOnTheSameMainResourceAskTheCalculator) {
  // Declared before the placements that are built on them, so the operations outlive the local
  // handles.
  RecordingOperation before("before");
  RecordingOperation after("after");
  RecordingOperation op("op");
  const auto prev = placed(before, "M1", at(6));
  const auto next = placed(after, "M1", at(12));

  const SwitchDur::NeighborSchedule info = ask(op, "M1", at(9), at(10));
  // Asserted, not just expected, because the next lines index both entries.
  ASSERT_EQ(switching->asked.size(), 2u);
  // The earlier placement is always "prev" in the question: first the neighbour and then the
  // asking placement, at the neighbour's end.
  EXPECT_EQ(switching->asked[0].prev, prev.get());
  EXPECT_EQ(switching->asked[0].next, asking.get());
  EXPECT_EQ(switching->asked[0].switchDur, &tables);
  EXPECT_EQ(switching->asked[0].time, prev->endTime());
  // Towards the following neighbour the asking placement takes the "prev" role, and the time is
  // the neighbour's begin.
  EXPECT_EQ(switching->asked[1].prev, asking.get());
  EXPECT_EQ(switching->asked[1].next, next.get());
  EXPECT_EQ(switching->asked[1].time, next->beginTime());

  EXPECT_EQ(info.prev.neighbour, prev);
  // The piece is the one that faces the asking placement: the cleanup of the neighbour before it
  // and the setup of the neighbour after it.
  EXPECT_EQ(info.prev.piece, prev->getSchedule(ScheduleTypeEnum::cleanupSchedule));
  EXPECT_EQ(info.next.neighbour, next);
  EXPECT_EQ(info.next.piece, next->getSchedule(ScheduleTypeEnum::setupSchedule));
  // Both sides expect the same values because the calculator gives one fixed answer. The first
  // half lands in the first fields and the second half in the second fields on either side.
  for (const auto* side : {&info.prev, &info.next}) {
    EXPECT_EQ(side->firstDur, minutes(7));
    EXPECT_EQ(side->secondDur, minutes(9));
    EXPECT_EQ(side->firstJson, Json::Value("after"));
    EXPECT_EQ(side->secondJson, Json::Value("before"));
    EXPECT_EQ(side->firstRanges, ranges);
    EXPECT_FALSE(side->secondRanges);
  }
}

TEST_F(SwitchNeighbourTest, ANeighbourOnAnotherMainResourceKeepsItsOwnPieces) {
  resource("T1");
  RecordingOperation before("before");
  RecordingOperation after("after");
  RecordingOperation op("op");
  // Both stand on M2 and use T1 as a tool; the placement asks T1's plan.
  const auto prev = placed(before, "M2", at(6), "T1");
  const auto next = placed(after, "M2", at(12), "T1");
  // The marks differ per piece, so the JSON in the answer can be traced back to the piece it came
  // from.
  prev->getSchedule(ScheduleTypeEnum::cleanupSchedule)->setExtra(Json::Value("prev cleanup"));
  next->getSchedule(ScheduleTypeEnum::setupSchedule)->setExtra(Json::Value("next setup"));

  const SwitchDur::NeighborSchedule info = ask(op, "T1", at(9), at(10));
  // The asking placement stands on M1 and the neighbours on M2, so sharing the tool T1 is not
  // enough for the calculator to be asked.
  EXPECT_TRUE(switching->asked.empty());
  EXPECT_EQ(info.prev.neighbour, prev);
  // Ten minutes is the length of the neighbour's cleanup piece, not the 7 or 9 of the calculator.
  // It fills the first half, and the second half stays zero.
  EXPECT_EQ(info.prev.firstDur, minutes(10));
  EXPECT_EQ(info.prev.firstJson, Json::Value("prev cleanup"));
  EXPECT_EQ(info.prev.secondDur, time_duration(0, 0, 0));
  EXPECT_EQ(info.next.neighbour, next);
  // Mirrors the previous side: the setup of the following neighbour fills the second half, and the
  // first half stays zero.
  EXPECT_EQ(info.next.secondDur, minutes(10));
  EXPECT_EQ(info.next.secondJson, Json::Value("next setup"));
  EXPECT_EQ(info.next.firstDur, time_duration(0, 0, 0));
}

TEST_F(SwitchNeighbourTest, NoNeighbourOrAnInfiniteResourceGivesAnEmptyAnswer) {
  RecordingOperation op("op");
  SwitchDur::NeighborSchedule none = ask(op, "M1", at(9), at(10));
  expectEmpty(none.prev);
  expectEmpty(none.next);

  RecordingOperation before("before");
  placed(before, "M1", at(6));
  // Set after the placement is committed, so the plan has been used and the empty answer comes
  // from the resource being infinite.
  resources.at("M1")->setIsInfinity(true);
  SwitchDur::NeighborSchedule infinite = ask(op, "M1", at(9), at(10));
  expectEmpty(infinite.prev);
  expectEmpty(infinite.next);
  // Covers both questions above, since the list is not cleared between them.
  EXPECT_TRUE(switching->asked.empty());
}

TEST_F(SwitchNeighbourTest, OnlyAPreviousNeighbourFillsOnlyThePreviousSide) {
  RecordingOperation before("before");
  RecordingOperation op("op");
  const auto prev = placed(before, "M1", at(6));
  const SwitchDur::NeighborSchedule info = ask(op, "M1", at(9), at(10));
  EXPECT_EQ(info.prev.neighbour, prev);
  EXPECT_EQ(info.prev.firstDur, minutes(7));
  expectEmpty(info.next);
  // A side without a neighbour costs no question: the calculator is asked once, for the previous
  // side.
  EXPECT_EQ(switching->asked.size(), 1u);
}

}  // namespace
