// The configuration module: its settings record, what a run installs in the
// context and the process-wide calculators, the single-name form of the
// resource-selection rules, and the errors that stop a chain being built.
#include "algorithm/module/ApsConfLoader.h"

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/DataDumper.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/objweave.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using algorithm::ApsConfLoader;
using aps::DirectionEnum;
using aps::OperationAssignEnum;
using testsupport::thrownBy;
using testsupport::timeOf;

// rankingOf casts to exactly this instantiation. If processSpec installed a comparator built from
// other template arguments, the cast would yield null and the tests would stop with a logic_error.
typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;

// Stand-ins for the two rule families, registered for the length of a test.
struct OrderProbe : aps::CompareStrategy<aps::OperationCompareParameter> {
  // Neither operation ever comes before the other. The tests only need a rule that can be found by
  // name, built and given settings; its ordering is not under test.
  bool natureLess(const aps::OperationCompareParameter&) const override { return false; }
};
struct RankProbe : aps::ResourceCompareStrategy {
  // A constant value puts all candidates level, so the weight and settings read from JSON are what
  // tells two probes apart.
  double getCompareValue(const CompareParameter&) const override { return 0; }
};

// Keeps the messages logged at exactly ERROR level, in logging order. Comparing the result with a
// whole list therefore checks the number of error lines as well as their text.
std::vector<std::string> errorLines(const testsupport::LogCapture& log) {
  std::vector<std::string> lines;
  for (const testsupport::LogCapture::Record& record : log.records()) {
    if (record.level == log4cplus::ERROR_LOG_LEVEL) lines.push_back(record.message);
  }
  return lines;
}

// The classes and settings of a rule list, as a configuration would write it back.
template <class Rules>
std::vector<std::string> describe(const Rules& rules) {
  // Two loaders build separate rule objects, so comparing their pointers would always differ.
  // Pairing the runtime class name with the settings written back as JSON lets equal
  // configurations compare equal; the order of the rules still counts.
  std::vector<std::string> described;
  for (const auto& rule : rules) {
    described.push_back(std::string(typeid(*rule).name()) + " " + rule->getJsonValue4Bind().toStyledString());
  }
  return described;
}

// Fixture that isolates each test from process-wide state: the two rule registers and the
// calculators held by CalculatorMgr. SetUp saves both and TearDown puts them back, while the
// static helpers build a loader from JSON and dig the installed objects out of a context.
class ApsConfLoaderTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The backups have to be taken before the probes are registered. Taken afterwards, they would
    // already contain orderProbe and rankProbe, and those names would outlive the test.
    scopes_.push_back(family(aps::RegistersKey::OPERATION_COMPARE).backup());
    scopes_.push_back(family(aps::RegistersKey::RESOURCE_COMPARE).backup());
    family(aps::RegistersKey::OPERATION_COMPARE).regClass<OrderProbe>("orderProbe");
    family(aps::RegistersKey::RESOURCE_COMPARE).regClass<RankProbe>("rankProbe");
    // A run replaces the process-wide calculators; later tests get the old ones back.
    property_ = aps::CalculatorMgr::instance().propertyCalculator;
    switching_ = aps::CalculatorMgr::instance().switchingTimeCalculator;
  }

  void TearDown() override {
    // Restoring also drops the manager's references to the calculators that the test's own runs
    // installed.
    aps::CalculatorMgr::instance().propertyCalculator = property_;
    aps::CalculatorMgr::instance().switchingTimeCalculator = switching_;
    // Letting go of the handles ends the probes' registration. It comes before the base class
    // tears down, mirroring the order in SetUp.
    scopes_.clear();
    TempDirTest::TearDown();
  }

  static objweave::ClassRegister& family(const std::string& key) {
    return aps::RegistersManager::getOrCreateRegister(key);
  }

  // Made the way a chain makes it: by name from the "Module" register.
  static boost::shared_ptr<ApsConfLoader> create(const std::string& settings) {
    // Wraps the settings under the module's registered name, so {"outputFolder": "out"} becomes
    // {"confLoader": {"outputFolder": "out"}}. Errors in the settings leave here as exceptions; a
    // module of another class gives an empty pointer, which is why callers assert the result
    // before using it.
    const auto module = aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
        aps::RegistersKey::MODULE, "{\"confLoader\": " + settings + "}");
    return boost::dynamic_pointer_cast<ApsConfLoader>(module);
  }

  // Throws instead of asserting because the ASSERT macros of GoogleTest only work in functions
  // returning void. The exception still fails the running test. The reference points into the
  // object the context holds, so don't keep it across another processSpec, which installs a new
  // parameter.
  static algorithm::DefaultSchedulingParameter& parameterOf(const aps::ApsContext& context) {
    auto* parameter = dynamic_cast<algorithm::DefaultSchedulingParameter*>(context.schedulingParameter.get());
    if (!parameter) throw std::logic_error("no scheduling parameter of this library");
    return *parameter;
  }

  static const WeightedComparator& rankingOf(const aps::ApsContext& context) {
    auto* ranking = dynamic_cast<const WeightedComparator*>(parameterOf(context).sortStrategyForResource.get());
    if (!ranking) throw std::logic_error("no weighted resource comparator");
    return *ranking;
  }

 private:
  // A shared_ptr<void> remembers how to destroy what it was created with, so the handles can be
  // stored without naming their type and still run their cleanup when the vector is cleared.
  std::vector<boost::shared_ptr<void>> scopes_;
  boost::shared_ptr<aps::PropertyCalculator> property_;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> switching_;
};

TEST_F(ApsConfLoaderTest, ANewRecordHoldsTheDefaultsAndACopySharesItsRules) {
  ApsConfLoader::Data4Bind record;
  EXPECT_EQ(DirectionEnum::Positive, record.scheduleDirection);
  EXPECT_EQ(OperationAssignEnum::Last, record.operationAssignStrategy);
  // These two bounds stand for an unlimited horizon, and a run without beginTime and endTime
  // passes them on unchanged to the scheduling parameter.
  EXPECT_EQ(timeOf("1990-01-01 00:00:00"), record.beginTime);
  EXPECT_EQ(timeOf("9999-01-01 00:00:00"), record.endTime);
  EXPECT_EQ("", record.outputFolder);
  EXPECT_EQ("", record.inputFolder);
  EXPECT_FALSE(record.dumpDebugDetail);
  EXPECT_FALSE(record.noSwitchIfSameProduct);
  EXPECT_FALSE(record.inWorkOrder);
  EXPECT_TRUE(record.operatorSortStrategy.empty());
  EXPECT_TRUE(record.resourceSelectionStrategy.empty());

  const boost::shared_ptr<ApsConfLoader> loader = create(
      R"({"outputFolder": "out", "operatorSortStrategy": [{"orderProbe": {}}],
          "resourceSelectionStrategy": [{"rankProbe": {}}]})");
  ASSERT_TRUE(loader);
  // Taken by value on purpose. The list elements are pointers, so the equalities below hold only
  // if the copy refers to the very same rule objects, not merely to rules with equal settings.
  const ApsConfLoader::Data4Bind copy = loader->getData4Bind();
  ASSERT_EQ(1u, copy.operatorSortStrategy.size());
  ASSERT_EQ(1u, copy.resourceSelectionStrategy.size());
  EXPECT_EQ(loader->getData4Bind().operatorSortStrategy[0], copy.operatorSortStrategy[0]);
  EXPECT_EQ(loader->getData4Bind().resourceSelectionStrategy[0], copy.resourceSelectionStrategy[0]);
}

TEST_F(ApsConfLoaderTest, AnOutputFolderAlonePlansForwardsWithLastOverTheWholeHorizon) {
  // outputFolder is the one key that has to be given; leaving it out is an error, as
  // ConfigurationErrorsNameTheirKey shows. All else checked here comes from defaults.
  const boost::shared_ptr<ApsConfLoader> loader = create(R"({"outputFolder": "out"})");
  ASSERT_TRUE(loader);
  aps::ApsContext context;
  loader->processSpec(&context);

  const algorithm::DefaultSchedulingParameter& parameter = parameterOf(context);
  EXPECT_EQ(timeOf("1990-01-01 00:00:00"), parameter.beginTime);
  EXPECT_EQ(timeOf("9999-01-01 00:00:00"), parameter.endTime);
  ASSERT_TRUE(parameter.scheduleDirection);
  EXPECT_EQ(DirectionEnum::Positive, *parameter.scheduleDirection);
  EXPECT_TRUE(dynamic_cast<algorithm::OperationAssignStrategy4LastAssignable*>(
      parameter.assignStrategyForOperation.get()));
  ASSERT_TRUE(parameter.sortStrategyForOperation);
  // Without operation rules there is still a strategy object, just with an empty list, so code
  // using the parameter need not handle a null strategy for this case.
  EXPECT_TRUE(parameter.sortStrategyForOperation->strategies.empty());
  EXPECT_FALSE(parameter.sortStrategyForOperation->inWorkOrder);
  EXPECT_TRUE(rankingOf(context).strategies.empty());
  EXPECT_EQ(2, rankingOf(context).compare({})) << "no rule: every pair of candidates is equal";

  ASSERT_TRUE(context.dataDumper);
  EXPECT_EQ("out", context.dataDumper->directory());
  EXPECT_EQ("./input", context.inputFolder);
  EXPECT_FALSE(context.dumpDebugDetail);
  EXPECT_FALSE(context.noSwitchIfSameProduct);
  // The calculators are installed in the process-wide manager and not in the context, so they are
  // looked up there. The casts check the concrete class and also fail on null.
  EXPECT_TRUE(dynamic_cast<algorithm::SchedulePropertyCalculator*>(
      aps::CalculatorMgr::instance().propertyCalculator.get()));
  EXPECT_TRUE(dynamic_cast<algorithm::DefaultSwitchingTimeCalculator*>(
      aps::CalculatorMgr::instance().switchingTimeCalculator.get()));
}

TEST_F(ApsConfLoaderTest, EveryKeyIsAppliedAndTheRulesAreSharedNotCopied) {
  // Every enum, time and flag differs from its default, so a key that was read but not applied
  // would show up as the default value. orderProbe appears twice to show that repeated rule names
  // are kept as separate entries.
  const boost::shared_ptr<ApsConfLoader> loader = create(R"({
      "scheduleDirection": "Reverse", "operationAssignStrategy": "EarliestAvailable",
      "beginTime": "2021-03-04 00:00:00", "endTime": "2021-03-11 00:00:00",
      "outputFolder": "/tmp/plans", "inputFolder": "data/in",
      "dumpDebugDetail": true, "noSwitchIfSameProduct": true, "inWorkOrder": true,
      "operatorSortStrategy": [{"orderProbe": {"rule": "DESC"}}, {"orderProbe": {}}],
      "resourceSelectionStrategy": [{"rankProbe": {"weight": 2}}]})");
  ASSERT_TRUE(loader);
  aps::ApsContext context;
  loader->processSpec(&context);

  const algorithm::DefaultSchedulingParameter& parameter = parameterOf(context);
  EXPECT_EQ(timeOf("2021-03-04 00:00:00"), parameter.beginTime);
  EXPECT_EQ(timeOf("2021-03-11 00:00:00"), parameter.endTime);
  // The configured name and the class differ: EarliestAvailable selects the FreeTime strategy,
  // whereas the default Last selects LastAssignable.
  EXPECT_TRUE(dynamic_cast<algorithm::OperationAssignStrategy4FreeTime*>(parameter.assignStrategyForOperation.get()));
  ASSERT_TRUE(parameter.scheduleDirection);
  EXPECT_EQ(DirectionEnum::Reverse, *parameter.scheduleDirection);
  const aps::DefaultOperationSelectStrategy& selection = *parameter.sortStrategyForOperation;
  EXPECT_EQ(parameter.scheduleDirection, selection.direction) << "the direction is handed over last";
  EXPECT_TRUE(selection.inWorkOrder);
  // Compares the pointers in order, so it holds only if the run hands over the loader's own rule
  // objects instead of rebuilding them.
  EXPECT_EQ(loader->getData4Bind().operatorSortStrategy, selection.strategies);
  ASSERT_EQ(2u, selection.strategies.size());
  // The JSON key "rule" ends up in the member called order.
  EXPECT_EQ(aps::CompareOrderEnum::DESC, selection.strategies[0]->order);
  EXPECT_EQ(loader->getData4Bind().resourceSelectionStrategy, rankingOf(context).strategies);
  ASSERT_EQ(1u, rankingOf(context).strategies.size());
  EXPECT_EQ(2.0, rankingOf(context).strategies[0]->weight);

  EXPECT_EQ("/tmp/plans", context.dataDumper->directory());
  EXPECT_EQ("data/in", context.inputFolder) << "a relative folder stays relative";
  EXPECT_TRUE(context.dumpDebugDetail);
  EXPECT_TRUE(context.noSwitchIfSameProduct);
}

TEST_F(ApsConfLoaderTest, ASecondRunReplacesParameterDumperAndCalculators) {
  const boost::shared_ptr<ApsConfLoader> loader =
      create(R"({"outputFolder": "out", "resourceSelectionStrategy": [{"rankProbe": {}}]})");
  ASSERT_TRUE(loader);
  aps::ApsContext context;
  const auto constructed = context.schedulingParameter;
  loader->processSpec(&context);
  // These copies also keep the first run's objects alive through the second run. Were they freed,
  // a new object could land at the same address and the inequality checks below would mean
  // nothing.
  const auto parameter = context.schedulingParameter;
  const auto dumper = context.dataDumper;
  const auto property = aps::CalculatorMgr::instance().propertyCalculator;
  const auto switching = aps::CalculatorMgr::instance().switchingTimeCalculator;
  const auto rule = rankingOf(context).strategies.at(0);
  EXPECT_NE(constructed, parameter);

  // The same loader may run again on the same context: the parameter, dumper and both calculators
  // are built anew on each run, while the rules come from the settings record made once at
  // creation.
  loader->processSpec(&context);
  EXPECT_NE(parameter, context.schedulingParameter);
  EXPECT_NE(dumper, context.dataDumper);
  EXPECT_NE(property, aps::CalculatorMgr::instance().propertyCalculator);
  EXPECT_NE(switching, aps::CalculatorMgr::instance().switchingTimeCalculator);
  EXPECT_EQ(rule, rankingOf(context).strategies.at(0)) << "the configured rules live as long as the module";
}

// A test rule and a rule of the library alike.
TEST_F(ApsConfLoaderTest, ARuleNameGivenAsTextIsAOneElementListAndOneErrorLine) {
  for (const std::string name : {"rankProbe", "earliestAvailable"}) {
    SCOPED_TRACE(name);
    const boost::shared_ptr<ApsConfLoader> listed =
        create(R"({"outputFolder": "out", "resourceSelectionStrategy": [{")" + name + R"(": {}}]})");
    // Capturing starts after the list form has been created, so the log holds only what the
    // single-name form writes.
    testsupport::LogCapture log;
    const boost::shared_ptr<ApsConfLoader> named =
        create(R"({"outputFolder": "out", "resourceSelectionStrategy": ")" + name + R"("})");
    ASSERT_TRUE(listed);
    ASSERT_TRUE(named);
    const auto& rules = named->getData4Bind().resourceSelectionStrategy;
    ASSERT_EQ(1u, rules.size());
    EXPECT_EQ(describe(listed->getData4Bind().resourceSelectionStrategy), describe(rules));
    // A bare name is treated as if it had been written with an empty settings object, as in
    // {"rankProbe": {}}.
    EXPECT_EQ(Json::Value(Json::objectValue), rules[0]->getObjProperty()["originParameter"]);
    const std::vector<std::string> listError = {
        "resourceSelectionStrategy.resourceSelectionStrategy should be a object array"};
    // The value is first read as a list, which fails and logs this line; only then is it tried as
    // a name. The line therefore appears even though the loader is created successfully.
    EXPECT_EQ(listError, errorLines(log));
  }
}

TEST_F(ApsConfLoaderTest, ConfigurationErrorsNameTheirKey) {
  struct Case {
    const char* settings;
    const char* error;
  };
  // After the first two, each case supplies outputFolder, so the error reported is the one its
  // other key provokes. Enum names are case-sensitive: "positive" is refused where "Positive" is
  // accepted. The enum messages contain mangled type names, so their expected text depends on the
  // compiler's ABI.
  const std::vector<Case> cases = {
      {R"({})", "outputFolder not found"},
      {R"({"outputFolder": null})", "outputFolder not found"},
      {R"({"outputFolder": "out", "scheduleDirection": "positive"})",
       "scheduleDirection N3aps13DirectionEnum4TypeE value is [positive]"},
      {R"({"outputFolder": "out", "operationAssignStrategy": "earliestAvailable"})",
       "operationAssignStrategy N3aps19OperationAssignEnum4TypeE value is [earliestAvailable]"},
      {R"({"outputFolder": "out", "beginTime": "tomorrow"})", "beginTime cant not parse [tomorrow] as time"},
      {R"({"outputFolder": "out", "beginTime": "2026-01-31 00:00:00", "endTime": "2026-01-05 00:00:00"})",
       "endTime [2026-01-05 00:00:00] lies before beginTime [2026-01-31 00:00:00]"},
      {R"({"outputFolder": "out", "colour": "red"})", " unknown json key:[colour]"},
      // Only the resource-selection rules take a single name.
      {R"({"outputFolder": "out", "operatorSortStrategy": "orderProbe"})",
       "operatorSortStrategy.operatorSortStrategy should be a object array"},
      {R"({"outputFolder": "out", "operatorSortStrategy": [{"nowhere": {}}]})",
       "operatorSortStrategy nowhere miss register"},
      {R"({"outputFolder": "out", "resourceSelectionStrategy": "nowhere"})",
       "resourceSelectionStrategy nowhere miss register"},
      // Neither a list nor a name: the list's own error, not a text conversion's.
      {R"({"outputFolder": "out", "resourceSelectionStrategy": 7})",
       "resourceSelectionStrategy.resourceSelectionStrategy should be a object array"},
      {R"({"outputFolder": "out", "resourceSelectionStrategy": {"rankProbe": {}}})",
       "resourceSelectionStrategy.resourceSelectionStrategy should be a object array"},
      {R"({"outputFolder": "out", "resourceSelectionStrategy": [{"rankProbe": {"colour": "red"}}]})",
       "resourceSelectionStrategy.0 unknown json key:[colour]"},
      {R"({"outputFolder": "out", "resourceSelectionStrategy": ["rankProbe"]})",
       "resourceSelectionStrategy.resourceSelectionStrategy should be a object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    testsupport::LogCapture quiet;  // the list's error is logged before the text is tried
    // Creating the module is enough to raise each of these errors; processSpec is never called.
    // The whole message is compared, so rewording an error means changing its case here.
    const testsupport::Thrown thrown = thrownBy([&] { create(c.settings); });
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(c.error, thrown.what);
  }
}

TEST_F(ApsConfLoaderTest, WithoutOutputFolderTheChainStopsBeforeAnyModuleRuns) {
  // The faulty confLoader stands second, behind a module with valid settings. This shows that the
  // whole chain is built before its first module runs.
  writeFile("conf.json", R"({"modules": [{"timeBoundaryUpdateModule": {}}, {"confLoader": {}}]})");
  const testsupport::Thrown thrown = thrownBy([] {
    // conf.json and dump are relative paths, so the test relies on the working directory being the
    // one writeFile writes to. Building the executor and running it both sit inside the lambda, so
    // an error from either step is caught.
    libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                        true);
    executor.process<aps::ApsContext>();
  });
  ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
  EXPECT_NE(std::string::npos, thrown.what.find("outputFolder not found")) << thrown.what;
  // The absence of a dump folder is taken as the sign that no module got as far as running.
  EXPECT_FALSE(boost::filesystem::exists("dump"));
}

TEST_F(ApsConfLoaderTest, WhatTheModuleWritesBackCreatesTheSameSetup) {
  // The resource rule is given as a bare name, so the round trip also covers what that short form
  // becomes when it is written back.
  const boost::shared_ptr<ApsConfLoader> first = create(R"({
      "scheduleDirection": "Reverse", "operationAssignStrategy": "EarliestAvailable",
      "beginTime": "2021-03-04 00:00:00", "outputFolder": "out", "inputFolder": "in",
      "noSwitchIfSameProduct": true, "operatorSortStrategy": [{"orderProbe": {"rule": "DESC"}}],
      "resourceSelectionStrategy": "rankProbe"})");
  ASSERT_TRUE(first);
  const Json::Value written = first->getJsonValue4Bind();
  ASSERT_TRUE(written.isMember("confLoader")) << written.toStyledString();
  // create adds the "confLoader" wrapper itself, so only the inner object is passed on.
  const boost::shared_ptr<ApsConfLoader> second = create(written["confLoader"].toStyledString());
  ASSERT_TRUE(second);
  // Equal JSON alone would not notice a setting lost in the first write, since both sides would
  // then lack it. The checks below compare the second record with the values originally
  // configured.
  EXPECT_EQ(written, second->getJsonValue4Bind());
  const ApsConfLoader::Data4Bind& record = second->getData4Bind();
  EXPECT_EQ(DirectionEnum::Reverse, record.scheduleDirection);
  EXPECT_EQ(OperationAssignEnum::EarliestAvailable, record.operationAssignStrategy);
  EXPECT_EQ(timeOf("2021-03-04 00:00:00"), record.beginTime);
  EXPECT_EQ("in", record.inputFolder);
  EXPECT_TRUE(record.noSwitchIfSameProduct);
  EXPECT_EQ(1u, record.resourceSelectionStrategy.size());
}

}  // namespace
