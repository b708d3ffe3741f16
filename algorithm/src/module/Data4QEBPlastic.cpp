/*
 * Locks operations whose ids are listed in a JSON file of the run's input folder. The binder
 * supplies the file's name, and the step then compares the id of each operation, split parts
 * included, with the ids found there.
 */
#include "algorithm/module/Data4QEBPlastic.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "kernel/obj/Operation.h"
#include "objweave/JsonBind.h"
#include "objweave/objweave.h"

namespace algorithm {

void Data4QEBPlastic::setBind(objweave::Binder* binder, bool) {
  const std::string defaultName = "lockedSequenceOperations.json";
  binder->bind("lockedSequenceOperations", lockedSequenceOperations, &defaultName);
}

void Data4QEBPlastic::processSpec(aps::ApsContext* context) { processLockedSequenceOperations(context); }

void Data4QEBPlastic::processLockedSequenceOperations(aps::ApsContext* context) const {
  const std::string path = (boost::filesystem::path(context->inputFolder) / lockedSequenceOperations).string();
  boost::system::error_code ignored;
  // Without the file no status is touched. The error code overload keeps a failing lookup from
  // throwing, so it counts as no file.
  if (!boost::filesystem::exists(path, ignored)) return;

  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<std::set<std::string>>> sequences(
      bind.decodeFile<std::vector<std::set<std::string>>>(path));
  // The grouping plays no part here: [["A","B"],["B","C"]] locks A, B and C.
  std::set<std::string> locked;
  for (const std::set<std::string>& sequence : *sequences) locked.insert(sequence.begin(), sequence.end());

  for (aps::Operation* operation : context->getAllOperations()) {
    if (locked.count(operation->getId())) operation->setStatus(aps::Operation::StatusEnum::locked);
  }
}

}  // namespace algorithm
