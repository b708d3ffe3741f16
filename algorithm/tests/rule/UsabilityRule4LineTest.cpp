// The line rule over small routings: which neighbours belong to the
// operation's flow, placed and unplaced neighbours on both sides, whose
// `observeLineRules` counts on each side, lists taken from the parent, and
// the reasons written (only where a list is kept, never for a placed
// successor), and reported work let stand in every case.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "algorithm/rule/UsabilityRule4Line.h"
#include "rule/RuleOperation.h"

namespace algorithm_test {
namespace {

// O is the operation being placed (plan unit "U1"), R the candidate under
// test on line "B"; each case links neighbours to O and sets R's flag.
struct LineScene {
  Plant plant;
  boost::shared_ptr<RuleOperation> o = RuleOperation::make("O");
  boost::shared_ptr<RuleOperation> parent = RuleOperation::make("parent");
  boost::shared_ptr<RuleOperation> p = RuleOperation::make("P");
  boost::shared_ptr<RuleOperation> n = RuleOperation::make("N");
  // Becomes the flag of candidate R, which is made only after the case is built, so a case can
  // still clear it.
  bool observe = true;

  // Only O starts in a plan unit; a neighbour that a case leaves without one can belong to the
  // flow through products alone.
  LineScene() { o->inUnit("U1"); }
};

struct LineCase {
  const char* name;
  std::function<void(LineScene&)> build;
  bool passes;
  int reasons;  // LINE_NOT_MEET reasons written when a list is kept
};

// Candidate R is on line B in every case and observes line rules unless the case clears the flag.
const LineCase kLineCases[] = {
    {"placed predecessor on another line, candidate not observing",
     [](LineScene& s) {
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
       s.observe = false;
     },
     true, 0},
    {"placed predecessor on another line, candidate observing",
     [](LineScene& s) {
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
     },
     false, 1},
    {"placed predecessor on the candidate's line",
     [](LineScene& s) {
       // RB is another resource than R but on line B as well: lines are compared, not resources.
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RB", "B"));
       s.o->after(s.p.get());
     },
     true, 0},
    {"unplaced predecessor without main candidates, candidate observing",
     [](LineScene& s) {
       // P is neither placed nor has a main candidate, so nothing shows that it can be on line B
       // and the answer is a refusal; a successor in the same state passes.
       s.p->inUnit("U1");
       s.o->after(s.p.get());
     },
     false, 1},
    {"unplaced predecessor without main candidates, candidate not observing",
     [](LineScene& s) {
       // Clearing the flag lets a candidate pass a predecessor placed elsewhere, but not an
       // unplaced one that has no way onto its line.
       s.p->inUnit("U1");
       s.o->after(s.p.get());
       s.observe = false;
     },
     false, 1},
    {"unplaced predecessor with a main candidate on the candidate's line",
     [](LineScene& s) {
       // One match is enough: RA on line A does not count against P once RB offers line B.
       s.p->inUnit("U1");
       s.p->mains = {s.plant.on("RA", "A"), s.plant.on("RB", "B")};
       s.o->after(s.p.get());
     },
     true, 0},
    {"unplaced predecessor with main candidates on other lines only",
     [](LineScene& s) {
       s.p->inUnit("U1");
       s.p->mains = {s.plant.on("RA", "A")};
       s.o->after(s.p.get());
     },
     false, 1},
    {"predecessor of another plan unit sharing no product is ignored",
     [](LineScene& s) {
       // U2 differs from U1 and X from Y, so neither link holds. The lines differ and R observes,
       // so only leaving P out can give a pass.
       s.p->inUnit("U2");
       s.p->makes("X");
       s.o->consumes("Y");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
     },
     true, 0},
    {"predecessor of another plan unit that makes what O consumes",
     [](LineScene& s) {
       // Differs from the case above only in the product: P makes Y, which O consumes, and that
       // link counts across plan units.
       s.p->inUnit("U2");
       s.p->makes("Y");
       s.o->consumes("Y");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
     },
     false, 1},
    {"O without plan unit: a predecessor counts by products alone",
     [](LineScene& s) {
       // Undoes the scene's U1 for O. P's unit then matches nothing, and with no products on
       // either side P is left out.
       s.o->planUnit.reset();
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
     },
     true, 0},
    {"predecessor without plan unit that makes what O consumes",
     [](LineScene& s) {
       s.p->makes("Y");
       s.o->consumes("Y");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
     },
     false, 1},
    {"an empty own list uses the parent's",
     [](LineScene& s) {
       // The own list exists but is empty, and P is linked to the parent alone, so the refusal
       // shows that the parent's list was read.
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->prevs = boost::make_shared<std::vector<aps::Operation*>>();
       s.o->parent = s.parent;
       s.parent->after(s.p.get());
     },
     false, 1},
    {"an empty own list without parent is not checked",
     [](LineScene& s) {
       s.o->prevs = boost::make_shared<std::vector<aps::Operation*>>();
       s.o->nexts = boost::make_shared<std::vector<aps::Operation*>>();
     },
     true, 0},
    {"placed successor on another line observing: refused without a reason",
     [](LineScene& s) {
       // N's own candidate observes while R does not: for a placed successor the flag that counts
       // is the successor's. The list passed in stays empty despite the refusal.
       s.n->inUnit("U1");
       s.n->placeOn(s.plant.on("RA", "A", true));
       s.o->before(s.n.get());
       s.observe = false;
     },
     false, 0},
    {"placed successor on another line not observing",
     [](LineScene& s) {
       s.n->inUnit("U1");
       s.n->placeOn(s.plant.on("RA", "A", false));
       s.o->before(s.n.get());
     },
     true, 0},
    {"unplaced successor whose every main candidate is bound to another line",
     [](LineScene& s) {
       // Clearing R's flag changes nothing here, as the mains on A and C bind N. Unlike a placed
       // successor, this refusal writes a reason.
       s.n->inUnit("U1");
       s.n->mains = {s.plant.on("RA", "A"), s.plant.on("RC", "C")};
       s.o->before(s.n.get());
       s.observe = false;
     },
     false, 1},
    {"unplaced successor with one main candidate free of line rules",
     [](LineScene& s) {
       // RC is on line C, not B, yet its cleared flag is enough to let N follow O from another
       // line.
       s.n->inUnit("U1");
       s.n->mains = {s.plant.on("RA", "A"), s.plant.on("RC", "C", false)};
       s.o->before(s.n.get());
     },
     true, 0},
    {"unplaced successor without main candidates",
     [](LineScene& s) {
       s.n->inUnit("U1");
       s.o->before(s.n.get());
     },
     true, 0},
    {"successor without plan unit that consumes what O makes",
     [](LineScene& s) {
       s.o->makes("Z");
       s.n->consumes("Z");
       s.n->mains = {s.plant.on("RA", "A")};
       s.o->before(s.n.get());
     },
     false, 1},
    {"a refusing predecessor ends the check before the successors",
     [](LineScene& s) {
       // P and N would each refuse. A placed successor refuses without a reason, so the single
       // reason shows that P was the one judged.
       s.p->inUnit("U1");
       s.p->placeOn(s.plant.on("RA", "A"));
       s.o->after(s.p.get());
       s.n->inUnit("U1");
       s.n->placeOn(s.plant.on("RC", "C"));
       s.o->before(s.n.get());
     },
     false, 1},
};

TEST(UsabilityRule4LineCases, JudgesTheNeighboursOfTheFlow) {
  const algorithm::UsabilityRule4Line rule;
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    LineScene scene;
    c.build(scene);
    const Candidate candidate = scene.plant.on("R", "B", scene.observe);

    Json::Value reasons(Json::arrayValue);
    EXPECT_EQ(c.passes, rule.validate(Question(scene.o.get(), candidate, &reasons), nullptr));
    ASSERT_EQ(static_cast<Json::ArrayIndex>(c.reasons), reasons.size()) << reasons.toStyledString();
    for (const Json::Value& reason : reasons) {
      EXPECT_EQ("LINE_NOT_MEET", reason["type"].asString());
      ASSERT_EQ(1u, reason["resources"].size());
      EXPECT_EQ("code-R", reason["resources"][0].asString()) << "the reason names the resource code";
    }

    Json::Value unused;
    EXPECT_EQ(c.passes, rule.validate(Question(scene.o.get(), candidate, nullptr), &unused))
        << "without a list the answer is the same";
    EXPECT_TRUE(unused.isNull()) << "the second argument is never written";

    // Work the shop floor reported stands where it was done.
    Question reported(scene.o.get(), candidate, &reasons);
    reported.reported = true;
    // The question was given the address of this value, so emptying it here clears the reason a
    // refused case left, and the count below starts from zero.
    reasons = Json::Value(Json::arrayValue);
    EXPECT_TRUE(rule.validate(reported, nullptr)) << "a reported candidate passes";
    EXPECT_EQ(0u, reasons.size()) << reasons.toStyledString();
  }
}

}  // namespace
}  // namespace algorithm_test
