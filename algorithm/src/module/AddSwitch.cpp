/*
 * Distributes changeover records over the tables of resource groups and their resources. addSwitch
 * picks the groups, fileInGroup the resources within a group, and the overload of file for the
 * record's type the store inside the table. Only existing tables are filled; a record naming an
 * unknown group or resource is dropped silently.
 */
#include "algorithm/module/AddSwitch.h"

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDurInfo.h"

namespace algorithm {

namespace {

// Each record kind has its own store in a table; product and spec records go
// through the table, which indexes them for the calculators' searches.
void file(const boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Product>>& record, aps::SwitchDur& table) {
  table.addSwitchDur(record);
}

void file(const boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Spec>>& record, aps::SwitchDur& table) {
  table.addSwitchDur(record);
}

void file(const boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Tool>>& record, aps::SwitchDur& table) {
  // The shared pointer itself is stored, so a match-all record is one object seen from several
  // tables.
  table.toolSwitchDurs.push_back(record);
}

void file(const boost::shared_ptr<aps::SwitchDurInfoForSpecV2>& record, aps::SwitchDur& table) {
  table.unionSpecSwitchDurs.push_back(record);
}

template <class T>
void fileInGroup(const boost::shared_ptr<T>& record, std::map<std::string, aps::SwitchDur>& group) {
  // The wildcard works on both levels independently: a match-all group with resource R reaches R
  // in each group that has it, and a named group with a match-all resource reaches all tables of
  // that group.
  if (record->resourceId == aps::SWITCH_MATCH_ALL) {
    for (auto& entry : group) file(record, entry.second);
    return;
  }
  const auto found = group.find(record->resourceId);
  if (found != group.end()) file(record, found->second);
}

}  // namespace

template <class T>
void addSwitch(const std::vector<boost::shared_ptr<T>>& records, SwitchTables& tables) {
  for (const boost::shared_ptr<T>& record : records) {
    // The group id is optional; a record without one belongs to no table and does not count as
    // match-all.
    if (!record || !record->resourceGroupId) continue;
    if (*record->resourceGroupId == aps::SWITCH_MATCH_ALL) {
      for (auto& group : tables) fileInGroup(record, group.second);
      continue;
    }
    const auto group = tables.find(*record->resourceGroupId);
    if (group != tables.end()) fileInGroup(record, group->second);
  }
}

// The template body is visible only here, so each record type needs its instantiation below. A new
// type also needs an overload of file, or it will not compile.
template void addSwitch(const std::vector<boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Product>>>&,
                        SwitchTables&);
template void addSwitch(const std::vector<boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Tool>>>&, SwitchTables&);
template void addSwitch(const std::vector<boost::shared_ptr<aps::SwitchDurInfo<aps::Switch4Spec>>>&, SwitchTables&);
template void addSwitch(const std::vector<boost::shared_ptr<aps::SwitchDurInfoForSpecV2>>&, SwitchTables&);

}  // namespace algorithm
