#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Resource.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/strategy/ScheduleAssignHelper.h"

namespace aps {

class CandidateResource;
class Operation;
class OperationSchedule;
class Schedule;

// Inserting an operation between two placed neighbours changes the cleanup
// of the one before and the setup of the one after. This record rebuilds
// those two pieces with the durations the insertion calls for and puts them
// on the timelines in place of the old ones while a strategy searches time
// for the inserted operation; releasing it undoes all of that, so a search
// that fails leaves the plans as they were. A strategy that keeps its
// placement first hands the rebuilt pieces to the inserted schedule
// (setCarriedSchedule), which brings them into the plans when it is
// committed.
//
// The rebuilt cleanup must begin where the old one began and the rebuilt
// setup must end where the old one ended: the neighbours themselves do not
// move. A setup or cleanup the input fixed (Resource::holdsFixedSwitch) is
// never rebuilt: it stays on the timelines as given, and the inserted
// operation is placed beside it. Pooled (TBQ_SharedNew); used by the thread
// that made it.
class ScheduleAssignHelper::ScheduleAutoRollback {
 public:
  // An old piece taken off its timelines, with what it had there.
  struct OldBackup {
    boost::posix_time::time_duration dur;
    ScheduleAssignHelper::TimeBlock block;
    boost::shared_ptr<ScheduleAssignHelper> helper;
  };

  // Rebuilds the previous neighbour's cleanup and the next neighbour's setup
  // for `op`. Empty, with everything it changed undone, when either cannot
  // be placed at its anchor.
  static boost::shared_ptr<ScheduleAutoRollback> genBackup(const SwitchDur::NeighborSchedule& neighbours,
                                                           Operation* op, Resource::DurationLogic logic,
                                                           bool noSwitchIfSameProduct);

  ScheduleAutoRollback() = default;
  // Takes the rebuilt pieces still listed off the timelines and puts the old
  // pieces back, with their old durations and times, unless clear() ran.
  ~ScheduleAutoRollback();
  ScheduleAutoRollback(const ScheduleAutoRollback&) = delete;
  ScheduleAutoRollback& operator=(const ScheduleAutoRollback&) = delete;

  // Takes an old piece off its timelines and remembers it.
  void backOld(const boost::shared_ptr<ScheduleAssignHelper>& helper);
  // Puts a rebuilt piece on its timelines; false (nothing listed) when a
  // plan refuses it.
  bool backupNew(const boost::shared_ptr<ScheduleAssignHelper>& helper);
  void storeResources(std::vector<boost::shared_ptr<CandidateResource>> resources);
  // The rebuilt pieces become the schedule's carried pieces and leave the
  // timelines.
  void setCarriedSchedule(OperationSchedule* schedule);
  // The rebuilt pieces stay on the timelines and become their owners' own
  // pieces (the owners keep the old ones as replaced); the old pieces are
  // no longer put back.
  void keepInPlace();
  // Forgets the old pieces: they are no longer put back.
  void clear();
  void dumpBackupNew() const;

  Schedule* getNewCleanup() const { return new_cleanup_; }
  Schedule* getNewSetup() const { return new_setup_; }
  const std::vector<OldBackup>& getOldBackups() const { return old_backups_; }
  const std::vector<boost::shared_ptr<ScheduleAssignHelper>>& getNewHelpers() const { return new_helpers_; }

 private:
  Schedule* new_cleanup_ = nullptr;
  Schedule* new_setup_ = nullptr;
  std::vector<OldBackup> old_backups_;
  std::vector<boost::shared_ptr<ScheduleAssignHelper>> new_helpers_;
  std::vector<boost::shared_ptr<CandidateResource>> resources_;
};

}  // namespace aps
