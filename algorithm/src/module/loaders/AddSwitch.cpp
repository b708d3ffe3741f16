/*
 * Sorts switching-time records by the group and resource they name, then gives every registered
 * table a holder with the records that apply to it. Tables must be registered before records are
 * filed, because a record for a group that is not yet known reaches no list. Each record gets an
 * ordinal, its place in the filing order across all kinds, and the lists store these ordinals.
 * Merging ascending lists therefore restores the filing order in every holder. Tables that end up
 * with the same rows share one holder.
 */
#include "algorithm/module/AddSwitch.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <boost/make_shared.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDurInfo.h"

namespace algorithm {

namespace {

const std::vector<std::size_t> kNoSwitchRows;

// Both lists must be ascending, which holds because ordinals only grow as records are filed: {0,
// 3} and {1} give {0, 1, 3}.
std::vector<std::size_t> mergedOrdinals(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
  std::vector<std::size_t> out;
  out.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

const std::vector<std::size_t>& ordinalsAt(const std::map<std::string, std::vector<std::size_t>>& lists,
                                           const std::string& key) {
  const auto found = lists.find(key);
  return found == lists.end() ? kNoSwitchRows : found->second;
}

}  // namespace

SwitchTables::SwitchTables(bool noSwitchIfSameProduct) : noSwitchIfSameProduct_(noSwitchIfSameProduct) {}

void SwitchTables::addTable(const std::string& group, const std::string& resource) {
  tables_[group].insert(resource);
}

template <class T>
void SwitchTables::fileAll(const std::vector<boost::shared_ptr<T>>& records, std::vector<boost::shared_ptr<T>>& kept,
                           Kind kind) {
  // A record that is null or names no group is skipped before it takes an ordinal. The index
  // handed on is the record's position in its own kind's list, so the push has to come first.
  for (const boost::shared_ptr<T>& record : records) {
    if (!record || !record->resourceGroupId) continue;
    kept.push_back(record);
    address(record->resourceGroupId, record->resourceId, kind, kept.size() - 1);
  }
}

void SwitchTables::file(const std::vector<boost::shared_ptr<aps::SwitchDur::ProductRecord>>& records) {
  fileAll(records, products_, Kind::product);
}

void SwitchTables::file(const std::vector<boost::shared_ptr<aps::SwitchDur::ToolRecord>>& records) {
  fileAll(records, tools_, Kind::tool);
}

void SwitchTables::file(const std::vector<boost::shared_ptr<aps::SwitchDur::SpecRecord>>& records) {
  fileAll(records, specs_, Kind::spec);
}

void SwitchTables::file(const std::vector<boost::shared_ptr<aps::SwitchDurInfoForSpecV2>>& records) {
  fileAll(records, unionSpecs_, Kind::unionSpec);
}

void SwitchTables::address(const boost::shared_ptr<std::string>& group, const std::string& resource, Kind kind,
                           std::size_t at) {
  // The ordinal is used up even when no list takes it below; such a record stays in filed_ but no
  // holder will ever include it.
  const std::size_t ordinal = filed_.size();
  filed_.push_back(Filed{kind, at});
  const bool anyResource = resource == aps::SWITCH_MATCH_ALL;
  // A record lands in at most one list, so merging the lists cannot file it twice. With group and
  // resource both open it goes to everywhere_, with only the group open to byResourceId_.
  if (*group == aps::SWITCH_MATCH_ALL) {
    if (anyResource) {
      everywhere_.push_back(ordinal);
    } else {
      byResourceId_[resource].push_back(ordinal);
    }
    return;
  }
  const auto tables = tables_.find(*group);
  if (tables == tables_.end()) return;
  if (anyResource) {
    byGroup_[*group].push_back(ordinal);
  } else if (tables->second.count(resource)) {
    byTable_[std::make_pair(*group, resource)].push_back(ordinal);
  }
}

void SwitchTables::fileInto(aps::SwitchDur& holder, std::size_t ordinal) const {
  const Filed& record = filed_[ordinal];
  switch (record.kind) {
    case Kind::product:
      holder.addSwitchDur(products_[record.at]);
      break;
    case Kind::spec:
      holder.addSwitchDur(specs_[record.at]);
      break;
    case Kind::tool:
      holder.toolSwitchDurs.push_back(tools_[record.at]);
      break;
    case Kind::unionSpec:
      holder.unionSpecSwitchDurs.push_back(unionSpecs_[record.at]);
      break;
  }
}

boost::shared_ptr<aps::SwitchDur> SwitchTables::build(const Ordinals& groupWide, const Ordinals& own) const {
  const auto holder = boost::make_shared<aps::SwitchDur>(noSwitchIfSameProduct_);
  for (const std::size_t ordinal : mergedOrdinals(mergedOrdinals(everywhere_, groupWide), own)) {
    fileInto(*holder, ordinal);
  }
  return holder;
}

SwitchTables::Holders SwitchTables::holders() const {
  std::map<HolderKey, boost::shared_ptr<aps::SwitchDur>> built;
  Holders out;
  for (const auto& group : tables_) {
    const auto groupRows = byGroup_.find(group.first);
    const bool groupWide = groupRows != byGroup_.end();
    auto& holders = out[group.first];
    for (const auto& table : group.second) {
      const auto ownRows = byTable_.find(std::make_pair(group.first, table));
      Ordinals own = mergedOrdinals(ordinalsAt(byResourceId_, table),
                                    ownRows == byTable_.end() ? kNoSwitchRows : ownRows->second);
      // The group counts in the key only if it has group-wide rows. Two groups without any, each
      // with a table whose own rows are {2}, therefore meet at one key and share a holder.
      HolderKey key(groupWide, groupWide ? group.first : std::string(), std::move(own));
      auto& holder = built[key];
      // The own rows were moved into the key, so they are read back from there.
      if (!holder) holder = build(groupWide ? groupRows->second : kNoSwitchRows, std::get<2>(key));
      holders.emplace(table, holder);
    }
  }
  return out;
}

}  // namespace algorithm
