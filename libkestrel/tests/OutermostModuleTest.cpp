// The record of the outermost running module: which module's run the process
// is inside of, whichever road an inner module is run by (its `process`, its
// work called directly, a chain, a worker thread), and that the place is
// given back on every exit.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "libkestrel/module/ChainedModule.h"
#include "libkestrel/module/ModuleData.h"
#include "libkestrel/module/OutermostModule.h"
#include "testsupport/TempDirTest.h"

namespace {

using libkestrel::OutermostModule;

// A module whose work is a callable; it notes what the record said of it.
class Probe : public libkestrel::Module {
 public:
  std::function<void(libkestrel::ModuleData*)> work;
  std::vector<bool> nested;  // isNested(*this) at each run

  void processImp(libkestrel::ModuleData* data) override {
    nested.push_back(OutermostModule::isNested(*this));
    if (work) work(data);
  }
};

class OutermostModuleTest : public testsupport::TempDirTest {
 protected:
  libkestrel::ModuleData data;
};

TEST_F(OutermostModuleTest, TheOuterModuleHoldsThePlaceWhicheverRoadRunsAnInnerOne) {
  Probe outer;
  Probe inner;
  std::vector<const libkestrel::Module*> holders;
  outer.work = [&](libkestrel::ModuleData* d) {
    holders.push_back(OutermostModule::holder());
    inner.process(d);    // through the framework wrapper
    inner.processImp(d);  // its work called directly
    holders.push_back(OutermostModule::holder());
  };
  EXPECT_EQ(nullptr, OutermostModule::holder());
  outer.process(&data);
  EXPECT_EQ(nullptr, OutermostModule::holder()) << "given back when the outer run ends";
  EXPECT_EQ((std::vector<bool>{false}), outer.nested);
  EXPECT_EQ((std::vector<bool>{true, true}), inner.nested);
  EXPECT_EQ((std::vector<const libkestrel::Module*>{&outer, &outer}), holders) << "the inner run took nothing";

  inner.nested.clear();
  inner.processImp(&data);
  EXPECT_EQ(std::vector<bool>{false}, inner.nested) << "work called outside any module run is not nested";
}

TEST_F(OutermostModuleTest, ChainsOnlyGroupStepsAndEachStepIsOutermostInTurn) {
  auto first = boost::make_shared<Probe>();
  auto second = boost::make_shared<Probe>();
  Probe inner;
  second->work = [&](libkestrel::ModuleData* d) { inner.process(d); };
  auto grouped = boost::make_shared<libkestrel::ChainedModule>();
  grouped->addModule(second);
  libkestrel::ChainedModule root;
  root.addModule(first);
  root.addModule(grouped);  // a chain as a step of a chain
  root.process(&data);
  EXPECT_EQ(std::vector<bool>{false}, first->nested);
  EXPECT_EQ(std::vector<bool>{false}, second->nested);
  EXPECT_EQ(std::vector<bool>{true}, inner.nested);
  EXPECT_EQ(nullptr, OutermostModule::holder());
}

TEST_F(OutermostModuleTest, AFailingRunGivesThePlaceBack) {
  Probe outer;
  Probe inner;
  inner.work = [](libkestrel::ModuleData*) { throw std::runtime_error("inner failed"); };
  outer.work = [&](libkestrel::ModuleData* d) { inner.process(d); };
  EXPECT_THROW(outer.process(&data), std::runtime_error);
  EXPECT_EQ(nullptr, OutermostModule::holder());
  Probe next;
  next.process(&data);
  EXPECT_EQ(std::vector<bool>{false}, next.nested) << "the next run is outermost again";
}

TEST_F(OutermostModuleTest, AHandOverLendsThePlaceForOneRunOnly) {
  Probe outer;
  Probe delegate;
  Probe deeper;
  Probe stranger;
  delegate.work = [&](libkestrel::ModuleData* d) { deeper.processImp(d); };
  outer.work = [&](libkestrel::ModuleData* d) {
    {
      const OutermostModule::HandOver handOver(outer, delegate);
      delegate.process(d);
      delegate.processImp(d);
    }
    EXPECT_EQ(&outer, OutermostModule::holder()) << "back to the outer module";
    {
      // Only the holder can hand the place over.
      const OutermostModule::HandOver handOver(stranger, delegate);
      delegate.processImp(d);
    }
    EXPECT_EQ(&outer, OutermostModule::holder());
  };
  outer.process(&data);
  EXPECT_EQ((std::vector<bool>{false, false, true}), delegate.nested);
  EXPECT_EQ((std::vector<bool>{true, true, true}), deeper.nested) << "a run inside the delegate stays nested";
  EXPECT_EQ(nullptr, OutermostModule::holder());
}

TEST_F(OutermostModuleTest, AWorkerThreadSeesTheRunItWorksFor) {
  Probe outer;
  Probe inner;
  outer.work = [&](libkestrel::ModuleData* d) {
    std::async(std::launch::async, [&] { inner.process(d); }).get();
  };
  outer.process(&data);
  EXPECT_EQ(std::vector<bool>{true}, inner.nested);
  EXPECT_EQ(nullptr, OutermostModule::holder()) << "the worker's run took and gave back nothing";
}

}  // namespace
