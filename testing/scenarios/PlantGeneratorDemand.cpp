/*
 * Reads a written plant back from its folder, adds demand and changeover data drawn from the seed,
 * and writes it again. Orders, operations and products are changed in place first; then the
 * top-level steps, grouped by order, are linked by fulfilment records. Last come the resources
 * "DYN1" and "SH1", which receive changeover tables, a frozen piece, setups and cleanups where the
 * plant has them. One Draw object feeds every choice, so adding, removing or moving a draw changes
 * what all later draws give. The files are written at the end, the configuration last, because
 * choosing a file name may still change it.
 */
#include "PlantGeneratorDemand.h"

#include <json/json.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "PlanChecker.h"
#include "PlantDraw.h"

namespace plancheck {

namespace {

// The lengths are repeated as plain numbers below: in the draws for specs, in the table of kinds,
// and in the wrap-around of the union rows. A new value needs all of them changed.
const char* const kColours[] = {"red", "blue", "green"};
const char* const kFinishes[] = {"matte", "gloss"};

}  // namespace

// The daily windows a changeover may run in: the whole day, or the hours
// of the early and late shifts, or those with a pause at noon.
Json::Value changeoverWindows(Draw& draw) {
  // Both bounds are minutes from midnight, so the whole day ends at 1440 and not at 0.
  const auto range = [](int from, int to) {
    Json::Value out;
    out["beginTime"] = duration(from);
    out["endTime"] = duration(to);
    return out;
  };
  Json::Value ranges(Json::arrayValue);
  const int kind = draw.below(3);
  if (kind == 0) {
    ranges.append(range(0, 24 * 60));
  } else if (kind == 1) {
    ranges.append(range(6 * 60, 22 * 60));
  } else {
    // The pause is the missing hour between the two ranges, 12:00 to 13:00; no entry of its own
    // marks it.
    ranges.append(range(6 * 60, 12 * 60));
    ranges.append(range(13 * 60, 22 * 60));
  }
  return ranges;
}

// Returns an array, although it holds just one entry, since it is stored as it stands under
// "extra" on rows and on their sides.
Json::Value changeoverExtras(Draw& draw) {
  static const char* const kTypes[] = {"wash", "tooling"};
  Json::Value list(Json::arrayValue);
  Json::Value extra;
  extra["changeCategory"] = draw.chance(50) ? "colour" : "finish";
  extra["changeType"] = kTypes[draw.below(2)];
  if (draw.chance(50)) extra["priority"] = draw.between(0, 3);
  list.append(extra);
  return list;
}

namespace {

// One side of a changeover row; the side's own duration only where `dur`
// is positive.
void sideExtras(Json::Value& side, Draw& draw, int minutes) {
  if (minutes > 0) side["dur"] = duration(minutes);
  // Windows and extras are drawn whether or not the side got a duration, so a side may carry them
  // alone.
  if (draw.chance(20)) side["allowedTimeRanges"] = changeoverWindows(draw);
  if (draw.chance(20)) side["extra"] = changeoverExtras(draw);
}

// Cuts an operation id at its last "-S": "WO-0-S9" gives "WO-0". An id without that mark gives an
// empty string, which the fulfilment draws use to leave the operation out.
std::string orderOf(const std::string& operation) {
  const std::size_t step = operation.rfind("-S");
  return step == std::string::npos ? std::string() : operation.substr(0, step);
}

}  // namespace

// Needs the plant's input files and conf.json to be in `folder` already, and rewrites them there.
// Everything is held in memory until the end, so the pointers taken into these values on the way
// are what carry the changes into the files.
void drawDemandAndChangeovers(unsigned seed, const std::string& folder) {
  // An engine of its own, so that these draws take nothing from another stream. The added constant
  // differs from the one in drawCancellations, which keeps the two streams of one seed apart.
  Draw draw(seed * 2654435761u + 1013u);
  const std::string input = folder + "/input/";
  Json::Value operations = readJsonFile(input + "operation.json");
  Json::Value workOrders = readJsonFile(input + "workorder.json");
  Json::Value resources = readJsonFile(input + "resource.json");
  Json::Value products = readJsonFile(input + "product.json");
  // The product table is read with an empty array to fall back on, and is written back only when
  // "DYN1" exists.
  Json::Value productSwitches = readJsonFile(input + "switchDurForProduct.json", Json::Value(Json::arrayValue));
  Json::Value conf = readJsonFile(folder + "/conf.json");
  // A reference into `conf`: file names set through it reach the disk only when conf.json is
  // written at the end. The data loader must be the second module, as non-const indexing would
  // quietly create an entry elsewhere.
  Json::Value& loader = conf["modules"][1]["dataLoader"];

  // Work orders: release dates, priorities, receive dates, references, tags
  // and specs (a colour, a width on some).
  for (Json::Value& order : workOrders) {
    if (draw.chance(30)) order["earliestBeginTime"] = instant(draw.between(0, 2), draw.between(0, 23) * 60);
    if (draw.chance(25)) order["priority"] = draw.between(1, 9);
    // The text already holds the day's leading zero, so the drawn day must stay a single digit.
    if (draw.chance(20)) order["receiveDate"] = "2026-01-0" + std::to_string(draw.between(1, 4));
    if (draw.chance(20)) {
      order["customerOrderId"] = "CO-" + order["id"].asString();
      order["saleOrderCode"] = "SO-" + order["id"].asString();
      order["routingId"] = draw.chance(50) ? "RT-A" : "RT-B";
    }
    if (draw.chance(20)) order["tags"].append(draw.chance(50) ? "rush" : "export");
    if (draw.chance(20)) order["planUnits"][0]["quantity"] = order["quantity"];
    // Colour sits on the order under "spec", while finish sits on the operation under "specs". The
    // changeover table by spec below has rows for both keys, but none for width.
    if (draw.chance(40)) order["spec"].append(spec("strSpec", "colour", kColours[draw.below(3)]));
    if (draw.chance(20)) order["spec"].append(spec("numSpec", "width", draw.between(8, 16) * 100));
  }

  // Operations (not the records of frozen parts, which share their parent's
  // record): release dates, due bounds, minimum piece lengths, the plan a
  // re-plan remembers, priorities, specs.
  std::map<std::string, std::vector<Json::Value*>> steps;  // top-level steps per order, in order
  for (Json::Value& operation : operations) {
    if (operation.isMember("parentId")) continue;
    const std::string id = operation["operationId"].asString();
    // Steps are collected in file order, and the links below take front() as an order's first step
    // and back() as its last. The pointers lead into `operations`; their last use comes before the
    // frozen piece is appended to it.
    steps[orderOf(id)].push_back(&operation);
    if (draw.chance(15)) operation["earliestBeginTime"] = instant(draw.between(0, 2), draw.between(0, 23) * 60);
    if (draw.chance(10)) operation["latestEndTime"] = instant(draw.between(2, 4), 20 * 60);
    if (draw.chance(15)) {
      static const int kMinutes[] = {10, 15, 20, 30};
      Json::Value rule;
      rule["minDur"] = duration(kMinutes[draw.below(4)]);
      if (draw.chance(40)) rule["minTimes"] = draw.between(1, 2);
      if (draw.chance(30)) rule["needMultipleOfMinDur"] = true;
      // The same rule goes under one of two keys, never under both by this draw.
      operation[draw.chance(30) ? "splitInfo" : "minProcessDur"] = rule;
    }
    // The check for candidates guards the index 0 below, which on an empty list would add a null
    // candidate to the operation.
    if (draw.chance(15) && !operation["operationOnResource"].empty()) {
      Json::Value last;
      const int day = draw.between(0, 3);
      const int from = draw.between(6, 14) * 60;
      last["processStart"] = instant(day, from);
      // The remembered run lasts 30 to 120 minutes and starts by 14:00, so it ends on the same
      // day, at 16:00 at the latest.
      last["processEnd"] = instant(day, from + draw.between(1, 4) * 30);
      last["resourceIds"].append(operation["operationOnResource"][0]["resourceId"]);
      operation["lastScheduled"] = last;
    }
    if (draw.chance(20)) operation["priority"] = draw.between(1, 9);
    if (draw.chance(20)) operation["specs"].append(spec("strSpec", "finish", kFinishes[draw.below(2)]));
  }

  // Fulfilment: the last step of an order supplies the first step of a
  // later one (heats stay out of it), perhaps through a material line that
  // carries a gap; last steps supply customer orders. A record of a
  // purchase and one naming no operation are passed over by the loader.
  std::vector<std::vector<Json::Value*>> chains;
  for (auto& [order, list] : steps) {
    // The map sorts orders by their id as text, so a "later" chain below means later in that
    // order, not later in time.
    if (!order.empty()) chains.push_back(list);
  }
  Json::Value fulfillment(Json::arrayValue);
  Json::Value customerOrders(Json::arrayValue);
  // The chance is drawn before the size is tested, so it is used up on small plants too. With
  // fewer than two chains there are no customer orders either, as they are drawn inside this
  // block.
  if (draw.chance(50) && chains.size() >= 2) {
    std::map<std::string, bool> supplied;
    // An upper bound, not a promise: eight chains allow one to three tries, and a try that hits a
    // heat or an already supplied step is dropped without a new one.
    const int links = draw.between(1, 1 + static_cast<int>(chains.size()) / 4);
    for (int l = 0; l < links; ++l) {
      // `a` stops one short of the last chain, so at least one chain follows it and the range for
      // `b` is never empty. As `b` is always greater than `a`, the links cannot close a circle
      // between orders.
      const std::size_t a = static_cast<std::size_t>(draw.below(static_cast<int>(chains.size()) - 1));
      const std::size_t b = a + 1 + static_cast<std::size_t>(draw.below(static_cast<int>(chains.size() - a - 1)));
      Json::Value& supply = *chains[a].back();
      Json::Value& demand = *chains[b].front();
      const std::string demandId = demand["operationId"].asString();
      // Looking up an unknown id enters it as false, so each first step is supplied by at most one
      // of these links.
      if (supplied[demandId] || supply["operationCode"].asString() == "heat" ||
          demand["operationCode"].asString() == "heat") {
        continue;
      }
      supplied[demandId] = true;
      Json::Value record;
      record["supply"]["type"] = "WORK_ORDER_SUPPLY";
      record["supply"]["operationId"] = supply["operationId"];
      record["demand"]["type"] = "WORK_ORDER_DEMAND";
      // The kernel's reader of the file asks "operationId" of both sides;
      // the loader's "id", where given, wins over it.
      record["demand"]["operationId"] = demandId;
      if (draw.chance(50)) record["demand"]["id"] = demandId;
      if (draw.chance(30)) record["supply"]["time"] = instant(draw.between(0, 3), 12 * 60);
      fulfillment.append(record);
      if (draw.chance(50)) {
        Json::Value line;
        // Both sides carry the same product id, made from the supplying operation's id, which is
        // what makes the two lines one material.
        line["productId"] = "M-" + supply["operationId"].asString();
        Json::Value into = line;
        // `into` was copied before this, so the gap of 15 to 90 minutes lands on one side only,
        // the output line or the input line.
        if (draw.chance(40)) (draw.chance(50) ? line : into)["minTimeConstraint"] = duration(draw.between(1, 6) * 15);
        if (draw.chance(30)) into["stockingPointId"] = "SP1";
        supply["operationOutputMaterial"].append(line);
        demand["operationInputMaterial"].append(into);
      }
    }
    const int customers = draw.between(0, 3);
    for (int c = 1; c <= customers; ++c) {
      Json::Value order;
      order["id"] = "CO-" + std::to_string(c);
      order["dueDate"] = instant(draw.between(1, 4), 16 * 60);
      order["quantity"] = draw.between(2, 20);
      if (draw.chance(50)) order["priority"] = draw.between(1, 5);
      customerOrders.append(order);
      Json::Value record;
      record["supply"]["type"] = "WORK_ORDER_SUPPLY";
      // Chains are drawn afresh for each customer order, so one last step may supply several of
      // them.
      record["supply"]["operationId"] = (*chains[static_cast<std::size_t>(draw.below(static_cast<int>(chains.size())))]
                                             .back())["operationId"];
      record["demand"]["type"] = "CUSTOMER_ORDER_DEMAND";
      record["demand"]["id"] = order["id"];
      record["demand"]["operationId"] = order["id"];
      fulfillment.append(record);
    }
    if (draw.chance(30)) {
      Json::Value record;
      record["supply"]["type"] = "PURCHASE_ORDER_SUPPLY";
      record["supply"]["id"] = "PO-1";
      record["supply"]["operationId"] = "PO-1";
      record["demand"]["operationId"] = (*chains.front().front())["operationId"];
      fulfillment.append(record);
    }
    if (draw.chance(30)) {
      Json::Value record;
      record["supply"]["operationId"] = "WO-0-S9";
      record["demand"]["operationId"] = (*chains.back().front())["operationId"];
      fulfillment.append(record);
    }
  }

  // Products: series, codes, names, priorities.
  for (Json::Value& product : products) {
    if (draw.chance(50)) product["productSeries"] = draw.chance(50) ? "S1" : "S2";
    if (draw.chance(40)) {
      product["productCode"] = "C-" + product["productId"].asString();
      product["productName"] = "Product " + product["productId"].asString();
    }
    if (draw.chance(30)) product["priority"] = draw.between(1, 5);
  }

  // The changeover resource: tables by spec, union spec and tool beside the
  // product table, some product rows with kinds, priorities, windows and
  // extras; fixed setups and cleanups beside its frozen piece.
  Json::Value* changing = nullptr;
  // Both pointers stay null when the plant lacks the resource, and the parts below that depend on
  // it are then skipped.
  Json::Value* twoShift = nullptr;
  for (const char* kind : {"singleResources", "multipleResources"}) {
    // Iterated by reference, so that what is later added through the pointers ends up in
    // resource.json.
    for (Json::Value& resource : resources[kind]) {
      if (resource["resourceId"].asString() == "DYN1") changing = &resource;
      if (resource["resourceId"].asString() == "SH1") twoShift = &resource;
    }
  }
  static const char* const kSwitchTypes[] = {"CLEANING_DISINFECTION", "CLEANING_ACCESSORIES", "TOOLS", "SPECIAL"};
  Json::Value specSwitches(Json::arrayValue);
  Json::Value unionSwitches(Json::arrayValue);
  Json::Value toolSwitches(Json::arrayValue);
  if (changing) {
    for (Json::Value& row : productSwitches) {
      if (draw.chance(20)) row["type"] = kSwitchTypes[draw.below(4)];
      if (draw.chance(20)) row["priority"] = draw.between(0, 5);
      if (draw.chance(15)) row["next"]["allowedTimeRanges"] = changeoverWindows(draw);
      if (draw.chance(15)) row["next"]["extra"] = changeoverExtras(draw);
    }
    // Whether the resource takes cleanup pieces. It decides if the leaving side of a changeover
    // may have a duration and if a fixed cleanup may follow the frozen piece.
    const bool cleans = [&] {
      for (const Json::Value& type : (*changing)["subTaskTypes"]) {
        if (type.asString() == "cleanupSchedule") return true;
      }
      return false;
    }();
    if (draw.chance(60)) {
      const struct {
        const char* key;
        const char* const* values;
        int count;
      } kinds[] = {{"colour", kColours, 3}, {"finish", kFinishes, 2}};
      for (const auto& kind : kinds) {
        for (int p = 0; p < kind.count; ++p) {
          for (int n = 0; n < kind.count; ++n) {
            // Only ordered pairs of different values are tried, six for the colours and two for
            // the finishes, and no draw is spent on equal ones.
            if (p == n || !draw.chance(70)) continue;
            Json::Value row;
            row["resourceGroupId"] = draw.chance(50) ? "G-DYN" : "*";
            row["resourceId"] = draw.chance(50) ? "DYN1" : "*";
            if (draw.chance(30)) row["priority"] = draw.between(0, 5);
            if (draw.chance(30)) row["type"] = kSwitchTypes[draw.below(4)];
            row["prev"]["key"] = row["prev"]["name"] = kind.key;
            row["prev"]["value"] = kind.values[p];
            row["next"]["key"] = row["next"]["name"] = kind.key;
            // A "*" here can stand beside rows that name a value for the same previous one, so
            // rows may overlap; some carry a priority.
            row["next"]["value"] = draw.chance(15) ? "*" : kind.values[n];
            // A zero makes sideExtras leave "dur" out, so the previous side has no duration on a
            // resource that takes no cleanups.
            sideExtras(row["prev"], draw, cleans && draw.chance(50) ? draw.between(1, 2) * 10 : 0);
            sideExtras(row["next"], draw, draw.between(1, 4) * 10);
            specSwitches.append(row);
          }
        }
      }
    }
    if (draw.chance(40)) {
      for (int p = 0; p < 3; ++p) {
        if (!draw.chance(50)) continue;
        Json::Value row;
        row["resourceGroupId"] = "G-DYN";
        row["resourceId"] = draw.chance(50) ? "DYN1" : "*";
        row["priority"] = draw.between(0, 5);
        if (draw.chance(30)) row["type"] = kSwitchTypes[draw.below(4)];
        Json::Value condition;
        condition["key"] = condition["name"] = "colour";
        condition["prev"] = kColours[p];
        // The next colour wraps round: red to blue, blue to green, green to red.
        condition["next"] = draw.chance(30) ? "*" : kColours[(p + 1) % 3];
        row["specs"].append(condition);
        for (const char* effective : {"PRE", "NEXT"}) {
          // Only "PRE" can be skipped, so each row keeps at least its "NEXT" entry.
          if (std::string(effective) == "PRE" && (!cleans || draw.chance(50))) continue;
          Json::Value info;
          info["effective"] = effective;
          sideExtras(info, draw, draw.between(1, 3) * 10);
          row["switchInfos"].append(info);
        }
        unionSwitches.append(row);
      }
    }
    if (draw.chance(40)) {
      // Between tools: no step here uses one, so the rows stay unused.
      Json::Value row;
      row["resourceGroupId"] = "*";
      row["resourceId"] = "*";
      row["prev"]["resourceGroupId"] = "*";
      row["prev"]["resourceId"] = "TOOL-A";
      row["next"]["resourceGroupId"] = "*";
      row["next"]["resourceId"] = "TOOL-B";
      sideExtras(row["next"], draw, draw.between(1, 3) * 10);
      toolSwitches.append(row);
    }
    // A frozen piece of part of an operation on the changeover resource
    // where it holds none, early in a working slot of a later day, so that
    // a setup and a cleanup fit beside it.
    bool holdsFrozen = false;
    for (const Json::Value& element : (*changing)["fixedSchedules"]) {
      holdsFrozen = holdsFrozen || element.isMember("processSchedule");
    }
    // The piece takes part of what the operation's other records of parts
    // (a frozen piece elsewhere) leave: the parts never hold more than the
    // operation has.
    std::map<std::string, int> heldByParts;
    // Units already given to parts, per parent. Of ten units with four held, six are free, and the
    // new piece may take one to five.
    for (const Json::Value& operation : operations) {
      if (operation.isMember("parentId")) heldByParts[operation["parentId"].asString()] += operation["quantity"].asInt();
    }
    Json::Value* part = nullptr;
    int left = 0;
    for (Json::Value& operation : operations) {
      // The first operation that fits is kept. If the resource already holds a frozen piece, none
      // is chosen and that piece is used below instead.
      if (part || holdsFrozen || operation.isMember("parentId")) continue;
      const int free = operation["quantity"].asInt() - heldByParts[operation["operationId"].asString()];
      // With fewer than two free units, the draw from 1 to `left - 1` would have an empty range.
      if (free < 2) continue;
      for (const Json::Value& candidate : operation["operationOnResource"]) {
        if (candidate["resourceId"].asString() == "DYN1") {
          part = &operation;
          left = free;
        }
      }
    }
    const Json::Value& slots = (*changing)["availableTimes"];
    // More than two slots are needed because the index is the middle one or the one after: three
    // slots give 1 or 2, while two slots could give 2, past the end.
    if (part && draw.chance(60) && slots.size() > 2) {
      const Json::Value& slot = slots[slots.size() / 2 + static_cast<Json::ArrayIndex>(draw.below(2))];
      const long long begin = parseInstant(slot["timeBegin"].asString());
      // Instants are counted in microseconds.
      const long long kMinute = 60LL * 1000000;
      // 150 minutes is the longest case: the piece starts 20 minutes in and lasts up to 90, a
      // setup moves it by up to 20, and a cleanup adds up to 20 more. Changing one of these
      // lengths means changing this bound.
      if (parseInstant(slot["timeEnd"].asString()) - begin >= 150 * kMinute) {
        Json::Value piece = *part;
        piece["operationId"] = (*part)["operationId"].asString() + "-G";
        piece["parentId"] = (*part)["operationId"];
        piece["quantity"] = draw.between(1, left - 1);
        // The copy would otherwise carry its parent's links to the neighbouring steps.
        piece.removeMember("nextOperationId");
        piece.removeMember("prevOperationId");
        Json::Value fixed;
        fixed["processSchedule"]["operationId"] = piece["operationId"];
        Json::Value window;
        window["timeBegin"] = formatInstant(begin + 20 * kMinute);
        window["timeEnd"] = formatInstant(begin + (20 + draw.between(2, 6) * 15) * kMinute);
        fixed["processSchedule"]["occupyTime"].append(window);
        (*changing)["fixedSchedules"].append(fixed);
        // The piece must stand in operation.json too, since the fixed schedule refers to it by its
        // id.
        operations.append(piece);
      }
    }
    // A fixed setup before its frozen piece (the piece moved later by the
    // setup's length) and a fixed cleanup after it.
    for (Json::Value& element : (*changing)["fixedSchedules"]) {
      if (!element.isMember("processSchedule")) continue;
      Json::Value& process = element["processSchedule"];
      const std::string id = process["operationId"].asString();
      const long long kMinute = 60LL * 1000000;
      Json::Value& slot = process["occupyTime"][0];
      if (draw.chance(65)) {
        const int minutes = draw.between(1, 2) * 10;
        Json::Value setup;
        setup["setupSchedule"]["operationId"] = id;
        Json::Value window;
        window["timeBegin"] = slot["timeBegin"];
        // Read before the piece's begin is overwritten below; the setup takes over the old begin.
        window["timeEnd"] = formatInstant(parseInstant(slot["timeBegin"].asString()) + minutes * kMinute);
        setup["setupSchedule"]["occupyTime"].append(window);
        slot["timeBegin"] = window["timeEnd"];
        // Begin and end move by the same amount, so the piece keeps its length. With a ten-minute
        // setup, 08:20 to 09:20 becomes 08:30 to 09:30, and 08:20 to 08:30 is the setup.
        slot["timeEnd"] = formatInstant(parseInstant(slot["timeEnd"].asString()) + minutes * kMinute);
        (*changing)["fixedSchedules"].append(setup);
      }
      if (cleans && draw.chance(65)) {
        Json::Value cleanup;
        cleanup["cleanupSchedule"]["operationId"] = id;
        Json::Value window;
        // Taken after the move above, so the cleanup starts where the piece now ends.
        window["timeBegin"] = slot["timeEnd"];
        window["timeEnd"] = formatInstant(parseInstant(slot["timeEnd"].asString()) + draw.between(1, 2) * 10 * kMinute);
        cleanup["cleanupSchedule"]["occupyTime"].append(window);
        (*changing)["fixedSchedules"].append(cleanup);
      }
      // Only the first frozen piece is treated, whatever its two draws gave.
      break;
    }
  }
  if (twoShift) {
    bool cleans = false;
    for (const Json::Value& type : (*twoShift)["subTaskTypes"]) cleans = cleans || type.asString() == "cleanupSchedule";
    for (Json::Value& element : (*twoShift)["fixedSchedules"]) {
      // Unlike on the changeover resource, a failed draw goes on to the next frozen piece, so the
      // one cleanup may follow any of them. The piece itself is not moved.
      if (!cleans || !element.isMember("processSchedule") || !draw.chance(50)) continue;
      const Json::Value& process = element["processSchedule"];
      Json::Value cleanup;
      cleanup["cleanupSchedule"]["operationId"] = process["operationId"];
      Json::Value window;
      window["timeBegin"] = process["occupyTime"][0]["timeEnd"];
      window["timeEnd"] =
          formatInstant(parseInstant(window["timeBegin"].asString()) + draw.between(1, 2) * 10 * 60LL * 1000000);
      cleanup["cleanupSchedule"]["occupyTime"].append(window);
      (*twoShift)["fixedSchedules"].append(cleanup);
      break;
    }
  }

  // Files the checker does not read may go under names of their own.
  const auto fileOf = [&](const char* key, const std::string& standard, const std::string& own) {
    // The configuration names the file only when it is renamed. The draw happens only for files
    // that are written, as the calls sit behind the checks for empty lists.
    if (!draw.chance(30)) return standard;
    loader[key] = own;
    return own;
  };
  writePlantFile(input + "operation.json", operations);
  writePlantFile(input + "workorder.json", workOrders);
  writePlantFile(input + "resource.json", resources);
  writePlantFile(input + "product.json", products);
  if (changing) writePlantFile(input + "switchDurForProduct.json", productSwitches);
  if (!fulfillment.empty()) writePlantFile(input + "fulfillment.json", fulfillment);
  if (!customerOrders.empty()) {
    Json::Value original;
    original["customerOrders"] = customerOrders;
    writePlantFile(input + fileOf("orignalOrderFileName", "originalorder.json", "customer-orders.json"), original);
  }
  if (!specSwitches.empty()) {
    writePlantFile(input + fileOf("switchDurForSpecFileName", "switchDurForSpec.json", "changeovers-by-spec.json"),
            specSwitches);
  }
  if (!unionSwitches.empty()) writePlantFile(input + "switchDurForUnionSpec.json", unionSwitches);
  if (!toolSwitches.empty()) {
    writePlantFile(input + fileOf("switchDurForToolFileName", "switchDurForTool.json", "changeovers-by-tool.json"),
            toolSwitches);
  }
  // Must come after the calls of fileOf, or the loader would not be told of the renamed files.
  writePlantFile(folder + "/conf.json", conf);
}

}  // namespace plancheck
