#pragma once

#include <string>
#include <string_view>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {

// Lengths of time that input records give for work, gaps and moves (a fixed
// process part, a minimum gap after the predecessor, a changeover, a
// transport) cannot be negative. A negative one makes no placement possible
// or one that ends before it begins, and the run would end as a plan with
// operations quietly left out; so the record's binding refuses it, where the
// error still names the key. An absent optional value is left alone, and
// not-a-date-time is no length at all, so neither is refused here.
//
// Throws objweave::ParseErrorException with `key` as its node and the text
// "[<duration>] must not be negative".
void refuseNegativeDuration(std::string_view key, const boost::posix_time::time_duration& value);
void refuseNegativeDuration(std::string_view key, const boost::shared_ptr<boost::posix_time::time_duration>& value);

// A window of time that settings give (a planning horizon from "beginTime"
// to "endTime") whose end lies before its begin has no room for any
// placement either. Throws objweave::ParseErrorException with `endKey` as
// its node and the text "[<end>] lies before <beginKey> [<begin>]".
void refuseWindowEndingBeforeBegin(std::string_view beginKey, const boost::posix_time::ptime& begin,
                                   std::string_view endKey, const boost::posix_time::ptime& end);

}  // namespace aps
