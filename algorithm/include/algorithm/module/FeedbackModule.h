#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class IOperationAssignHelper;
class Operation;
class OperationAssignStrategy;
class Resource;
}  // namespace aps

namespace algorithm {

struct FeedbackWithStrategy;

// "feedbackModule": brings a plan up to date with the shop floor's reports
// ("feedback.json" in the input folder, see Feedback.h) and plans again what
// depends on them. Each reported operation is fixed on its reported
// resource at its reported times, where it joins the resource's fixed
// timeline: a report is a fact, which no later step moves. What it still
// has to make is split off and planned from the report. A split
// predecessor of a reported operation that ends before the report stays
// where it is; one that does not is planned backwards before the report
// and the rest of its successors. Every other operation placed at or after
// the plan's begin is placed again forwards, in the order and on the
// resources of its former placement and not before its former begin, so
// that work the reports do not push stays where it was and work they push
// moves later, after its predecessors; it stays limited to those resources
// afterwards. With no report standing nothing pushes any work, so the
// re-plan stands only when it places every unit the plan it took down
// placed; otherwise that plan is put back whole, every piece with the
// units and placement it held, with a WARN line naming
// the first operation short (placing forwards one by one does not always
// repeat a plan made backwards or around narrowed neighbours). A report
// window may span a break or a night between its working begin and end;
// its work takes the working slots between. The
// remainder of a glass-line operation ("中空", "夹层" or the spec "膜系") is
// not planned here: its parent is handed to the context's backlog and its
// pieces are locked. Work on a resource's fixed timeline (frozen input, an
// earlier report) is never taken down or placed again unless a report names
// it: the floor's word moves a frozen piece to its reported window with its
// reported quantity, as it moves planned work, and the rest it did not make
// is planned after the report. These
// reports fail the run before anything changes: one on an operation the
// plan holds no piece of (it has no placement to fix, and the share of the
// work it reports cannot be told), one whose quantity would stand for its
// piece's and exceeds it (the operation would hold more units than it
// has), and one whose window begins or ends outside the resource's working
// time. A report on an input piece that was given back to its operation
// (listed under "cancelledOperations") is refused while the file is read,
// naming the record and the operation to report on. Every refusal of a
// report names the file, the record's index, the operation, the resource
// and why (the window outside working time, the work standing in it, the
// candidate switched off).
//
// Several reports on one operation are all placed before any of them ties
// the rest it splits off: an operation whose rests continue on one
// resource then keeps only that resource among its main candidates, unless
// a piece of it that is planned again stood elsewhere. So the outcome does
// not depend on the order of the resources or the reports.
//
// "solver" is a "solver4Rule" whose helper does not split ("withoutSplit",
// the one it is given when it names none): the re-planning hands it pieces
// to place whole, on their resources and after their bounds. A solver that
// plans afresh or a splitting helper is refused while the settings are
// read, at the key "solver".
//
// Cost: O(n log n) for n operations placed from the plan's begin, besides
// the solver's passes; the work a report overlaps is looked up on its own
// resource only. BM_FeedbackModuleOnGeneratedPlants
// (benchmarks/FeedbackModuleBenchmark.cpp) measures it on generated plants.
//
// All planning runs on a clone of the context, so placements, statuses and
// tags land on the shared operations and plans; the context ends holding
// the clone's copy of its scheduling parameter. Reports, ids and keys are
// visited in file and context order, so one plan and one file give one
// result. Errors (a file that cannot be read or decoded, a report that
// cannot be placed, a solver error) end the run with what was done so far
// kept. A missing file with "justAutoAdjust" false leaves the plan alone;
// a context without a scheduling parameter is refused before anything
// changes.
//
// In scheduling terms it is a repair of a running plan (partial
// rescheduling, right-shift repair): the actual data are frozen and the
// rest is dispatched again in its former order, shifted only where the
// facts push it. Its known weakness is that it keeps every operation on its
// former resources and never before its former begin, so a report that
// takes time on a resource is absorbed by pushing work later there, never
// by moving work to a resource with room or into time a report freed.
class FeedbackModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  FeedbackModule();
  ~FeedbackModule() override;

  // "feedbackFileName", "autoAdjustOtherSchedules" (kept, read by no step),
  // "justAutoAdjust", "solver" (a module of the binder's register; absent:
  // a rule solver on the module's helper; a rule solver naming no helper
  // gets one that does not split; one that splits, or a solver that plans
  // afresh, throws objweave::ParseErrorException at "solver"),
  // "assignStrategyForOperation" (in the "Assign Strategy" register;
  // absent: "EarliestAvailable").
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // Places the merged record on its resource at its times with the thread's
  // own helper; on a resource its piece stood on, with exactly the tools it
  // stood on there (none for a frozen piece that stood alone). With a
  // quantity, on a main candidate of the resource and without a current
  // time, the operation is placed with the units it has beyond the report
  // (none when they are a rest the result writes as nothing, below 0.005)
  // and keeps its quantity. With a quantity on another resource (or with a
  // current time), the operation is placed with nothing
  // left to make and holds the reported quantity, and its parent splits off
  // the rest: the remainder returned, which may not start before the
  // reported end (or the current time) in any later placement and is tied
  // to the reported resource when that resource can make it. The placed
  // piece joins the fixed timeline of its resources. An end before the
  // begin is logged and mended to one second before the end. Throws
  // std::runtime_error "process feedback:<id> failed!", with nothing
  // changed, when the operation is no piece of the plan (never placed,
  // never split) or the window begins or ends outside the resource's
  // working time (an ERROR line names the window); and when the placement
  // fails or the plan of the resource or of one of its tools turns it away
  // (work already there), after the operation's quantity is restored, the
  // operation then left with no placement.
  boost::shared_ptr<aps::Operation> assignFeedback(aps::ApsContext* context, const FeedbackWithStrategy& record) const;
  // Whether a main candidate of `operation` on the resource's id takes time
  // for the operation's quantity.
  bool isFeedbackToCandidateResource(const aps::Resource* resource, const aps::Operation* operation) const;
  // When it does, every other main candidate is switched off.
  void disableCandidateResource(const aps::Operation* operation, const aps::Resource* resource) const;
  // The routing predecessors over real links, nearest first, then each of
  // theirs; an operation reached twice is listed twice.
  void getPrevOperations(const aps::Operation* operation, std::vector<aps::Operation*>& out) const;
  // Whether every predecessor of `getPrevOperations` but the pairing pieces
  // ("中空配片", "夹层配片") is tagged "finished".
  bool prevsIsFinished(const aps::Operation* operation) const;

  const std::string& getFeedbackFileName() const { return feedbackFileName; }
  bool getAutoAdjustOtherSchedules() const { return autoAdjustOtherSchedules; }
  bool getJustAutoAdjust() const { return justAutoAdjust; }
  const boost::shared_ptr<libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext>>& getSolver() const {
    return solver;
  }
  const boost::shared_ptr<aps::OperationAssignStrategy>& getAssignStrategy() const {
    return assignStrategyForOperation;
  }

 private:
  std::string feedbackFileName = "feedback.json";
  bool autoAdjustOtherSchedules = true;
  bool justAutoAdjust = true;
  boost::shared_ptr<aps::IOperationAssignHelper> moduleAssignHelper;
  boost::shared_ptr<libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext>> solver;
  boost::shared_ptr<aps::OperationAssignStrategy> assignStrategyForOperation;
};

}  // namespace algorithm
