#include "ChainRows.h"

#include <cstdint>
#include <string>
#include <vector>

#include "ModuleTable.h"

namespace soak {

namespace {

// splitmix64: a small generator whose stream depends on nothing but its
// start, on every platform and library.
class ChainStream {
 public:
  explicit ChainStream(std::uint64_t start) : state_(start) {}

  // A number from 0 to `count` - 1.
  std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() % count); }

 private:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

// The module's own step with its table settings.
Json::Value stepOf(const scenario::ModuleRow& module) {
  for (const Json::Value& step : scenario::stepsFor(module)) {
    if (step.isMember(module.name)) return step;
  }
  return Json::Value();
}

// The refusals a module gives whatever runs before it, beyond naming
// itself: the combination module refuses a combination file whose member
// holds frozen input work, since it would make that work again.
std::vector<std::vector<std::string>> ownRefusals(const std::string& module) {
  if (module == "preProcess4CombinationProduction") {
    return {{"combinationProduction.json", "holds frozen work on a resource's fixed timeline"}};
  }
  return {};
}

const char* const kUnlimited = "preProcessForInfinityResource";

}  // namespace

const char* const kUnlimitedChainRow = "chain on unlimited resources";

std::vector<SoakRow> chainRows() {
  std::vector<SoakRow> rows;
  for (unsigned length = 2; length <= 5; ++length) {
    SoakRow row;
    row.label = "chain of " + std::to_string(length);
    row.name = row.label;
    row.chainModules = length;
    rows.push_back(row);
  }
  return rows;
}

std::string chainText(const Json::Value& steps) {
  std::string text;
  for (const Json::Value& step : steps) text += (text.empty() ? "" : " > ") + step.getMemberNames().front();
  return text;
}

SoakRow drawnChain(const SoakRow& row, unsigned seed) {
  const std::vector<scenario::ModuleRow>& table = scenario::replanningModules();
  ChainStream stream((std::uint64_t(seed) << 8 | row.chainModules) * 0xD1B54A32D192ED03ULL + 0xC4A1);
  std::vector<const scenario::ModuleRow*> left;
  for (const scenario::ModuleRow& module : table) left.push_back(&module);
  std::vector<const scenario::ModuleRow*> before, after;
  const scenario::ModuleRow* solver = nullptr;
  for (unsigned drawn = 0; drawn < row.chainModules && !left.empty(); ++drawn) {
    const std::size_t at = stream.below(left.size());
    const scenario::ModuleRow* module = left[at];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    if (module->place == scenario::Place::beforeSolver) {
      before.push_back(module);
    } else if (module->place == scenario::Place::afterSolver) {
      after.push_back(module);
    } else {
      solver = module;
      // one solver a chain: the others leave the draw
      std::vector<const scenario::ModuleRow*> rest;
      for (const scenario::ModuleRow* other : left) {
        if (other->place != scenario::Place::insteadOfSolver) rest.push_back(other);
      }
      left.swap(rest);
    }
  }
  SoakRow chain = row;
  chain.steps = Json::Value(Json::arrayValue);
  chain.keepsPlaced = true;
  chain.refusals.clear();
  for (const scenario::ModuleRow* module : before) chain.steps.append(stepOf(*module));
  if (solver) {
    chain.steps.append(stepOf(*solver));
  } else {
    Json::Value rule(Json::objectValue);
    rule["solver4Rule"] = Json::Value(Json::objectValue);
    chain.steps.append(rule);
  }
  chain.prefix = chain.steps;
  for (const scenario::ModuleRow* module : after) chain.steps.append(stepOf(*module));
  std::vector<const scenario::ModuleRow*> all = before;
  if (solver) all.push_back(solver);
  all.insert(all.end(), after.begin(), after.end());
  for (const scenario::ModuleRow* module : all) {
    chain.keepsPlaced = chain.keepsPlaced && module->keepsPlaced;
    chain.refusals.push_back({module->name, "$direction"});
    for (const std::vector<std::string>& own : ownRefusals(module->name)) chain.refusals.push_back(own);
  }
  // Every step after "preProcessForInfinityResource" plans on resources
  // without calendar, capacity or changeovers: such chains are a row of
  // their own, whose lines of those kinds the explained lines name.
  for (std::size_t i = 0; i + 1 < after.size(); ++i) {
    if (std::string(after[i]->name) == kUnlimited) chain.label = kUnlimitedChainRow;
  }
  chain.afterSolver = !after.empty();
  chain.chain = chainText(chain.steps);
  return chain;
}

}  // namespace soak
