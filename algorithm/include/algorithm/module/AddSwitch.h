#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// The switch-over tables of one load, one per resource: resource group id,
// then resource id (both ordered byte-wise, so "*" files in a fixed order).
//
// Switch files are written for whole plants and mostly address every
// resource ("*"), so filing each record into each table would cost records
// times resources. Records are therefore kept once, with what they address,
// and a table is built once for every set of tables that receive the same
// records: the tables of all resources that only "*" rows reach are one
// holder, shared by those resources. Holders are only read once loaded, so
// sharing one is the same as holding equal copies. Building costs the
// records plus the tables plus, for every distinct holder, what it holds.
class SwitchTables {
 public:
  typedef std::map<std::string, std::map<std::string, boost::shared_ptr<aps::SwitchDur>>> Holders;

  // Holders are built with the context's "noSwitchIfSameProduct".
  explicit SwitchTables(bool noSwitchIfSameProduct = false);

  // Enters an empty table for the pair; a repeated pair changes nothing.
  void addTable(const std::string& group, const std::string& resource);
  bool empty() const { return tables_.empty(); }

  // Files records into every table they address, in the records' order.
  // "*" in the record's group or resource id stands for all groups or all
  // resources of a group; any other text, "!" and "=" included, is an
  // ordinary id. A record without a group, or for a group or resource that
  // has no table, is dropped silently: switch-over files routinely name
  // resources that a run does not load. Records are shared, not copied.
  void file(const std::vector<boost::shared_ptr<aps::SwitchDur::ProductRecord>>& records);
  void file(const std::vector<boost::shared_ptr<aps::SwitchDur::ToolRecord>>& records);
  void file(const std::vector<boost::shared_ptr<aps::SwitchDur::SpecRecord>>& records);
  void file(const std::vector<boost::shared_ptr<aps::SwitchDurInfoForSpecV2>>& records);

  // Every table's holder, by group and resource id; each holder holds the
  // records its table received, in filing order, and tables that received
  // the same records share one holder.
  Holders holders() const;

 private:
  enum class Kind { product, tool, spec, unionSpec };
  // A filed record: its kind and its place in that kind's list. Its place in
  // filed_ is its ordinal, which orders every table.
  struct Filed {
    Kind kind;
    std::size_t at;
  };
  typedef std::vector<std::size_t> Ordinals;
  // What makes two tables hold the same records: the group, when rows
  // address the whole group, and the rows that address the table by its
  // resource id.
  typedef std::tuple<bool, std::string, Ordinals> HolderKey;

  template <class T>
  void fileAll(const std::vector<boost::shared_ptr<T>>& records, std::vector<boost::shared_ptr<T>>& kept, Kind kind);
  void address(const boost::shared_ptr<std::string>& group, const std::string& resource, Kind kind, std::size_t at);
  void fileInto(aps::SwitchDur& holder, std::size_t ordinal) const;
  boost::shared_ptr<aps::SwitchDur> build(const Ordinals& groupWide, const Ordinals& own) const;

  bool noSwitchIfSameProduct_;
  std::map<std::string, std::set<std::string>> tables_;
  std::vector<boost::shared_ptr<aps::SwitchDur::ProductRecord>> products_;
  std::vector<boost::shared_ptr<aps::SwitchDur::ToolRecord>> tools_;
  std::vector<boost::shared_ptr<aps::SwitchDur::SpecRecord>> specs_;
  std::vector<boost::shared_ptr<aps::SwitchDurInfoForSpecV2>> unionSpecs_;
  std::vector<Filed> filed_;
  // Ordinals of the rows for every table, for every table of a group, for
  // the tables of a resource id in any group, and for one table.
  Ordinals everywhere_;
  std::map<std::string, Ordinals> byGroup_;
  std::map<std::string, Ordinals> byResourceId_;
  std::map<std::pair<std::string, std::string>, Ordinals> byTable_;
};

// Files switch-over records into the tables they address (SwitchTables::file).
// Defined for the product, tool and spec records and the union-spec record.
template <class T>
void addSwitch(const std::vector<boost::shared_ptr<T>>& records, SwitchTables& tables) {
  tables.file(records);
}

}  // namespace algorithm
