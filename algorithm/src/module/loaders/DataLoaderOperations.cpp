// The data loader's operation step: reading the operation file, resolving
// routing links and the per-work-order totals.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <json/value.h>
#include <json/writer.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/obj/RoutingCycleCheck.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/JsonBind.h"
#include "objweave/JsonListFile.h"
#include "objweave/KeyRecorder.h"

namespace algorithm {

namespace {

// Where the first record of each operation id stands among the decoded
// ones; that record is always kept, so it is the operation an id names.
using FirstRecords = std::unordered_map<std::string, Json::ArrayIndex>;

// Binding enters every top-level operation into its plan unit. When the step
// fails those entries must go again, or the work orders would hold
// operations the context never received.
class PlanUnitSnapshot {
 public:
  explicit PlanUnitSnapshot(const std::vector<boost::shared_ptr<aps::WorkOrder>>& orders) {
    for (const boost::shared_ptr<aps::WorkOrder>& order : orders) {
      for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
        if (unit) saved_.emplace_back(unit, unit->operations);
      }
    }
  }
  void restore() {
    for (auto& [unit, operations] : saved_) unit->operations.swap(operations);
  }

 private:
  std::vector<std::pair<boost::shared_ptr<aps::PlanUnit>, std::vector<boost::shared_ptr<aps::Operation>>>> saved_;
};

struct SelfLink {
  const aps::Operation* operation = nullptr;
};

// Replaces the placeholders of one routing list by the operations they name.
// A link of an operation to itself is kept out of the list (the kernel does
// not accept one) and remembered for the report.
template <class Link>
void resolve(aps::OperationWrapper& operation, const aps::OperationWrapper::Neighbours& list,
             const FirstRecords& firstRecords, const std::vector<boost::shared_ptr<aps::OperationWrapper>>& decoded,
             const char* side, Link link, SelfLink& selfLink) {
  if (!list) return;
  std::vector<aps::Operation*> placeholders;
  placeholders.swap(*list);
  for (const aps::Operation* placeholder : placeholders) {
    const auto found = firstRecords.find(placeholder->getId());
    if (found == firstRecords.end()) {
      throw std::runtime_error(std::string(side) + " operation:[" + placeholder->getId() + "] for operation[" +
                               operation.getId() + "] not found!");
    }
    aps::OperationWrapper* named = decoded[found->second].get();
    if (named == &operation) {
      if (!selfLink.operation) selfLink.operation = &operation;
      continue;
    }
    (operation.*link)(named);
  }
}

// Forward planning reads an operation's predecessors, backward planning its
// successors; a link written on one side only ("nextOperationId" of A
// without "prevOperationId" of B, or the reverse) would hold in one
// direction and not in the other. Each such link is given to the other side
// too. Records with "parentId" keep their links as written: attaching them to
// their parent replaces their lists by links built from the parent's.
void mirrorOneSidedLinks(const std::vector<boost::shared_ptr<aps::OperationWrapper>>& operations) {
  const auto whole = [](const aps::Operation* operation) {
    return operation->getType() == aps::Operation::ORIGINAL_OPERATION;
  };
  for (const boost::shared_ptr<aps::OperationWrapper>& operation : operations) {
    if (!whole(operation.get())) continue;
    if (const aps::OperationWrapper::Neighbours& nexts = operation->getNext4Routing()) {
      for (aps::Operation* next : *nexts) {
        if (whole(next)) next->setPrev4Routing(operation.get());
      }
    }
    if (const aps::OperationWrapper::Neighbours& prevs = operation->getPrev4Routing()) {
      for (aps::Operation* prev : *prevs) {
        if (whole(prev)) prev->setNext4Routing(operation.get());
      }
    }
  }
}

// A record given twice, word for word, is one operation written twice (a
// copy-and-paste slip), not two operations that share an id: the repeat is
// left out, also from the plan unit its binding entered it into, so the
// result does not write the operation twice.
void dropRepeatedRecord(const aps::OperationWrapper& repeat) {
  const boost::shared_ptr<aps::PlanUnit> unit = repeat.getPlanUnit();
  if (!unit) return;
  auto& operations = unit->operations;
  operations.erase(std::remove_if(operations.begin(), operations.end(),
                                  [&](const boost::shared_ptr<aps::Operation>& held) { return held.get() == &repeat; }),
                   operations.end());
}

// A hash that equal values share: candidates that hash apart are not
// compared further, which keeps the repeat check linear in the list.
std::size_t candidateShapeHash(const Json::Value& value) {
  std::size_t hash = static_cast<std::size_t>(value.type());
  const auto mix = [&hash](std::size_t part) { hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
  switch (value.type()) {
    case Json::intValue:
      mix(std::hash<Json::Int64>()(value.asInt64()));
      break;
    case Json::uintValue:
      mix(std::hash<Json::UInt64>()(value.asUInt64()));
      break;
    case Json::realValue:
      mix(std::hash<double>()(value.asDouble()));
      break;
    case Json::booleanValue:
      mix(value.asBool() ? 1 : 2);
      break;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      if (value.getString(&begin, &end)) {
        mix(std::hash<std::string_view>()(std::string_view(begin, static_cast<std::size_t>(end - begin))));
      }
      break;
    }
    case Json::arrayValue:
      for (const Json::Value& element : value) mix(candidateShapeHash(element));
      break;
    case Json::objectValue:
      for (auto member = value.begin(); member != value.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        mix(std::hash<std::string_view>()(std::string_view(name, static_cast<std::size_t>(end - name))));
        mix(candidateShapeHash(*member));
      }
      break;
    case Json::nullValue:
      break;
  }
  return hash;
}

// An operation listing the very same candidate twice would have every
// placement tried and ranked twice; the repeat adds nothing, so it is left
// out with a warning and the first stays. Entries that differ in any value
// (another duration, another match code) are alternatives and all stay.
// Two entries are the same when their compact texts are; only entries that
// compare alike (in a long list, that hash alike first) get as far as
// writing those texts.
class RepeatedCandidates {
 public:
  explicit RepeatedCandidates(const std::string& path) : path_(path) {
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    writer_.reset(compact.newStreamWriter());
  }

  // Drops the repeats of record `i`, with a warning for each when `warn`.
  void drop(Json::Value& record, Json::ArrayIndex i, bool warn) {
    // Looked up through a constant view: a lookup must not add the key.
    const Json::Value& read = record;
    if (!read.isObject()) return;
    static const char kListKey[] = "operationOnResource";
    const Json::Value* list = read.find(kListKey, kListKey + sizeof kListKey - 1);
    // A single candidate cannot repeat one.
    if (!list || !list->isArray() || list->size() < 2) return;
    const Json::Value& listed = *list;
    // Most lists hold no repeat: the kept entries are copied only once one shows.
    std::vector<Json::ArrayIndex> kept;
    // A short list compares its entries pairwise, which costs less than
    // hashing them; equal entries hash alike, so both ways find the same.
    const bool pairwise = listed.size() <= kPairwiseCandidates;
    std::unordered_multimap<std::size_t, Json::ArrayIndex> firsts;
    for (Json::ArrayIndex j = 0; j < listed.size(); ++j) {
      const Json::Value& candidate = listed[j];
      const auto sameAs = [&](Json::ArrayIndex earlierAt) {
        const Json::Value& earlier = listed[earlierAt];
        return earlier == candidate && compactText(earlier) == compactText(candidate);
      };
      bool repeat = false;
      std::size_t hash = 0;
      if (pairwise) {
        for (std::size_t k = 0; k < kept.size() && !repeat; ++k) repeat = sameAs(kept[k]);
      } else {
        hash = candidateShapeHash(candidate);
        for (auto [first, last] = firsts.equal_range(hash); first != last && !repeat; ++first) {
          repeat = sameAs(first->second);
        }
      }
      if (!repeat) {
        if (!pairwise) firsts.emplace(hash, j);
        kept.push_back(j);
        continue;
      }
      if (!warn) continue;
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "filename:" << path_ << " [" << i << "].operationOnResource.[" << j << "] of operation ["
                                 << textOf(read["operationId"]) << "] repeats a candidate on resource ["
                                 << (candidate.isObject() ? textOf(candidate["resourceId"]) : std::string())
                                 << "]; the first one is kept");
    }
    if (kept.size() == listed.size()) return;
    Json::Value without(Json::arrayValue);
    for (const Json::ArrayIndex j : kept) without.append(listed[j]);
    record["operationOnResource"] = std::move(without);
  }

 private:
  static constexpr Json::ArrayIndex kPairwiseCandidates = 8;

  static std::string textOf(const Json::Value& value) {
    return value.isConvertibleTo(Json::stringValue) ? value.asString() : std::string();
  }

  // One writer and one buffer for every candidate: a writer made per
  // candidate cost more than the comparison itself.
  std::string compactText(const Json::Value& value) {
    text_.str(std::string());
    writer_->write(value, &text_);
    return text_.str();
  }

  const std::string& path_;
  std::unique_ptr<Json::StreamWriter> writer_;
  std::ostringstream text_;
};

// Records `a` and `b` as bound: equal once their repeated candidates are gone.
bool sameRecord(objweave::JsonListFile& file, RepeatedCandidates& repeats, Json::ArrayIndex a, Json::ArrayIndex b) {
  Json::Value first = file.record(a);
  Json::Value second = file.record(b);
  repeats.drop(first, a, false);
  repeats.drop(second, b, false);
  return first == second;
}

// A sub-operation takes its parent's work order; any other operation
// without one has no plan unit, which the planner asks of every operation.
void refuseOperationsWithoutWorkOrder(const std::vector<boost::shared_ptr<aps::OperationWrapper>>& read,
                                      const std::string& path) {
  for (std::size_t i = 0; i < read.size(); ++i) {
    const aps::OperationWrapper& operation = *read[i];
    if (operation.getParentOperation() || operation.getPlanUnit()) continue;
    throw std::runtime_error("filename:" + path + " [" + std::to_string(i) + "].workOrderId of operation [" +
                             operation.getId() + "] not found!");
  }
}

}  // namespace

void DataLoader::loadOperation(aps::ApsContext* context) const {
  const std::string path = pathOf(data_->operationFileName);
  objweave::JsonBind bind;
  objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
  decoder.setLenient(true);

  // Every table keeps the first object of an id, as the work-order step does
  // for products, so one id never means two things in one run.
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    resources.emplace(resource->resourceId, resource);
  }
  decoder.regForeignTable(&resources);
  std::map<std::string, boost::shared_ptr<aps::Product>> products;
  for (const boost::shared_ptr<aps::Product>& product : context->products) {
    products.emplace(product->productId, product);
  }
  decoder.regForeignTable(&products);
  // The work orders stand in the context in the order of their file.
  std::map<std::string, boost::shared_ptr<aps::WorkOrder>> workOrders;
  for (std::size_t i = 0; i < context->workOrders.size(); ++i) {
    const boost::shared_ptr<aps::WorkOrder>& order = context->workOrders[i];
    if (!workOrders.emplace(order->id, order).second) {
      throw std::runtime_error("filename:" + pathOf(data_->workOrderFileName) + " [" + std::to_string(i) +
                               "].id Work aps::Order ID " + order->id + " Has More Than One!");
    }
  }
  decoder.regForeignTable(&workOrders);

  PlanUnitSnapshot snapshot(context->workOrders);
  std::list<boost::shared_ptr<aps::Operation>> operations;
  try {
    // Bound record by record, so that only one record's tree lives at a
    // time; the file's text stays at hand to tell a record given twice from
    // two records that share an id.
    objweave::JsonListFile file = objweave::JsonListFile::read(path);
    const objweave::KeyRecorder::Root fileRoot(path.substr(path.find_last_of('/') + 1));
    RepeatedCandidates repeats(path);
    std::vector<boost::shared_ptr<aps::OperationWrapper>> decoded;
    if (!file.isList()) objweave::bindUnderNode(path, [&] { decoder.decode(file.root(), &decoded); });
    decoded.reserve(file.size());
    // One value for every record: each is read over the one before, whose
    // members it mostly shares.
    Json::Value record;
    for (Json::ArrayIndex i = 0; i < file.size(); ++i) {
      file.readRecord(i, record);
      repeats.drop(record, i, true);
      boost::shared_ptr<aps::OperationWrapper> operation;
      try {
        objweave::bindUnderNode(path, [&] { decoder.decodeElement(record, i, operation); });
      } catch (...) {
        file.refuseMalformedFrom(i + 1);
        throw;
      }
      decoded.push_back(std::move(operation));
    }

    refuseOperationsWithoutWorkOrder(decoded, path);

    std::vector<boost::shared_ptr<aps::OperationWrapper>> read;
    read.reserve(decoded.size());
    FirstRecords firstRecord;
    firstRecord.reserve(decoded.size());
    for (Json::ArrayIndex position = 0; position < decoded.size(); ++position) {
      const boost::shared_ptr<aps::OperationWrapper>& operation = decoded[position];
      const auto first = firstRecord.emplace(operation->getId(), position);
      if (!first.second) {
        if (sameRecord(file, repeats, position, first.first->second)) {
          LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                         "filename:" << path << " [" << position << "] operation:[" << operation->getId()
                                     << "] repeats record [" << first.first->second << "] word for word; left out");
          dropRepeatedRecord(*operation);
          continue;
        }
        LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "operation:" << operation->getId() << " has exist!");
      }
      read.push_back(operation);
    }

    // The routing errors keep their established texts, which name neither
    // the file nor the keys (a cycle only by operation codes, which repeat
    // across work orders); one ERROR line before them does.
    try {
      SelfLink selfLink;
      for (const boost::shared_ptr<aps::OperationWrapper>& operation : read) {
        resolve(*operation, operation->getPrev4Routing(), firstRecord, decoded, "prev",
                &aps::OperationWrapper::setPrev4Routing, selfLink);
        resolve(*operation, operation->getNext4Routing(), firstRecord, decoded, "next",
                &aps::OperationWrapper::setNext4Routing, selfLink);
        operation->releaseRoutingPlaceholders();
      }
      if (selfLink.operation) {
        throw std::runtime_error("operatoin:" + selfLink.operation->getCode() + " fulfillments has circle:");
      }
      operations.assign(read.begin(), read.end());
      aps::checkRoutingCycles(operations);
      mirrorOneSidedLinks(read);
    } catch (const std::runtime_error& error) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "filename:" << path << " prevOperationId/nextOperationId: " << error.what());
      throw;
    }
  } catch (...) {
    snapshot.restore();
    throw;
  }
  context->setOperations(operations);

  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    unsigned long count = 0;
    boost::posix_time::time_duration total(0, 0, 0);
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      if (!unit) continue;
      for (const boost::shared_ptr<aps::Operation>& operation : unit->operations) {
        ++count;
        total = total + operation->getMaxProcessDur();
      }
    }
    order->operationCount = count;
    order->totalProcessDur = total;
  }
}

}  // namespace algorithm
