// Pre- and post-process steps around one placement: the chain commits only
// when every step accepts and only at its outermost run, rolls back the
// refusing step and those before it, tolerates a second rollback, and binds
// from configuration through the "Post Process" register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>

#include "fakes/StubOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/PostProcessForMakeEffective.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "testsupport/Thrown.h"

namespace {

using aps::PostProcessForSchedule;
using kernel::PostProcessorsForSchedule;
using kernel::ProcessStatus;
// Steps are held by shared pointer to their base, the form in which a chain keeps them.
typedef boost::shared_ptr<PostProcessForSchedule> StepPtr;

// A step that answers as told and writes what is asked of it into a log the
// test shares between steps. `reenter`, when set, runs that chain once more
// from inside this step, as a step that places a neighbour does.
class StepScript : public PostProcessForSchedule {
 public:
  // The log is held by reference and must outlive the step; the tests declare it before the chain
  // for that reason.
  StepScript(std::string name, std::vector<std::string>& log, ProcessStatus answer = kernel::Accepted)
      : name_(std::move(name)), log_(log), answer_(answer) {}

  ProcessStatus process(const Parameter& parameter) override {
    log_.push_back(name_ + ".process");
    if (reenter) {
      PostProcessorsForSchedule* chain = reenter;
      // Cleared before the inner run, because that run calls this same step again and would
      // otherwise recurse without end.
      reenter = nullptr;
      // The entry is written after the inner run has returned, so it follows that run's own
      // entries. The status is logged as a number, and Accepted shows as 0.
      log_.push_back("inner:" + std::to_string(chain->process(parameter)));
      chain->rollback();  // asked while the outer run goes on: no effect
    }
    return answer_;
  }
  void rollback() override { log_.push_back(name_ + ".rollback"); }
  void makeEffective() override { log_.push_back(name_ + ".makeEffective"); }

  // A bare pointer, since the chain already owns the step; an owning one would make a cycle.
  PostProcessorsForSchedule* reenter = nullptr;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  ProcessStatus answer_;
};

// An operation holding a placement on an empty combination: enough for a
// step's parameter, which the chain only passes on.
class PlacedOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  // Returns a reference, so the placement has to be a member and not a temporary.
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return placement; }
  boost::shared_ptr<aps::OperationSchedule> placement;
};

// Built once and shared by the tests. The operation is static too, because its placement refers to
// it by bare pointer.
const PostProcessForSchedule::Parameter& anyParameter() {
  static const PostProcessForSchedule::Parameter parameter = [] {
    static const auto operation = boost::make_shared<PlacedOperation>("PLACED");
    // The operation has to exist before its placement, which takes the operation's address; hence
    // the two steps.
    operation->placement = boost::make_shared<aps::OperationSchedule>(operation.get());
    operation->placement->setCandidateResources(boost::make_shared<aps::CandidateResources>(
        boost::shared_ptr<aps::CandidateResource>(), std::vector<boost::shared_ptr<aps::CandidateResource>>()));
    return PostProcessForSchedule::Parameter(operation, operation);
  }();
  return parameter;
}

// process() runs the steps in order until one does not accept, then rolls back from that step
// towards the first. makeEffective() follows in list order, after all have accepted.
TEST(PostProcessChain, RefusalRollsBackTheRefusingStepAndThoseBeforeIt) {
  struct Case {
    const char* name;
    std::vector<ProcessStatus> answers;
    ProcessStatus expected;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"empty chain accepts and commits nothing", {}, kernel::Accepted, {}},
      {"all accept: made effective in order",
       {kernel::Accepted, kernel::Accepted},
       kernel::Accepted,
       {"A.process", "B.process", "A.makeEffective", "B.makeEffective"}},
      {"B allows a retry",
       {kernel::Accepted, kernel::RetryAllowed},
       kernel::RetryAllowed,
       {"A.process", "B.process", "B.rollback", "A.rollback"}},
      {"B refuses",
       {kernel::Accepted, kernel::Rejected},
       kernel::Rejected,
       {"A.process", "B.process", "B.rollback", "A.rollback"}},
      {"A refuses: B and C never run",
       {kernel::Rejected, kernel::Accepted, kernel::Accepted},
       kernel::Rejected,
       {"A.process", "A.rollback"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    PostProcessorsForSchedule chain;
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      chain.strategies.push_back(boost::make_shared<StepScript>(names[i], log, c.answers[i]));
    }
    EXPECT_EQ(chain.process(anyParameter()), c.expected);
    EXPECT_EQ(log, c.log);
    // The depth must be back at zero after a refusal too; otherwise the next run would be taken
    // for an inner one and commit nothing.
    EXPECT_EQ(chain.depth, 0u);
  }
}

// The chain has already rolled back on its own when the caller does so again, so a step must bear
// two rollbacks. The caller's goes from first to last, the chain's own from the refusing step
// backwards.
TEST(PostProcessChain, TheCallersRollbackAfterARefusalReachesEveryStepAgain) {
  std::vector<std::string> log;
  PostProcessorsForSchedule chain;
  chain.strategies = {boost::make_shared<StepScript>("A", log),
                      boost::make_shared<StepScript>("B", log, kernel::RetryAllowed)};
  ASSERT_EQ(chain.process(anyParameter()), kernel::RetryAllowed);
  // Drops the entries of process() and the chain's own rollback, leaving just the caller's.
  log.clear();
  chain.rollback();
  EXPECT_EQ(log, (std::vector<std::string>{"A.rollback", "B.rollback"}));
}

// The inner run accepts both steps and still commits neither. After it the outer run goes on with
// B, and then each step is made effective once, not twice.
TEST(PostProcessChain, AnInnerRunCommitsNothingBeforeTheOutermostRunEnds) {
  std::vector<std::string> log;
  PostProcessorsForSchedule chain;
  auto placer = boost::make_shared<StepScript>("A", log);
  placer->reenter = &chain;
  chain.strategies = {placer, boost::make_shared<StepScript>("B", log)};
  EXPECT_EQ(chain.process(anyParameter()), kernel::Accepted);
  // The first A.process is the outer run's, the next two entries are the inner run's. No rollback
  // entry follows "inner:0", although the step asked for one there.
  EXPECT_EQ(log, (std::vector<std::string>{"A.process", "A.process", "B.process", "inner:0", "B.process",
                                           "A.makeEffective", "B.makeEffective"}));
}

// An original operation whose split the step's rollback clears, counting
// how often.
class StepSplitOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  int cleared = 0;
  // Counts the call instead of clearing, so repeated rollbacks can be told apart.
  void clearSplittedOperations() override { ++cleared; }
};

// A step that records operations, as a step that splits does.
class RecordingStep : public PostProcessForSchedule {
 public:
  // Stores bare pointers, so the recorded operations have to live longer than the step; the test
  // below declares them first.
  void add(aps::Operation* operation) { record.push_back(operation); }
};

// Because rollback() leaves the record alone, the second call clears the parent again, which gives
// 2. makeEffective() ends that by emptying the record.
TEST(PostProcessStep, RollbackKeepsTheRecordAndMakeEffectiveForgetsIt) {
  StepSplitOperation parent("P");
  fakes::StubOperation unplacedChild("P-1");
  RecordingStep step;
  step.add(&parent);
  // A recorded operation without a placement must not stop the rollback.
  step.add(&unplacedChild);
  EXPECT_EQ(step.process(anyParameter()), kernel::Rejected) << "the base refuses";
  step.rollback();
  step.rollback();
  EXPECT_EQ(parent.cleared, 2);
  EXPECT_EQ(step.getRecord().size(), 2u);
  step.makeEffective();
  EXPECT_TRUE(step.getRecord().empty());
  // The base class offers no copy of itself and answers with null.
  EXPECT_EQ(step.clone(), nullptr);
}

TEST(PostProcessStep, MakeEffectiveRefusesAnOperationWithoutPlacement) {
  aps::PostProcessForMakeEffective step;
  // A copy, so that changing `splitted` below leaves the shared parameter as it was.
  PostProcessForSchedule::Parameter parameter = anyParameter();
  parameter.splitted = boost::make_shared<fakes::StubOperation>("UNPLACED");
  EXPECT_EQ(step.process(parameter), kernel::Rejected);
  // A missing operation is refused in the same way as one without a placement.
  parameter.splitted.reset();
  EXPECT_EQ(step.process(parameter), kernel::Rejected);
}

// A chain is itself registered as a step, so chains can be nested; the inner one here has no steps
// of its own.
TEST(PostProcessStep, StepsBindFromTheirRegister) {
  typedef boost::shared_ptr<PostProcessForSchedule> Ptr;
  const Ptr chain = aps::RegistersManager::createObj<Ptr>(
      aps::RegistersKey::POST_PROCESS,
      R"({"postProcessors":{"strategies":[{"makeEffective":{"justSetAssign":true}},{"postProcessors":{"strategies":[]}}]}})");
  auto* bound = dynamic_cast<PostProcessorsForSchedule*>(chain.get());
  ASSERT_NE(bound, nullptr);
  ASSERT_EQ(bound->strategies.size(), 2u);
  auto* commit = dynamic_cast<aps::PostProcessForMakeEffective*>(bound->strategies[0].get());
  ASSERT_NE(commit, nullptr);
  // Shows that the settings reach the nested step and not just its name.
  EXPECT_TRUE(commit->justSetAssign);

  struct Bad {
    const char* json;
    const char* fragment;
  };
  // The three rows are a value of the wrong type, a missing required key, and a step name the
  // register does not know.
  const Bad bad[] = {
      {R"({"postProcessors":{"strategies":"UP"}})", "should be a object array"},
      {R"({"postProcessors":{}})", "strategies"},
      {R"({"postProcessors":{"strategies":[{"noSuchStep":{}}]}})", "noSuchStep"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.json);
    const auto thrown =
        testsupport::thrownBy([&] { aps::RegistersManager::createObj<Ptr>(aps::RegistersKey::POST_PROCESS, b.json); });
    ASSERT_TRUE(thrown.thrown);
    // The message has to name the key or step at fault, so that a bad configuration can be found.
    EXPECT_NE(thrown.what.find(b.fragment), std::string::npos) << thrown.what;
  }
}

TEST(PreProcessStep, DoNothingPassesTheOperationAndTheCombinationThrough) {
  typedef boost::shared_ptr<aps::PreProcessForSchedule> Ptr;
  const Ptr step = aps::RegistersManager::createObj<Ptr>(aps::RegistersKey::PRE_PROCESS, R"({"doNothing":{}})");
  ASSERT_TRUE(step);
  // Must be owned by a shared pointer: the step receives a bare pointer and returns a shared one,
  // which it can get only from an existing owner.
  auto operation = boost::make_shared<fakes::StubOperation>("OP");
  aps::PreProcessForSchedule::Parameter parameter;
  parameter.operation = operation.get();
  parameter.candidateResources = boost::make_shared<aps::CandidateResources>(
      boost::shared_ptr<aps::CandidateResource>(), std::vector<boost::shared_ptr<aps::CandidateResource>>());
  const auto result = step->process(parameter);
  ASSERT_EQ(result.entries.size(), 1u);
  // One entry comes back, holding the same operation and the same combination, not copies.
  EXPECT_EQ(result.entries[0].operation, operation);
  EXPECT_EQ(result.entries[0].candidateResources, parameter.candidateResources);

  // An operation on the stack has no shared owner, so asking it for a shared pointer throws
  // bad_weak_ptr.
  fakes::StubOperation unowned("LOOSE");
  parameter.operation = &unowned;
  EXPECT_NE(testsupport::thrownBy([&] { step->process(parameter); }).as<boost::bad_weak_ptr>(), nullptr);
}

}  // namespace
