#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// The switch-over tables of one load, one per resource: resource group id,
// then resource id (both ordered byte-wise, so "*" files in a fixed order).
typedef std::map<std::string, std::map<std::string, aps::SwitchDur>> SwitchTables;

// Files switch-over records into every table they address. "*" in the
// record's group or resource id stands for all groups or all resources of a
// group; any other text, "!" and "=" included, is an ordinary id. Records are
// shared, not copied, and keep their file order in each table. A record
// without a group, or for a group or resource that has no table, is dropped
// silently: switch-over files are written for whole plants and routinely name
// resources that a run does not load.
//
// Defined for the product, tool and spec records and the union-spec record.
template <class T>
void addSwitch(const std::vector<boost::shared_ptr<T>>& records, SwitchTables& tables);

}  // namespace algorithm
