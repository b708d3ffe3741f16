#pragma once

#include <json/value.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/obj/IOperation.h"
#include "kernel/strategy/ICounter.h"

namespace algorithm {

// Limits the stock that may wait in storage between the operations that
// produce a material and those that consume it. A storage group pairs a
// producer tag with a consumer tag and owns storage rows read from
// "input/" + "detailFile"; a row has "maxResourceCount" units holding
// "maxQuantity" each. A committed producer takes, in each row in turn, one
// unit per pass over the pieces of its waiting window where a unit is free,
// until its quantity is covered (no unit beyond that); the window runs from
// its process end ("ES") or begin (other storage methods) to its placed
// consumers, or to the end of the row's free capacity while none is placed.
// A producer whose quantity the rows cannot cover is refused with its own
// block: a later begin only shortens the window, so nothing is skipped. A
// placed consumer that begins the moment the output is made leaves nothing
// waiting in the row; a window that is reversed, or that the free capacity
// ends where it begins, covers nothing.
// A committed consumer gives one unit per row its producer occupies back
// from its process begin ("ES") or end on, never above "maxResourceCount".
//
// A withdrawal undoes exactly what its commit did, units, occupations and
// index alike, as far as later commits left them in place: a unit given
// back never raises a row above its count, and a unit taken back is taken
// only where one is free. Binding reads the file only when decoding.
//
// Costs: a test or commit looks up the schedule's placed consumers once,
// O(routing successors), then walks the slots of each row's window,
// O(rows x (log slots + slots in the window)); a commit cuts them once per
// pass taken. A
// producer placed before its consumer holds its units to the end of time,
// so its window, and the cut, reach every later slot of the row: n
// placements cost up to O(n x slots).
class InventoryBoundaries : public kernel::ICounter {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlot> Capacity;

  class ResourceCapacity {
   public:
    struct InnerType {
      struct OccupyInfo {
        const aps::Operation* producer;
        const aps::Operation* consumer;
        Capacity block;
      };
      struct OccupyInfos {
        Capacity taken;  // the unit last taken for the producer
        std::vector<OccupyInfo> records;
      };

      std::string resourceCode;
      std::uint64_t maxResourceCount = 0;
      double maxQuantity = 0;
      std::string prevOperationTag;
      std::string nextOperationTag;
      aps::IOperation::ConnTypeEnum::Type storageMethod = aps::IOperation::ConnTypeEnum::ES;

      Capacity freeCapacity;
      const aps::Operation* lastOperation = nullptr;
      std::map<const aps::Operation*, OccupyInfos> occupations;

      void setBind(objweave::Binder* binder, bool decoding);
    };

    // A half-open stretch of time on one row.
    typedef std::pair<boost::posix_time::ptime, boost::posix_time::ptime> Span;
    // What one commit changed, so that its withdrawal can undo it.
    struct RowChange {
      std::size_t row = 0;
      std::vector<Span> taken;  // producer: every unit-piece taken
      std::vector<Span> given;  // consumer: every unit-piece given back
      const aps::Operation* occupationKey = nullptr;
      bool hadOccupation = false;
      InnerType::OccupyInfos occupationBefore;
      const aps::Operation* lastBefore = nullptr;
    };
    struct Commit {
      bool producer = false;
      std::vector<RowChange> rows;
      std::vector<std::pair<std::string, std::pair<bool, std::set<std::size_t>>>> indexBefore;
    };

    bool tryOccupy(const aps::OperationSchedule* schedule, const Block& block) const;
    Commit occupy(const aps::OperationSchedule* schedule, const Block& block);
    Commit release(const aps::OperationSchedule* schedule, const Block& block);
    void undo(const Commit& commit);

    std::vector<InnerType> rows;
    std::string prevOperationTag;
    std::string nextOperationTag;
    // Operation (or parent) id to the rows it occupies, as row positions.
    std::map<std::string, std::set<std::size_t>> index;

   private:
    // Where a producer's output waits in a row; `byConsumer` when a placed
    // consumer, not the end of the free capacity, closes it.
    struct Window {
      boost::posix_time::ptime begin;
      boost::posix_time::ptime end;
      bool byConsumer = false;
    };
    // The placed routing successors of the schedule that carry the
    // consumer tag, in routing order: the same for every row, so found once
    // per test or commit.
    std::vector<const aps::OperationSchedule*> placedConsumers(const aps::OperationSchedule* schedule) const;
    static Window window(const InnerType& row, const Capacity& capacity,
                         const std::vector<const aps::OperationSchedule*>& consumers, const Block& block);
    // One pass: takes a unit over every piece of the window that has one and
    // answers those pieces (empty when none had).
    static Capacity takePass(Capacity& capacity, const Window& window);
    static bool coveredAtOnce(const Window& window);
    static unsigned long mostFree(const Capacity& capacity, const Window& window);
    void notePriorIndex(Commit& commit, const std::string& id) const;
  };

  static const char* ClassName() { return "inventoryBoundaries"; }

  InventoryBoundaries();
  ~InventoryBoundaries() override;

  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // The block itself, whatever the operation.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // "detailFile" (default "maxInventory.json"), then the rows of
  // "input/" + that name, relative to the working directory.
  void setBind(objweave::Binder* binder, bool decoding) override;
  bool isWorkWithThis(const aps::Operation* operation) const override;

  // The group concerning the operation (a consumer tag wins over a producer
  // tag) and whether the operation is its producer; null when none.
  std::pair<ResourceCapacity*, bool> getResourceCapacity(const aps::Operation* operation) const;

  // A diagnostic list, one {"inventoryBoundaries": ...} per group.
  Json::Value dump() const;

  const std::vector<boost::shared_ptr<ResourceCapacity>>& getGroups() const { return groups; }

 private:
  std::vector<boost::shared_ptr<ResourceCapacity>> groups;
  std::map<const aps::Operation*, std::vector<std::pair<ResourceCapacity*, ResourceCapacity::Commit>>> commits;
};

}  // namespace algorithm
