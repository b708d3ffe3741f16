// The neighbours of a placed operation on its main resource, and the score
// that penalises a spec breaking between an operation and the one before it
// there.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScoredPlan.h"
#include "algorithm/localOptimizer/OperationContainer.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using evaluationtest::ScoredOperation;
using evaluationtest::ScoredPlan;
using testsupport::onDay;

// A machine with A, B and C one hour each from 08:00 on day 1; A is placed
// a second time after C, and `stranger` stands on the machine without
// being in its plan.
struct ContainerPlan {
  ContainerPlan() : machine(plan.resource("M1")) {
    for (const char* id : {"A", "B", "C"}) ops[id] = plan.operation(id);
    plan.place(ops["A"], machine, onDay(1, 8), onDay(1, 9));
    plan.place(ops["B"], machine, onDay(1, 9), onDay(1, 10));
    plan.place(ops["C"], machine, onDay(1, 10), onDay(1, 11));
    firstOfA = ops["A"]->getSchedule();
    plan.place(ops["A"], machine, onDay(1, 11), onDay(1, 12));
    ops["stranger"] = plan.operation("stranger");
    plan.place(ops["stranger"], machine, onDay(1, 13), onDay(1, 14), {}, false);
  }

  ScoredPlan plan;
  boost::shared_ptr<aps::Resource> machine;
  std::map<std::string, boost::shared_ptr<ScoredOperation>> ops;
  boost::shared_ptr<aps::OperationSchedule> firstOfA;
};

TEST(OperationContainer, WalksTheDistinctOperationsOfTheMainResourceFromTheOperation) {
  struct Case {
    const char* around;
    const char* walk;                   // 'n' next, 'p' prev
    std::vector<std::string> expected;  // "" for an empty answer
  };
  const std::vector<Case> cases = {
      {"A", "pn", {"", "B"}},             // first: nothing before, B after
      {"B", "pnn", {"A", "B", "C"}},
      {"C", "npp", {"", "C", "B"}},       // last: off the end, then C itself
      {"C", "nnnp", {"", "", "", "C"}},   // past the end it stays there
      {"A", "nnn", {"B", "C", ""}},       // A's second placement is not listed again
      {"stranger", "pn", {"C", ""}},      // not in the plan: the cursor starts past the end
  };
  ContainerPlan scene;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.around) + " " + c.walk);
    algorithm::OperationContainer container(scene.ops[c.around].get());
    std::vector<std::string> answers;
    for (const char* step = c.walk; *step; ++step) {
      const boost::shared_ptr<aps::Operation> got = *step == 'n' ? container.next() : container.prev();
      answers.push_back(got ? got->getId() : "");
    }
    EXPECT_EQ(c.expected, answers);
  }
}

// An operation P then the scored operation O on one machine; P's and O's
// specs, O's tags and the settings vary.
TEST(EvaluationFunctionForSpecBoundaries, PenalisesAChangedValueOfTheFirstContinuingSpecThePredecessorHas) {
  typedef std::map<std::string, Json::Value> Specs;
  struct Case {
    const char* what;
    const char* settings;
    Specs prevSpecs;
    Specs ownSpecs;
    std::vector<std::string> ownTags;
    double expected;
  };
  const char* const colourThenWidth =
      R"({"tags": ["paint"], "specsMustContinue": [{"name": "colour"}, {"name": "width"}]})";
  const std::vector<Case> cases = {
      {"changed value", colourThenWidth, {{"colour", "A"}}, {{"colour", "B"}}, {"paint"}, -10.0},
      {"same value", colourThenWidth, {{"colour", "A"}}, {{"colour", "A"}}, {"paint"}, 0.0},
      {"1 and 1.0 differ", colourThenWidth, {{"colour", 1}}, {{"colour", 1.0}}, {"paint"}, -10.0},
      {"predecessor lacks the first key: the second decides",
       colourThenWidth,
       {{"width", 5}},
       {{"colour", "A"}, {"width", 6}},
       {"paint"},
       -10.0},
      {"the first key it has decides, not a later one",
       colourThenWidth,
       {{"colour", "A"}, {"width", 5}},
       {{"colour", "A"}, {"width", 6}},
       {"paint"},
       0.0},
      {"the operation lacks the key", colourThenWidth, {{"colour", "A"}}, {{"width", 6}}, {"paint"}, 0.0},
      {"no continuing key on the predecessor", colourThenWidth, {{"size", "A"}}, {{"size", "B"}}, {"paint"}, 0.0},
      {"without a configured tag", colourThenWidth, {{"colour", "A"}}, {{"colour", "B"}}, {"dry"}, 0.0},
      {"empty tags",
       R"({"specsMustContinue": [{"name": "colour"}]})",
       {{"colour", "A"}},
       {{"colour", "B"}},
       {"paint"},
       0.0},
      {"the key part must match when given",
       R"({"tags": ["paint"], "specsMustContinue": [{"name": "colour", "key": "k"}]})",
       {{"colour", "A"}},
       {{"colour", "B"}},
       {"paint"},
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoredPlan plan;
    const auto machine = plan.resource("M1");
    const auto prev = plan.operation("P");
    const auto own = plan.operation("O");
    for (const auto& spec : c.prevSpecs) prev->specs.push_back(plan.spec(spec.first, spec.second));
    for (const auto& spec : c.ownSpecs) own->specs.push_back(plan.spec(spec.first, spec.second));
    for (const std::string& tag : c.ownTags) own->addTag(tag);
    plan.place(prev, machine, onDay(1, 8), onDay(1, 9));
    plan.place(own, machine, onDay(1, 10), onDay(1, 11));
    const auto function = aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
        aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, std::string(R"({"specBoundaries": )") + c.settings + "}");
    EXPECT_EQ(c.expected, function->getScore(own.get(), &plan.context));

    // The predecessor is first on the machine: nothing before it breaks.
    prev->addTag("paint");
    EXPECT_EQ(0.0, function->getScore(prev.get(), &plan.context));
  }
}

TEST(EvaluationFunctionForSpecBoundaries, BindsOnlyItsTwoKeys) {
  for (const char* json : {R"({"weight": 2})", R"({"timesWeightForDayInterval": []})"}) {
    SCOPED_TRACE(json);
    algorithm::EvaluationFunctionForSpecBoundaries function;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(json), function); });
    const std::string key = testsupport::parseJson(json).getMemberNames().front();
    EXPECT_EQ(" unknown json key:[" + key + "]", thrown.what);
  }

  algorithm::EvaluationFunctionForSpecBoundaries function;
  testsupport::decodeInto(
      testsupport::parseJson(R"({"tags": ["paint"], "specsMustContinue": [{"name": "colour", "key": "k"}]})"),
      function);
  const Json::Value written = testsupport::encodeOf(function);
  EXPECT_EQ((std::vector<std::string>{"specsMustContinue", "tags"}), written.getMemberNames());
  EXPECT_EQ("paint", written["tags"][0].asString());
  EXPECT_EQ("colour", written["specsMustContinue"][0]["name"].asString());

  algorithm::EvaluationFunctionForSpecBoundaries wrongType;
  const testsupport::Thrown thrown = testsupport::thrownBy(
      [&] { testsupport::decodeInto(testsupport::parseJson(R"({"specsMustContinue": [{"key": "k"}]})"), wrongType); });
  EXPECT_EQ("specsMustContinue.[0].name not found", thrown.what);
}

}  // namespace
