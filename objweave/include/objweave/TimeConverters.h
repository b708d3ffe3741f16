#pragma once

#include "objweave/ParseErrorException.h"
#include "objweave/TimeStr.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace objweave {

// The converter policies every binder carries. The three time policies keep
// one formatter and one parser each for the life of the process (built on
// first use, read-only afterwards, so conversions may run on any thread) and
// accept only the exact text they write.

class BoostPTimeConverter {
 public:
  std::string toString(const boost::posix_time::ptime& value) const {
    static const TimeStr writer("%Y-%m-%d %H:%M:%S");
    return writer.format(value);
  }
  boost::posix_time::ptime fromString(const std::string& text) const {
    static const TimeStr reader("%Y-%m-%d %H:%M:%S");
    boost::posix_time::ptime value(boost::posix_time::not_a_date_time);
    if (reader.parser(text, &value) != 0) throw ParseErrorException("cant not parse [" + text + "] as time");
    return value;
  }
};

class BoostGDateConverter {
 public:
  std::string toString(const boost::gregorian::date& value) const {
    static const TimeStr writer("%Y-%m-%d");
    return writer.format(value);
  }
  boost::gregorian::date fromString(const std::string& text) const {
    static const TimeStr reader("%Y-%m-%d");
    boost::gregorian::date value(boost::gregorian::not_a_date_time);
    if (reader.parser(text, &value) != 0) throw ParseErrorException("cant not parse [" + text + "] as date");
    return value;
  }
};

class BoostTimeDurationConverter {
 public:
  std::string toString(const boost::posix_time::time_duration& value) const {
    static const TimeStr writer("%H:%M:%S");
    return writer.format(value);
  }
  boost::posix_time::time_duration fromString(const std::string& text) const {
    static const TimeStr reader("%H:%M:%S");
    boost::posix_time::time_duration value(0, 0, 0);
    if (reader.parser(text, &value) != 0) throw ParseErrorException("cant not parse [" + text + "] as duration");
    return value;
  }
};

// Shared strings: an empty pointer is written as the empty text, and every
// text reads as a new string of its own.
class StringPtrConverter {
 public:
  std::string toString(const boost::shared_ptr<std::string>& value) const { return value ? *value : std::string(); }
  boost::shared_ptr<std::string> fromString(const std::string& text) const {
    return boost::make_shared<std::string>(text);
  }
};

}  // namespace objweave
