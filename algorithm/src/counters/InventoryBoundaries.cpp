/*
 * Limits how much output may wait in storage between producing and consuming operations. Storage
 * rows read from a JSON file are grouped by their pair of operation tags, and each row holds a
 * free capacity over time. Placing a producer takes units through occupy; placing a consumer gives
 * units back through release. increase keeps a commit of what changed under the operation, and
 * decrease undoes the newest one. testIncrease answers beforehand whether a producer's quantity
 * fits, and changes nothing.
 */
#include "algorithm/counters/InventoryBoundaries.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>

#include "algorithm/counters/CounterTimes.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"
#include "objweave/JsonBind.h"

namespace algorithm {

using boost::posix_time::ptime;
typedef InventoryBoundaries::ResourceCapacity Group;
typedef Group::InnerType StorageRow;

namespace {

// Pieces of a split operation resolve to their parent, so they share one entry in a group's index;
// an unsplit operation stands for itself.
const aps::Operation* ownerOf(const aps::Operation* operation) {
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  return parent ? parent.get() : operation;
}

bool carries(const aps::Operation* operation, const std::string& tag) {
  return operation && operation->getTags().count(tag) != 0;
}

// Where the schedule's routing neighbours stand, committed ones only: a
// neighbour still being searched has no time yet.
std::vector<const aps::OperationSchedule*> placedNeighbours(const std::vector<aps::Schedule*>& entries) {
  std::vector<const aps::OperationSchedule*> placed;
  for (const aps::Schedule* entry : entries) {
    if (!entry) continue;
    const boost::shared_ptr<aps::OperationSchedule> schedule = entry->getOperationSchedule();
    if (schedule && !schedule->getAssignedResources().empty()) placed.push_back(schedule.get());
  }
  return placed;
}

// The pieces of [from, to) where the row holds fewer than its count of
// units (gaps hold none), each then raised by one.
std::vector<Group::Span> giveUnit(StorageRow& row, const ptime& from, const ptime& to) {
  std::vector<Group::Span> given;
  // A row without units, or an empty or reversed range, has nothing to raise.
  if (row.maxResourceCount == 0 || !(from < to)) return given;
  const auto& slots = row.freeCapacity.time_slots_;
  // Finds the first slot that ends after from; earlier slots cannot overlap the range.
  auto slot = std::upper_bound(slots.begin(), slots.end(), from,
                               [](const ptime& t, const utility::TimeSlot& s) { return t < s.end_time_; });
  auto note = [&given](const ptime& b, const ptime& e) {
    if (!(b < e)) return;
    // Touching spans are merged, so a gap next to a partly used slot is recorded as one span.
    if (!given.empty() && given.back().second == b) {
      given.back().second = e;
    } else {
      given.emplace_back(b, e);
    }
  };
  // With a count of 2, the range 8 to 12 and slots 8-10 holding 2 and 10-11 holding 1, the first
  // slot is full and skipped, the second is noted, and the gap 11-12 joins it: the result is
  // 10-12.
  ptime cursor = from;
  for (; slot != slots.end() && slot->begin_time_ < to; ++slot) {
    if (cursor < slot->begin_time_) note(cursor, slot->begin_time_);
    const ptime b = std::max(cursor, slot->begin_time_);
    const ptime e = std::min(to, slot->end_time_);
    if (slot->blockCount < row.maxResourceCount) note(b, e);
    cursor = std::max(cursor, e);
  }
  if (cursor < to) note(cursor, to);
  // Raised only after the walk has ended, since addSlot changes the slots being walked. The spans
  // are returned so that undo can take back exactly these.
  for (const Group::Span& span : given) row.freeCapacity.addSlot(counterSlot(span.first, span.second));
  return given;
}

// Takes one unit back over the spans, only where one is free.
void takeUnit(StorageRow& row, const std::vector<Group::Span>& spans) {
  // The cuts are collected first and applied at the end, because removeSlot changes the slots the
  // loop reads.
  std::vector<Group::Span> cuts;
  const auto& slots = row.freeCapacity.time_slots_;
  for (const Group::Span& span : spans) {
    auto slot = std::upper_bound(slots.begin(), slots.end(), span.first,
                                 [](const ptime& t, const utility::TimeSlot& s) { return t < s.end_time_; });
    for (; slot != slots.end() && slot->begin_time_ < span.second; ++slot) {
      const ptime b = std::max(span.first, slot->begin_time_);
      const ptime e = std::min(span.second, slot->end_time_);
      if (b < e && slot->blockCount >= 1) cuts.emplace_back(b, e);
    }
  }
  for (const Group::Span& cut : cuts) row.freeCapacity.removeSlot(cut.first, cut.second, 1);
}

}  // namespace

// ---- a row of the file ------------------------------------------------------

void StorageRow::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("resourceCode", resourceCode, nullptr);
  binder->bind("maxResourceCount", maxResourceCount, nullptr);
  binder->bind("maxQuantity", maxQuantity, nullptr);
  binder->bind("prevOperationTag", prevOperationTag, nullptr);
  binder->bind("nextOperationTag", nextOperationTag, nullptr);
  typedef objweave::EnumHelper<aps::IOperation::ConnTypeEnum> Word;
  // The enum is bound through a helper object; if the binder leaves the pointer null,
  // storageMethod keeps its earlier value.
  boost::shared_ptr<Word> word = boost::make_shared<Word>(storageMethod);
  binder->bind("storageMethod", word);
  if (word) storageMethod = word->getValue();
  // Must follow the binding of maxResourceCount, which sets the units of the single starting slot.
  // When encoding, the free capacity is left alone, since it holds the state of the run.
  if (decoding) {
    freeCapacity = Capacity(Capacity::TimeSlotsType{
        counterSlot(DEFAULT_BEGIN_TIME, DEFAULT_END_TIME, static_cast<unsigned long>(maxResourceCount))});
  }
}

// ---- a storage group --------------------------------------------------------

std::vector<const aps::OperationSchedule*> Group::placedConsumers(const aps::OperationSchedule* schedule) const {
  // Followers that lack the group's next tag do not use this storage and so must not shorten or
  // lengthen the window.
  std::vector<const aps::OperationSchedule*> consumers;
  for (const aps::OperationSchedule* follower : placedNeighbours(schedule->getNext4Routing())) {
    if (carries(follower->getOperation(), nextOperationTag)) consumers.push_back(follower);
  }
  return consumers;
}

// Works out how long output occupies the row. For ES it runs from the block's end to the earliest
// consumer begin, otherwise from the block's begin to the latest consumer end. With a block 8-10
// and consumers 12-14 and 13-16, whose process times equal their own, ES gives 10-12 and the other
// methods 8-16.
Group::Window Group::window(const InnerType& row, const Capacity& capacity,
                            const std::vector<const aps::OperationSchedule*>& consumers, const Block& block) {
  const bool es = row.storageMethod == aps::IOperation::ConnTypeEnum::ES;
  const ptime begin = es ? block.endTime() : block.beginTime();
  bool found = false;
  ptime end;
  for (const aps::OperationSchedule* consumer : consumers) {
    ptime at;
    if (!found) {
      at = es ? consumer->beginTime() : consumer->endTime();
    } else {
      // From the second consumer on, the process schedule's times are compared, and a consumer
      // without one is passed over.
      const aps::WorkSchedule* process = consumer->getSchedule(aps::ScheduleTypeEnum::processSchedule);
      if (!process) continue;
      at = es ? process->beginTime() : process->endTime();
    }
    end = !found ? at : (es ? std::min(end, at) : std::max(end, at));
    found = true;
  }
  // Without a consumer the output stays until the free capacity ends; an empty capacity gives a
  // window without length.
  if (!found) end = capacity.empty() ? begin : capacity.endTime();
  return Window{begin, end, found};
}

// Takes one unit wherever the window has one free and returns the pieces taken. With 2 units free
// over 8-12 and 1 over 12-16, a first pass on 8-16 takes the whole stretch and a second just 8-12.
// An empty return tells occupy that the row is used up.
InventoryBoundaries::Capacity Group::takePass(Capacity& capacity, const Window& window) {
  Capacity free;
  if (!(window.begin < window.end) || capacity.empty()) return free;
  // A slot that merely touches the window gives a piece without length: no
  // unit is free over it, and counting it would let a row cover any
  // quantity once its real pieces are taken.
  for (const utility::TimeSlot& piece : capacity.getTimeBlock(window.begin, window.end, 1).time_slots_) {
    if (piece.begin_time_ < piece.end_time_) free.time_slots_.push_back(piece);
  }
  for (const utility::TimeSlot& piece : free.time_slots_) capacity.removeSlot(piece.begin_time_, piece.end_time_, 1);
  return free;
}

// Nothing waits when a consumer takes the output the moment it is made: the
// row covers what remains. A free capacity that ends where the window
// begins covers nothing.
bool Group::coveredAtOnce(const Window& window) { return window.byConsumer && window.begin == window.end; }

// Checks the quantity against the rows in order without changing them, so its rules must stay in
// step with those of occupy. A quantity of zero or less always fits.
bool Group::tryOccupy(const aps::OperationSchedule* schedule, const Block& block) const {
  double remaining = schedule->getOperation()->getQuantity();
  if (remaining <= 0) return true;
  const std::vector<const aps::OperationSchedule*> consumers = placedConsumers(schedule);
  for (const InnerType& row : rows) {
    if (remaining <= 0) break;
    // Such a row would never lower the remaining quantity, so it is passed over, as in occupy.
    if (row.maxQuantity <= 0) continue;
    const Window w = window(row, row.freeCapacity, consumers, block);
    if (coveredAtOnce(w)) return true;
    // Each pass takes a unit wherever one is left, so the passes a row
    // allows are the most units free at any moment of the window: no copy
    // of the row needs to be cut.
    for (unsigned long passes = mostFree(row.freeCapacity, w); passes > 0 && remaining > 0; --passes) {
      remaining -= row.maxQuantity;
    }
  }
  return remaining <= 0;
}

// Gives the highest unit count of the slots overlapping the window, and 0 for a window without
// length.
unsigned long Group::mostFree(const Capacity& capacity, const Window& window) {
  unsigned long most = 0;
  if (!(window.begin < window.end)) return most;
  const auto& slots = capacity.time_slots_;
  auto slot = std::upper_bound(slots.begin(), slots.end(), window.begin,
                               [](const ptime& t, const utility::TimeSlot& s) { return t < s.end_time_; });
  for (; slot != slots.end() && slot->begin_time_ < window.end; ++slot) {
    // A row without units holds one slot of none, which no pass can use.
    if (slot->blockCount == 0) return 0;
    most = std::max(most, slot->blockCount);
  }
  return most;
}

// Saves the index entry of an id before its first change in this commit; the flag tells an absent
// entry from an empty one. Later calls for the same id are ignored, as they would overwrite the
// original state with a changed one.
void Group::notePriorIndex(Commit& commit, const std::string& id) const {
  for (const auto& noted : commit.indexBefore) {
    if (noted.first == id) return;
  }
  const auto found = index.find(id);
  commit.indexBefore.push_back(
      {id, {found != index.end(), found != index.end() ? found->second : std::set<std::size_t>()}});
}

// Takes storage for a producer, row by row, until its quantity is covered. It takes what there is
// and does not report a remainder; whether everything fits is the question testIncrease answers.
Group::Commit Group::occupy(const aps::OperationSchedule* schedule, const Block& block) {
  Commit commit;
  commit.producer = true;
  const aps::Operation* operation = schedule->getOperation();
  const aps::Operation* owner = ownerOf(operation);
  notePriorIndex(commit, owner->getId());
  double remaining = operation->getQuantity();
  const std::vector<const aps::OperationSchedule*> consumers =
      remaining > 0 ? placedConsumers(schedule) : std::vector<const aps::OperationSchedule*>();
  // The loop goes on after the quantity is covered, because lastOperation is set in every row and
  // each therefore needs a change record for undo.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    InnerType& row = rows[i];
    RowChange change;
    change.row = i;
    change.occupationKey = operation;
    change.lastBefore = row.lastOperation;
    const auto held = row.occupations.find(operation);
    change.hadOccupation = held != row.occupations.end();
    if (change.hadOccupation) change.occupationBefore = held->second;
    row.lastOperation = owner;
    if (remaining > 0 && row.maxQuantity > 0) {
      const Window w = window(row, row.freeCapacity, consumers, block);
      // The consumer takes the output at once, so no unit is used here or in the rows that follow.
      if (coveredAtOnce(w)) remaining = 0;
      while (remaining > 0) {
        const Capacity taken = takePass(row.freeCapacity, w);
        if (taken.empty()) break;
        remaining -= row.maxQuantity;
        // Each pass replaces the row's occupation with its own pieces, while change.taken gathers
        // the pieces of all passes, and undo gives back from the latter.
        row.occupations[operation] = InnerType::OccupyInfos{taken, {}};
        for (const utility::TimeSlot& piece : taken.time_slots_)
          change.taken.emplace_back(piece.begin_time_, piece.end_time_);
        index[owner->getId()].insert(i);
      }
    }
    commit.rows.push_back(std::move(change));
  }
  return commit;
}

// Gives storage back when a consumer is placed. The index leads from each placed producer to the
// rows it took units in; rows where that very operation holds nothing are skipped.
Group::Commit Group::release(const aps::OperationSchedule* schedule, const Block& block) {
  Commit commit;
  const aps::Operation* consumer = schedule->getOperation();
  for (const aps::OperationSchedule* producer : placedNeighbours(schedule->getPrev4Routing())) {
    const aps::Operation* made = producer->getOperation();
    const std::string& id = ownerOf(made)->getId();
    // Has to come before index[id], which creates an empty entry for an unknown id; undo then
    // knows to erase it.
    notePriorIndex(commit, id);
    for (const std::size_t i : index[id]) {
      InnerType& row = rows[i];
      const auto held = row.occupations.find(made);
      if (held == row.occupations.end()) continue;
      const bool es = row.storageMethod == aps::IOperation::ConnTypeEnum::ES;
      RowChange change;
      change.row = i;
      change.occupationKey = made;
      // The unit is free again from the consumer's begin for ES, otherwise from its end, through
      // to the last time the counters know. giveUnit skips stretches that are already full, so a
      // row never rises above its count.
      change.given = giveUnit(row, es ? block.beginTime() : block.endTime(), DEFAULT_END_TIME);
      const ptime end = block.endTime();
      // The record runs from where the storage was first taken, but never starts after the
      // consumer's end: taken from 10 with a consumer block 12-14 gives 10-14, and with nothing
      // taken it has no length.
      const ptime begin = held->second.taken.empty() ? end : std::min(held->second.taken.beginTime(), end);
      held->second.records.push_back({made, consumer, Capacity(begin, end, 1)});
      commit.rows.push_back(std::move(change));
    }
  }
  return commit;
}

// Reverses one commit, going through its changes from last to first. Occupations, lastOperation
// and index entries return to their saved state, so commits touching the same rows come out right
// when undone newest first.
void Group::undo(const Commit& commit) {
  for (auto change = commit.rows.rbegin(); change != commit.rows.rend(); ++change) {
    InnerType& row = rows[change->row];
    if (commit.producer) {
      // Two passes over the same time left two spans here, and each raises the count by one again.
      for (const Span& span : change->taken) giveUnit(row, span.first, span.second);
      if (change->hadOccupation) {
        row.occupations[change->occupationKey] = change->occupationBefore;
      } else {
        row.occupations.erase(change->occupationKey);
      }
      row.lastOperation = change->lastBefore;
    } else {
      takeUnit(row, change->given);
      const auto held = row.occupations.find(change->occupationKey);
      // release appended its record at the end, so the last one is removed.
      if (held != row.occupations.end() && !held->second.records.empty()) held->second.records.pop_back();
    }
  }
  for (auto noted = commit.indexBefore.rbegin(); noted != commit.indexBefore.rend(); ++noted) {
    if (noted->second.first) {
      index[noted->first] = noted->second.second;
    } else {
      index.erase(noted->first);
    }
  }
}

// ---- the counter ------------------------------------------------------------

InventoryBoundaries::InventoryBoundaries() = default;
InventoryBoundaries::~InventoryBoundaries() = default;

void InventoryBoundaries::setBind(objweave::Binder* binder, bool) {
  // Set while encoding as well as decoding, so the counter covers the whole default range in
  // either case.
  effectiveTime = counterSpan(DEFAULT_BEGIN_TIME, DEFAULT_END_TIME);
  static const std::string kDetailFile = "maxInventory.json";
  std::string detailFile = kDetailFile;
  binder->bind("detailFile", detailFile, &kDetailFile);
  // Encoding writes the settings back; reading the rows again would throw
  // away every unit the run has taken.
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) return;

  objweave::JsonBind reader;
  const std::unique_ptr<std::vector<StorageRow>> read(
      reader.decodeFile<std::vector<StorageRow>>("input/" + detailFile));
  std::map<std::string, std::vector<StorageRow>> byTags;
  // Rows of one tag pair keep their order from the file, which is the order in which tryOccupy and
  // occupy use them up.
  for (StorageRow& row : *read) byTags[row.prevOperationTag + row.nextOperationTag].push_back(std::move(row));
  groups.clear();
  // Commits hold raw pointers to groups, so they have to go together with the groups just cleared.
  commits.clear();
  for (auto& tagged : byTags) {
    auto group = boost::make_shared<ResourceCapacity>();
    group->rows = std::move(tagged.second);
    // front is valid here because a map entry comes into being together with its first row.
    group->prevOperationTag = group->rows.front().prevOperationTag;
    group->nextOperationTag = group->rows.front().nextOperationTag;
    groups.push_back(group);
  }
}

// Finds the first group whose tag the operation carries; the flag is true for a producer and false
// for a consumer. The next tag is tested first, so an operation carrying both tags of a group
// counts as a consumer.
std::pair<Group*, bool> InventoryBoundaries::getResourceCapacity(const aps::Operation* operation) const {
  if (!operation) return {nullptr, false};
  for (const boost::shared_ptr<ResourceCapacity>& group : groups) {
    if (carries(operation, group->nextOperationTag)) return {group.get(), false};
    if (carries(operation, group->prevOperationTag)) return {group.get(), true};
  }
  return {nullptr, false};
}

bool InventoryBoundaries::isWorkWithThis(const aps::Operation* operation) const {
  return getResourceCapacity(operation).first != nullptr;
}

bool InventoryBoundaries::testIncrease(const aps::OperationSchedule* schedule, const Block& block) const {
  if (!schedule || block.empty()) return true;
  const std::pair<Group*, bool> found = getResourceCapacity(schedule->getOperation());
  // Only producers can be refused; consumers and operations without a matching tag pass.
  return !found.first || !found.second || found.first->tryOccupy(schedule, block);
}

bool InventoryBoundaries::increase(const aps::OperationSchedule* schedule, const Block& block) {
  if (!schedule || block.empty()) return true;
  const std::pair<Group*, bool> found = getResourceCapacity(schedule->getOperation());
  if (!found.first) return true;
  // Commits pile up per operation, so several increases of one operation can be undone one at a
  // time. No check for room is made here.
  commits[schedule->getOperation()].emplace_back(
      found.first, found.second ? found.first->occupy(schedule, block) : found.first->release(schedule, block));
  return true;
}

// The block is ignored, since the commit already holds what to reverse. An operation without
// commits is accepted unchanged.
bool InventoryBoundaries::decrease(const aps::OperationSchedule* schedule, const Block&) {
  if (!schedule) return true;
  const auto found = commits.find(schedule->getOperation());
  if (found == commits.end()) return true;
  found->second.back().first->undo(found->second.back().second);
  found->second.pop_back();
  // Dropping the emptied entry keeps the back call above valid: a list found in the map has at
  // least one commit.
  if (found->second.empty()) commits.erase(found);
  return true;
}

bool InventoryBoundaries::testDecrease(const aps::OperationSchedule*, const Block&) const { return true; }

utility::TimeSlot InventoryBoundaries::getIllegalTimeSlot(const aps::OperationSchedule*, const Block& block) const {
  // An empty block has no times to report, and two missing ends make counterSlot return a default
  // slot.
  if (block.empty()) return counterSlot(boost::posix_time::not_a_date_time, boost::posix_time::not_a_date_time);
  return counterSlot(block.beginTime(), block.endTime());
}

Json::Value InventoryBoundaries::dump() const {
  Json::Value list(Json::arrayValue);
  for (const boost::shared_ptr<ResourceCapacity>& group : groups) {
    Json::Value entry(Json::objectValue);
    if (group->index.empty()) {
      entry["inventoryBoundaries"] = Json::Value();
    } else {
      Json::Value details(Json::arrayValue);
      // Reports the rows of the index's last entry, which is the last in the order of ids and not
      // necessarily the latest placed.
      for (const std::size_t i : group->index.rbegin()->second) {
        const StorageRow& row = group->rows[i];
        Json::Value detail(Json::objectValue);
        detail["currentOperationId"] = row.lastOperation ? row.lastOperation->getId() : std::string();
        detail["occupyResource"] = row.resourceCode;
        // These times span the row's remaining free capacity, not the time the operation occupies
        // it.
        detail["beginTime"] =
            row.freeCapacity.empty() ? std::string() : libkestrel::time2str(row.freeCapacity.beginTime());
        detail["endTime"] = row.freeCapacity.empty() ? std::string() : libkestrel::time2str(row.freeCapacity.endTime());
        detail["quantity"] = row.lastOperation ? row.lastOperation->getQuantity() : 0.0;
        details.append(detail);
      }
      entry["inventoryBoundaries"]["details"] = details;
    }
    list.append(entry);
  }
  return list;
}

}  // namespace algorithm
