#include "libkestrel/time/TimeBlockV2.h"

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
}  // namespace utility
