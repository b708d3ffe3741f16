/*
 * Turns a statistic's JSON form, taken from toJsonValue4Bind, into indented text, either as a
 * string or in a file. Writing to a file throws when it fails, and the file name returned is the
 * one really used, since it is adjusted first.
 */
#include "libkestrel/statistics/CommonStatistics.h"

#include <sstream>

#include <boost/filesystem/path.hpp>
#include <json/value.h>
#include <json/writer.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/utility/AutoCreateDirFileStream.h"
#include "libkestrel/utility/FileUtility.h"

namespace libkestrel {

namespace {

void writeStyled(std::ostream& out, const Json::Value& value) {
  Json::StyledStreamWriter writer(" ");
  writer.write(out, value);
}

}  // namespace

CommonStatistics::~CommonStatistics() = default;

void CommonStatistics::fromJsonValue4Bind(const Json::Value&) {
  throw BackTraceException() << "statistics cannot be built from JSON";
}

std::string CommonStatistics::dumpAsJsonString() {
  std::ostringstream out;
  writeStyled(out, toJsonValue4Bind());
  return out.str();
}

std::string CommonStatistics::dumpToFile(const boost::filesystem::path& path, const Json::Value& value) {
  // Adjusted in a copy: path is const and still needed for the error text.
  std::string adjusted = path.string();
  utility::adjustFileName(adjusted);

  AutoCreateDirFileStream out(adjusted);
  if (out) {
    writeStyled(out, value);
    // Closed before the fail() test below, so that an error on the final flush counts as a failure
    // too.
    out.close();
  }
  // A write that fails half way (full disk, say) must not pass as a
  // written statistics file either.
  if (out.fail()) {
    // Names both paths, because the adjusted one may differ from what the caller passed.
    const std::string text =
        std::string(
            "static std::string libkestrel::CommonStatistics::dumpToFile(const boost::filesystem::path&, "
            "const Json::Value&)") +
        " src_file:" + path.string() + " real_file:" + adjusted + ": " + out.reason();
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), text);
    throw BackTraceException() << text;
  }
  return adjusted;
}

std::string CommonStatistics::dumpToFile(const boost::filesystem::path& path) {
  return dumpToFile(path, toJsonValue4Bind());
}

}  // namespace libkestrel
