// The data loader's resource step: resources of the supported kinds, the
// fixed placements their records carry, and the zero-length setup and
// cleanup pieces that complete those placements.
#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "algorithm/registers/ScheduleModules.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ContinuousResource.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/SingleResource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "module/plan/EveryOperation.h"
#include "objweave/EnumHelper.h"
#include "objweave/JsonBind.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

namespace {

using Resources = std::vector<boost::shared_ptr<aps::Resource>>;
// Every operation and split part by id, the first of an id kept; also the
// foreign table the resource file's fixed pieces are bound through.
using Index = std::map<std::string, aps::Operation*>;

// The same binding error of a resource record (the path runs through
// "<kind>.[<index>]") with the resource's id after the reason: a position
// in a long list does not say which resource a planner has to mend.
objweave::ParseErrorException namingResource(const objweave::ParseErrorException& error, const Json::Value* file) {
  const std::vector<std::string>& path = error.getKeyPath();
  if (!file || !file->isObject() || path.size() < 2 || path[1].size() < 3 || path[1].front() != '[' ||
      path[1].back() != ']') {
    return error;
  }
  const Json::Value* kind = file->find(path[0].data(), path[0].data() + path[0].size());
  const std::string digits = path[1].substr(1, path[1].size() - 2);
  if (!kind || !kind->isArray() || digits.find_first_not_of("0123456789") != std::string::npos) return error;
  const Json::ArrayIndex index = static_cast<Json::ArrayIndex>(std::stoul(digits));
  if (index >= kind->size()) return error;
  const Json::Value& record = (*kind)[index];
  static const char kId[] = "resourceId";
  const Json::Value* id = record.isObject() ? record.find(kId, kId + sizeof kId - 1) : nullptr;
  if (!id || !id->isString()) return error;
  objweave::ParseErrorException named(error.getReason() + " (resource:[" + id->asString() + "])");
  for (auto it = path.rbegin(); it != path.rend(); ++it) named.addParentNodeName(*it);
  return named;
}

// The resource file. Continuous resources are read so that a plant's file
// stays valid, but the planner has no timeline for them and drops them.
struct ResourceLoader {
  Resources resources;
  // Ids of the dropped continuous resources: the candidates naming one are
  // left out with them.
  std::set<std::string> unsupported;

  template <class Kind>
  static void bindKind(objweave::Binder* binder, const char* key, Resources& into) {
    std::vector<boost::shared_ptr<Kind>> read;
    const std::vector<boost::shared_ptr<Kind>> none;
    try {
      binder->bind(key, read, &none);
    } catch (const objweave::ParseErrorException& error) {
      throw namingResource(error, binder->getJsonValue());
    }
    into.insert(into.end(), read.begin(), read.end());
  }

  void setBind(objweave::Binder* binder, bool) {
    bindKind<aps::SingleResource>(binder, "singleResources", resources);
    Resources continuous;
    bindKind<aps::ContinuousResource>(binder, "continuousResources", continuous);
    if (!continuous.empty()) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "continuousResources not supported!");
    }
    for (const boost::shared_ptr<aps::Resource>& resource : continuous) unsupported.insert(resource->resourceId);
    bindKind<aps::MultipleResource>(binder, "multipleResources", resources);
    bindKind<aps::FurnaceResource>(binder, "furnaceResources", resources);
  }
};

// Later steps look resources up by id and would each pick another record of
// a repeated id, so a repeated id is refused before anything is kept.
void refuseRepeatedIds(const Resources& resources, const std::string& path) {
  std::set<std::string> seen;
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    if (!seen.insert(resource->resourceId).second) {
      throw std::runtime_error("filename:" + path + " resource [" + resource->resourceId + "] is duplicated!");
    }
  }
}

bool isTopLevel(const aps::Operation& operation) {
  return operation.getType() == aps::Operation::ORIGINAL_OPERATION;
}

// A fixed piece must name an operation of this run: an operation known by
// its id alone has none of the data (work order, product, durations) that
// switch-overs, rules and the result ask of every placed operation. One
// resource holds at most one piece of a kind for an operation. A piece that
// names a top-level operation freezes all of it (freezeWholeOperations):
// the operation must have a quantity to freeze, no sub-operations of its
// own that would be its work as well, and a process piece on some resource
// (a setup alone would pass for the whole work done). All of it is checked
// before the first piece is attached, so a refused file leaves the
// operations without placements.
void refuseBadFixedSchedules(const Resources& resources, const Index& index, const std::string& path) {
  std::set<std::string> processed;
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      if (schedule->type() == aps::ScheduleTypeEnum::processSchedule) processed.insert(*schedule->getOperationId());
    }
  }
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    std::set<std::pair<std::string, aps::ScheduleTypeEnum::Type>> pieces;
    std::size_t position = 0;
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      const std::string kind = objweave::EnumHelper<aps::ScheduleTypeEnum>(schedule->type()).toStr4Bind();
      const std::string where = "filename:" + path + " resource [" + resource->resourceId + "] fixedSchedules.[" +
                                std::to_string(position++) + "]." + kind + ".operationId";
      // The resource's binding refuses a piece without an operation id.
      const std::string& id = *schedule->getOperationId();
      const auto named = index.find(id);
      if (named == index.end()) throw std::runtime_error(where + " [" + id + "] names no operation!");
      if (!pieces.emplace(id, schedule->type()).second) {
        throw std::runtime_error(where + " [" + id + "]: a second " + kind + " of that operation on this resource!");
      }
      const aps::Operation& operation = *named->second;
      if (!isTopLevel(operation)) continue;
      if (!operation.getSplittedOperations().empty()) {
        throw std::runtime_error(where + " [" + id +
                                 "] freezes the whole operation, which has sub-operations of its own: fix the piece "
                                 "on one of them!");
      }
      if (!(operation.getQuantity() > 0)) {
        throw std::runtime_error(where + " [" + id + "] freezes the whole operation, which has no quantity!");
      }
      if (!processed.count(id)) {
        throw std::runtime_error(where + " [" + id +
                                 "] freezes the whole operation, but no resource holds a processSchedule of it!");
      }
    }
  }
}

// A fixed piece that names a top-level operation is the whole operation,
// frozen: a planner who froze a running job whole expects nothing of it left
// to plan. The plan's work of an operation is its split pieces, never the
// operation itself, so the whole quantity becomes one effective piece that
// takes every fixed piece naming the operation. The operation has nothing
// left to plan, its routing neighbours are linked to the piece, every
// module that asks FrozenWork finds the piece frozen and the operation
// holding frozen work, and the result writes the work once, under the
// piece.
void freezeWholeOperations(const Resources& resources, const Index& index) {
  std::map<aps::Operation*, aps::Operation*> wholePiece;
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      aps::Operation* const named = index.at(*schedule->getOperationId());
      if (!isTopLevel(*named)) continue;
      aps::Operation*& piece = wholePiece[named];
      if (!piece) piece = named->splitWithEffective(named->getQuantity()).get();
      schedule->setOperation(piece);
    }
  }
}

// Gives a fixed piece of `resource` to its operation's placement. An
// operation fixed on several resources gets one piece of each kind, taken by
// all of them: the first resource's piece stays, the later duplicates are
// dropped and their resources point at the kept one.
class FixedScheduleAttachment {
 public:
  FixedScheduleAttachment(aps::Resource& resource, const Index& index) : resource_(resource), index_(index) {}

  void operator()(aps::Schedule*& element) const {
    aps::Schedule* const schedule = element;
    aps::Operation* const operation = operationOf(*schedule);

    boost::shared_ptr<aps::OperationSchedule> placement = operation->getSchedule();
    if (!placement) {
      placement = aps::TBQ_SharedNew<aps::OperationSchedule>(operation);
      placement->setOperation(operation);
      operation->setSchedule(placement);
      operation->setOrignalSchedule(placement);
    }

    aps::WorkSchedule* const kept = placement->getSchedule(schedule->type());
    if (!kept) {
      placement->setSchedule(schedule);
    } else if (kept != schedule) {
      kept->assign2Resource(&resource_);
      schedule->removeResource(&resource_);
      element = kept;
      // The resource's record owns its pieces: dropping the duplicate there
      // deletes it.
      for (boost::shared_ptr<aps::Schedule>& owned : resource_.fixedSchedules) {
        if (owned.get() == schedule) owned = kept->shared_from_this();
      }
    }

    // Only the placement's own set: its pieces record their resources already.
    if (!placement->aps::Schedule::getAssignedResources().count(&resource_)) {
      placement->aps::Schedule::assign2Resource(&resource_);
    }
  }

 private:
  // Every piece names an operation of the run (refuseBadFixedSchedules); a
  // piece of a whole operation knows the operation's piece already
  // (freezeWholeOperations).
  aps::Operation* operationOf(const aps::Schedule& schedule) const {
    if (aps::Operation* known = schedule.getOperation()) return known;
    return index_.at(*schedule.getOperationId());
  }

  aps::Resource& resource_;
  const Index& index_;
};

// A zero-length piece at `at`, owned by `placement`: switch-over logic finds
// a setup and a cleanup on every placement, fixed ones included.
template <class Piece>
boost::shared_ptr<Piece> zeroPiece(const boost::posix_time::ptime& at, aps::Operation* operation,
                                   const boost::shared_ptr<aps::OperationSchedule>& placement) {
  const boost::posix_time::time_duration zero(0, 0, 0);
  const boost::shared_ptr<Piece> piece = aps::TBQ_SharedNew<Piece>(zero);
  piece->setStaticDur(zero);
  piece->setDynamicDur(zero);
  piece->setTimeBlock(aps::Schedule::Block(at, at, 1));
  piece->setOperation(operation);
  piece->setOperationSchedule(placement);
  return piece;
}

// Completes the placement with a zero-length piece of `type` when it has
// none and some of its candidates take that kind.
template <class Piece>
void addZeroPiece(const boost::shared_ptr<aps::OperationSchedule>& placement, aps::ScheduleTypeEnum::Type type,
                  const boost::posix_time::ptime& at, aps::Operation* operation,
                  Piece* (aps::OperationSchedule::*adopt)(Piece*)) {
  if (placement->getSchedule(type)) return;
  const std::vector<boost::shared_ptr<aps::CandidateResource>> listed =
      getCandidateResources(placement->getCandidateResources()->getAllResources(), type);
  if (listed.empty()) return;

  const boost::shared_ptr<Piece> piece = zeroPiece<Piece>(at, operation, placement);
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : listed) {
    const boost::shared_ptr<aps::Resource> resource = candidate->resource();
    if (!resource || !resource->takes(type)) continue;
    resource->editFixedSchedules()->addSchedule(piece.get());
    // The fixed timeline lists the piece by address for the whole run, and
    // every plan starts as its copy; a placement next to the frozen work
    // gives the placement a rebuilt piece in its stead and lets this one go.
    resource->fixedSchedules.push_back(piece);
  }
  const boost::shared_ptr<aps::ScheduleAssignHelper> helper = aps::ScheduleAssignHelper::genHelper(piece.get(), listed);
  ((*placement).*adopt)(piece.get());
  if (helper) helper->setAssigned();
}

// The id resource.json names the operation's fixed pieces by: a piece made
// for a whole operation goes by the operation's id.
const std::string& namedId(const aps::Operation& operation) {
  if (operation.isOriginalOperation() || !operation.getParentOperation()) return operation.getId();
  return *operation.getParentOperation();
}

void completeFixedPlacement(aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& placement = operation.getSchedule();
  aps::WorkSchedule* const process = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  if (!process) {
    // A fixed setup or cleanup alone has no process time to stand beside.
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                   "fixed schedule of operation:" << namedId(operation)
                                                  << " has no process schedule, its setup and cleanup are not completed!");
    return;
  }

  std::set<std::string> candidateIds;
  const boost::shared_ptr<aps::CandidateResources>& combination = placement->getCandidateResources();
  if (combination) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : combination->getAllResources()) {
      if (candidate && candidate->resource()) candidateIds.insert(candidate->resource()->resourceId);
    }
  }
  for (const aps::Resource* resource : process->getAssignedResources()) {
    if (!candidateIds.count(resource->resourceId)) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "Not Candidate Resources Error For operation:"
                                                        << namedId(operation)
                                                        << " assign to resource:" << resource->resourceId);
    }
  }
  if (!combination) return;

  aps::Operation* const owner = process->getOperation();
  addZeroPiece<aps::CleanupSchedule>(placement, aps::ScheduleTypeEnum::cleanupSchedule, process->endTime(), owner,
                                     &aps::OperationSchedule::cleanupSchedule);
  addZeroPiece<aps::SetupSchedule>(placement, aps::ScheduleTypeEnum::setupSchedule, process->beginTime(), owner,
                                   &aps::OperationSchedule::setupSchedule);
}

// A candidate on a continuous resource names a resource the planner keeps
// no timeline for. Such a resource is read and dropped, not refused, so the
// candidate goes with it, everywhere: the operation's record (of which the
// searches that plan on copies clone their candidates) and every operation
// and piece bound to it. The operation is planned on its other candidates;
// one left without a main candidate stays unplaced, with the reason a
// placement gives for that. Said once per record, naming the file, the
// operation and the candidate.
void leaveOutUnsupportedCandidates(const aps::ApsContext& context, const std::set<std::string>& unsupported,
                                   const std::string& operationPath) {
  if (unsupported.empty()) return;
  forEveryOperation(context, [&](aps::Operation* operation) {
    auto* const wrapper = dynamic_cast<aps::OperationWrapper*>(operation);
    if (!wrapper) return;
    const boost::posix_time::time_duration longest = operation->getMaxProcessDur();
    const std::vector<boost::shared_ptr<aps::CandidateResource>> left = wrapper->leaveOutCandidatesOn(unsupported);
    // A work order sums the longest process durations of its operations.
    aps::WorkOrder* const order = isTopLevel(*operation) ? operation->peekWorkOrder() : nullptr;
    if (order && !left.empty()) order->totalProcessDur -= longest - operation->getMaxProcessDur();
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : left) {
      const aps::CandidateResourceImpl& record = *candidate->getImpl();
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "filename:" << operationPath << " operation [" << operation->getId()
                                 << "] operationOnResource.resourceId [" << record.resourceId << "]"
                                 << (record.operationOnResourceId ? " (operationOnResourceId [" +
                                                                        *record.operationOnResourceId + "])"
                                                                  : std::string())
                                 << " is a continuous resource, which is not supported: the candidate is left out"
                                 << (operation->getMainCandidateResources().empty()
                                         ? "; no main candidate is left, the operation stays unplaced"
                                         : ""));
    }
  });
}

// A candidate whose resource is in no resource record would be passed over
// without a word, and its operation planned on its other candidates or not
// at all: a planner must learn which record names a missing resource.
void refuseUnknownCandidates(const std::list<aps::Operation*>& operations, const std::string& operationPath,
                             const std::string& resourcePath) {
  for (const aps::Operation* operation : operations) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (!candidate || candidate->resource() || !candidate->getImpl()) continue;
      throw std::runtime_error("filename:" + operationPath + " operation [" + operation->getId() +
                               "] operationOnResource.resourceId [" + candidate->getImpl()->resourceId +
                               "] not found in " + resourcePath + "!");
    }
  }
}

// A placement gets a process piece only when a resource of its combination
// takes one: an operation whose main candidate's resource lists no
// "processSchedule", and none of whose tool candidates does, would be
// placed without the piece every later step reads.
void refuseMainsWithoutProcess(const std::list<aps::Operation*>& operations, const std::string& path) {
  for (const aps::Operation* operation : operations) {
    const std::vector<boost::shared_ptr<aps::CandidateResource>>& candidates = operation->getAllCandidateResources();
    const auto takesProcess = [](const boost::shared_ptr<aps::CandidateResource>& candidate) {
      return candidate && candidate->resource() && candidate->resource()->takes(aps::ScheduleTypeEnum::processSchedule);
    };
    const bool toolTakesProcess = std::any_of(candidates.begin(), candidates.end(), [&](const auto& candidate) {
      return candidate && candidate->resource() && !candidate->isMainResource() && takesProcess(candidate);
    });
    if (toolTakesProcess) continue;
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : candidates) {
      if (!candidate || !candidate->resource() || !candidate->isMainResource() || takesProcess(candidate)) continue;
      throw std::runtime_error("filename:" + path + " resource [" + candidate->resource()->resourceId +
                               "] subTaskTypes lacks processSchedule, but operation [" + operation->getId() +
                               "] has it as main candidate!");
    }
  }
}

}  // namespace

void DataLoader::loadResource(aps::ApsContext* context) const {
  // This step builds the fixed timelines and the placements on them.
  const aps::FrozenWorkPermit loading;
  const std::string path = pathOf(data_->resourceFileName);
  objweave::JsonBind bind;
  objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
  // Keys that nothing binds are passed over; a rule, spec or piece of a
  // class that no register holds is refused, as in every input file.
  decoder.setLenient(true);
  decoder.setClassRegister(&ScheduleModules::instance());

  Index index;
  forEveryOperation(*context, [&](aps::Operation* operation) { index.emplace(operation->getId(), operation); });
  decoder.regForeignTable(&index);

  const std::unique_ptr<ResourceLoader> file(bind.decodeFile<ResourceLoader>(path));
  const Resources& resources = file->resources;
  if (resources.empty()) {
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), path << " 中没有资源信息，请核实数据！");
  }
  refuseRepeatedIds(resources, path);

  refuseBadFixedSchedules(resources, index, path);
  freezeWholeOperations(resources, index);
  // Every fixed piece has its operation, so no stand-in operation is needed.
  std::list<boost::shared_ptr<aps::Operation>> noDummies;
  context->setDummyOperations(noDummies);

  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    resource->editFixedSchedules()->preprocess(FixedScheduleAttachment(*resource, index));
    // A setup or cleanup the record fixes stays as given, as its process does.
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      resource->markFixedSwitch(*schedule);
    }
  }
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    resource->init(false);
    context->addResource(resource);
  }
  processOperation(context);
  leaveOutUnsupportedCandidates(*context, file->unsupported, pathOf(data_->operationFileName));

  const std::list<aps::Operation*> all = context->getAllOperations();
  refuseUnknownCandidates(all, pathOf(data_->operationFileName), path);
  refuseMainsWithoutProcess(all, path);
  for (aps::Operation* operation : all) {
    if (const boost::shared_ptr<aps::OperationSchedule>& placement = operation->getSchedule()) {
      placement->processCandidateResource();
      placement->initDur();
    }
  }
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) resource->getCurentSolution()->init();
  for (aps::Operation* operation : all) {
    if (operation->getSchedule()) completeFixedPlacement(*operation);
  }
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) resource->setSolutionAsFixed();
}

}  // namespace algorithm
