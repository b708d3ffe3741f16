/*
 * Compiles the TimeBlockV2 templates for TimeSlot and TimeSlotWithEfficiency, and holds two
 * functions that write an error entry to the root logger. Both only report and then return, so
 * stopping or carrying on is up to their caller.
 */
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/imp/TimeBlockV2Imp.h"

#include "time/RangeErrorText.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace utility {
namespace timeblock_detail {

void logRemovalOutsideBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                            unsigned long needBlock) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "待删除时间错误,[" << libkestrel::detail::errorTimeText(begin) << ","
                                                                   << libkestrel::detail::errorTimeText(end) << " |"
                                                                   << needBlock << "]");
}

void logShortOfUnits(const std::string& have, const std::string& need) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "sub time error for:" << "当前可用时间块:" << have << " - "
                                                                      << "需要时间块:" << need);
}

}  // namespace timeblock_detail

// The one instantiation of each slot kind that every user links to.
template class TimeBlockV2<TimeSlot>;
// An explicit instantiation compiles each member function defined by this point, used or not, so a
// member that does not fit one slot kind fails to build here.
template class TimeBlockV2<TimeSlotWithEfficiency>;
APS_TIMEBLOCKV2_SEARCHES(, TimeSlot, Calendar)
APS_TIMEBLOCKV2_SEARCHES(, TimeSlotWithEfficiency, Calendar)
APS_TIMEBLOCKV2_SEARCHES(, TimeSlotWithEfficiency, Effective)

}  // namespace utility
