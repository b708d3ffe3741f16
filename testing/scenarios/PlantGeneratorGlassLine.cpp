/*
 * Adds the orders, operations and resources of a separate production line to a plant already
 * written to a folder. drawGlassLine reads four input files, lets one GlassLine object extend them
 * in memory and writes them back. The object draws its resources on construction; drawOrders then
 * builds routes that refer to those resources and notes frozen pieces, which addResources attaches
 * at the end, so it has to come after drawOrders. Everything is drawn from one engine, so adding,
 * removing or reordering a draw changes what later draws give for the same seed.
 */
#include "PlantGeneratorGlassLine.h"

#include <json/value.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "PlanChecker.h"
#include "PlantDraw.h"
#include "PlantGenerator.h"

namespace plancheck {

namespace {

// The stages of the line, each with resources of its own.
enum Stage { cut, coat, laminate, insulate, frame, match, glaze, edge, stageCount };

// Both tables are indexed by Stage and must keep its order. With a number behind it, an id names a
// resource ("GL-CUT1"); a name goes into operation ids and codes ("WO-G1-CUT").
const char* const kStageIds[] = {"GL-CUT", "GL-COAT", "GL-LAMI", "GL-INS", "GL-FRAME", "GL-MATCH", "GH-GLAZE", "GH-EDGE"};
const char* const kStageNames[] = {"CUT", "COAT", "LAMI", "INS", "FRAME", "MATCH", "GLAZE", "EDGE"};

// A resource of the line: a long day shift, or two shifts a day.
Json::Value lineResource(const std::string& id, Draw& draw) {
  Json::Value record;
  record["resourceId"] = id;
  record["resourceCode"] = id;
  record["subTaskTypes"].append("processSchedule");
  record["fixedSchedules"] = Json::arrayValue;
  // Drawn once per resource, so its five days share one pattern.
  const bool twoShifts = draw.chance(50);
  for (int day = 0; day < 5; ++day) {
    for (int shift = 0; shift < (twoShifts ? 2 : 1); ++shift) {
      Json::Value slot;
      // Minutes after midnight: two shifts run 06:00 to 14:00 and 14:00 to 22:00, a single one
      // 07:00 to 19:00.
      const int from = twoShifts ? 6 * 60 + shift * 8 * 60 : 7 * 60;
      slot["timeBegin"] = instant(day, from);
      slot["timeEnd"] = instant(day, from + (twoShifts ? 8 * 60 : 12 * 60));
      slot["shift"] = shift == 0 ? "day" : "late";
      record["availableTimes"].append(slot);
    }
  }
  return record;
}

class GlassLine {
 public:
  // The seed is scaled and shifted in unsigned arithmetic, which wraps for large seeds without
  // being undefined. Changing either constant redraws the line of every seed.
  GlassLine(unsigned seed, int target) : draw_(seed * 2654435761u + 60493u) {
    // Integer division: an unsized plant (target 0) has one resource per stage, a target of 300
    // has three.
    const int perStage = 1 + target / 150;
    for (int stage = 0; stage < stageCount; ++stage) {
      // The coater has a second resource now and then, so coating work
      // has a choice.
      const int count = perStage + (stage == coat && draw_.chance(40) ? 1 : 0);
      for (int r = 1; r <= count; ++r) {
        const std::string id = std::string(kStageIds[stage]) + std::to_string(r);
        lines_[stage].push_back(id);
        resources_.push_back(lineResource(id, draw_));
      }
    }
    // Three to six orders in an unsized plant; a target of 1000 adds 50, giving 53 to 56.
    orders_ = draw_.between(3, 6) + target / 20;
  }

  void drawOrders(Json::Value& operations, Json::Value& backlog, Json::Value& workOrders) {
    for (int k = 1; k <= orders_; ++k) drawOrder("WO-G" + std::to_string(k), operations, backlog, workOrders);
  }

  // Resources first, in the plant's order; frozen pieces land on them.
  void addResources(Json::Value& resourceFile) {
    // Appends to the stored records themselves, so a second call would give each resource its
    // frozen pieces twice. A resource without any gets a null entry from the map, and looping over
    // null does nothing.
    for (Json::Value& record : resources_) {
      const std::string id = record["resourceId"].asString();
      for (const Json::Value& fixed : frozen_[id]) record["fixedSchedules"].append(fixed);
      resourceFile["singleResources"].append(record);
    }
  }

 private:
  // Builds one operation without links; `suffix` tells apart steps of the same stage in one order,
  // whose ids would otherwise be equal.
  Json::Value step(const std::string& order, Stage stage, int quantity, const std::string& suffix = "") {
    Json::Value operation;
    operation["operationId"] = order + "-" + kStageNames[stage] + suffix;
    operation["operationCode"] = std::string("g-") + kStageNames[stage];
    operation["workOrderId"] = order;
    operation["planUnitId"] = order + "-U1";
    operation["quantity"] = quantity;
    const std::vector<std::string>& on = lines_[stage];
    const int first = draw_.below(static_cast<int>(on.size()));
    // A stage with one resource makes no draw here, since the size is tested first.
    const int candidates = on.size() > 1 && draw_.chance(50) ? 2 : 1;
    for (int c = 0; c < candidates; ++c) {
      Json::Value candidate;
      // Wraps round the end of the list: with three resources and `first` 2, the candidates are
      // the third and the first. Two are taken only where the stage has at least two, so they
      // differ.
      candidate["resourceId"] = on[static_cast<std::size_t>(first + c) % on.size()];
      // Coating takes a fixed time whatever the quantity, 30 to 90 minutes; other stages do so in
      // about three cases of ten and otherwise take 5 to 20 minutes per unit.
      if (stage == coat || draw_.chance(30)) {
        candidate["processDuration"]["fixedDur"] = duration(draw_.between(2, 6) * 15);
      } else {
        candidate["processDuration"]["taskDurationEffective"]["dur"] = duration(draw_.between(1, 4) * 5);
        candidate["processDuration"]["taskDurationEffective"]["quantity"] = 1;
      }
      operation["operationOnResource"].append(candidate);
    }
    switch (stage) {
      case coat: {
        // The film system names the coating; a few steps carry the line's
        // tag only.
        static const char* const kFilms[] = {"low-e", "solar", "double-silver"};
        // Only this branch writes "specs", and pairAfterCoating and the freezing in drawOrder
        // recognise coating work by that key. A step with the tag alone therefore counts as other
        // work there and is not frozen.
        if (draw_.chance(90)) {
          Json::Value film;
          film["strSpec"]["name"] = "膜系";
          film["strSpec"]["value"] = kFilms[draw_.below(3)];
          if (draw_.chance(50)) film["strSpec"]["key"] = draw_.chance(50) ? "膜系" : "film";
          operation["specs"].append(film);
          if (draw_.chance(80)) operation["tags"].append("镀膜");
        } else {
          operation["tags"].append("镀膜");
        }
        break;
      }
      case insulate:
        // The line's tag has to be the first in the list, because pairAfterCoating looks at that
        // one alone.
        operation["tags"].append("中空");
        break;
      case laminate:
        operation["tags"].append("夹层");
        break;
      default:
        break;
    }
    return operation;
  }

  // `after` follows `before`: the link written on both sides or on one,
  // perhaps with a rest between them.
  void link(Json::Value& before, Json::Value& after) {
    // 0 writes the link on both sides, 1 only on the earlier step, 2 only on the later one.
    // Whoever looks for predecessors has to check both keys.
    const int sides = draw_.below(3);
    if (sides != 2) before["nextOperationId"] = after["operationId"];
    if (sides != 1) after["prevOperationId"] = before["operationId"];
    if (draw_.chance(25)) after["minTimeConstraint"] = duration(draw_.between(1, 4) * 30);
  }

  // A frozen part of `operation` on the first day, on its first candidate
  // when that resource holds no frozen piece yet.
  void freezePart(const Json::Value& operation, Json::Value& operations) {
    const std::string on = operation["operationOnResource"][0]["resourceId"].asString();
    // Every piece starts at 08:00 on the first day, so a second one on the same resource would
    // overlap the first.
    if (!frozen_[on].empty()) return;
    Json::Value piece = operation;
    piece["operationId"] = operation["operationId"].asString() + "-F";
    piece["parentId"] = operation["operationId"];
    // Leaves at least one unit outside the piece. The quantity must be 2 or more; orders have 4 to
    // 12.
    piece["quantity"] = draw_.between(1, operation["quantity"].asInt() - 1);
    // The copy would otherwise repeat the operation's links and appear as a second step of the
    // route. Only parentId ties it to its operation.
    piece.removeMember("nextOperationId");
    piece.removeMember("prevOperationId");
    piece.removeMember("minTimeConstraint");
    operations.append(piece);
    Json::Value fixed;
    fixed["processSchedule"]["operationId"] = piece["operationId"];
    Json::Value slot;
    slot["timeBegin"] = instant(0, 8 * 60);
    // Ends between 08:30 and 09:30, which lies inside the first shift of either calendar.
    slot["timeEnd"] = instant(0, 8 * 60 + draw_.between(2, 6) * 15);
    fixed["processSchedule"]["occupyTime"].append(slot);
    frozen_[on].append(fixed);
  }

  // Insulating or laminating work right after coating, its panes paired
  // with the coated ones ("已配对"): the glass-line module places such work
  // first and its predecessors before it, so only work that coating feeds
  // alone is paired.
  void pairAfterCoating(std::vector<Json::Value>& route) {
    for (Json::Value& operation : route) {
      // Read through get, since indexing a record without tags would add a null "tags" member to
      // it.
      const Json::Value tags = operation.get("tags", Json::Value(Json::arrayValue));
      const std::string line = tags.empty() ? "" : tags[0].asString();
      if (line != "中空" && line != "夹层") continue;
      const std::string id = operation["operationId"].asString();
      int coated = 0;
      int others = 0;
      for (const Json::Value& before : route) {
        // A step is a predecessor if either side names the other, because link may have written
        // just one of the two keys.
        if (before.get("nextOperationId", "").asString() != id &&
            operation.get("prevOperationId", "").asString() != before["operationId"].asString()) {
          continue;
        }
        // Raises whichever counter the condition picks. Cut, coat, insulate gives the last step
        // one coated and no other predecessor; a step fed by cut and frame gets two others and
        // stays unpaired.
        ++(before.isMember("specs") ? coated : others);
      }
      if (coated > 0 && others == 0 && draw_.chance(40)) operation["tags"].append("已配对");
    }
  }

  void drawOrder(const std::string& order, Json::Value& operations, Json::Value& backlog, Json::Value& workOrders) {
    const int quantity = draw_.between(4, 12);
    std::vector<Json::Value> route;
    // Appends steps and links each to the one before it. The references are taken after push_back,
    // which may move the vector's elements.
    const auto chain = [&](std::initializer_list<Stage> stages) {
      for (Stage stage : stages) {
        route.push_back(step(order, stage, quantity));
        if (route.size() > 1) link(route[route.size() - 2], route.back());
      }
    };
    switch (draw_.below(8)) {
      case 0:
        chain({cut, coat, insulate});
        break;
      case 1:
        chain({cut, laminate, insulate});
        break;
      case 2:
        chain({cut, coat, laminate});
        break;
      case 3:
        chain({cut, insulate});
        if (draw_.chance(50)) {
          // A spacer frame made beside the glass, both feeding the unit.
          route.insert(route.begin(), step(order, frame, quantity));
          // Written on the frame's side because prevOperationId holds a single id, which the
          // cutting step may already fill.
          route.front()["nextOperationId"] = route.back()["operationId"];
        }
        break;
      case 4: {
        chain({glaze, edge});
        // The pair runs as one linked line.
        route[1]["connType"] = "SSEE";
        // The link drawn by chain may have put a rest between the two steps, which does not go
        // with running them as one line.
        route[1].removeMember("minTimeConstraint");
        for (Json::Value& side : route) {
          for (Json::Value& candidate : side["operationOnResource"]) candidate["connId"] = "GH-LINE";
        }
        if (draw_.chance(60)) {
          route.push_back(step(order, coat, quantity));
          link(route[1], route[2]);
        }
        route.push_back(step(order, insulate, quantity));
        // Counted from the end, since the step before is the coating one or the edge one,
        // depending on the draw above.
        link(route[route.size() - 2], route.back());
        break;
      }
      case 5: {
        chain({cut, coat, match});
        // One draw decides both the tag of the matching piece and the step it feeds, so the two
        // agree.
        const bool insulating = draw_.chance(50);
        route.back()["tags"].append(insulating ? "中空配片" : "夹层配片");
        route.push_back(step(order, insulating ? insulate : laminate, quantity));
        link(route[2], route[3]);
        break;
      }
      case 6:
        // Insulating work whose panes are paired already.
        route.push_back(step(order, insulate, quantity));
        // Has no predecessor, so pairAfterCoating finds nothing coated and does not add the tag
        // again.
        route.back()["tags"].append("已配对");
        break;
      default: {
        chain({cut, coat});
        // Two units of one order: siblings by their id before "#".
        const int first = quantity / 2;
        for (int s = 1; s <= 2; ++s) {
          // The second sibling takes the remainder, so nothing is lost on odd quantities: 7 splits
          // into 3 and 4.
          route.push_back(step(order, insulate, s == 1 ? first : quantity - first, "#" + std::to_string(s)));
          // Written on the siblings, because the coating step's nextOperationId could name only
          // one of them.
          route.back()["prevOperationId"] = route[1]["operationId"];
        }
        break;
      }
    }
    // Needs the finished route with all its links, and has to run before the steps are copied into
    // `operations`, as later changes to `route` do not reach those copies.
    pairAfterCoating(route);
    for (const Json::Value& operation : route) {
      operations.append(operation);
      backlog.append(operation["operationId"]);
    }
    // A loop of its own, so frozen pieces follow all steps of the route. They are not entered in
    // the backlog.
    for (const Json::Value& operation : route) {
      if (operation.isMember("specs") && draw_.chance(25)) freezePart(operation, operations);
    }
    Json::Value workOrder;
    workOrder["id"] = order;
    workOrder["productId"] = draw_.chance(50) ? "P1" : "P2";
    workOrder["quantity"] = quantity;
    workOrder["dueDate"] = instant(draw_.between(1, 4), 16 * 60);
    // The same id that step gives every operation of the order.
    workOrder["planUnits"][0]["planUnitId"] = order + "-U1";
    workOrders.append(workOrder);
  }

  Draw draw_;
  std::vector<std::string> lines_[stageCount];
  std::vector<Json::Value> resources_;
  // By resource id: freezePart fills it and also reads it to see whether a resource is taken;
  // addResources copies it out.
  std::map<std::string, Json::Value> frozen_;
  int orders_ = 0;
};

}  // namespace

void drawGlassLine(unsigned seed, const std::string& folder, const PlantOptions& options) {
  if (!options.laterShapes || !options.glassLine) return;
  const std::string input = folder + "/input/";
  // 0 stays 0 and means an unsized plant; other sizes are brought into 10 to 50000, so 5 counts as
  // 10.
  const int target = options.operations > 0 ? std::min(std::max(options.operations, 10), 50000) : 0;
  GlassLine line(seed, target);
  Json::Value operations = readJsonFile(input + "operation.json");
  Json::Value backlog = readJsonFile(input + "operationsNeedSchedule.json");
  Json::Value workOrders = readJsonFile(input + "workorder.json");
  line.drawOrders(operations, backlog, workOrders);
  Json::Value resources = readJsonFile(input + "resource.json");
  line.addResources(resources);
  writePlantFile(input + "operation.json", operations);
  writePlantFile(input + "operationsNeedSchedule.json", backlog);
  writePlantFile(input + "workorder.json", workOrders);
  writePlantFile(input + "resource.json", resources);
}

}  // namespace plancheck
