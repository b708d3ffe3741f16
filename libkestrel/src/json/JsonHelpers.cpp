#include "libkestrel/json/JsonHelpers.h"

#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/filesystem/path.hpp>
#include <json/json.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "objweave/JsonFile.h"

namespace libkestrel {

namespace {

// jsoncpp's Reader is the parser that accepts comments and reports all
// errors in one text; the text is always parsed from a string (its stream
// overload frees the buffer before the error messages are built). Files go
// through objweave::JsonFile, which parses the same way.
bool parse(const std::string& text, Json::Value& value, std::string& errors) {
  Json::Reader reader;
  if (reader.parse(text, value, true)) {
    return true;
  }
  errors = reader.getFormattedErrorMessages();
  return false;
}

}  // namespace

std::string Json2Str(Json::Value const& value) {
  std::ostringstream out;
  Json::StyledStreamWriter writer(" ");
  writer.write(out, value);
  return out.str();
}

Json::Value Str2Json(std::string const& text) {
  Json::Value value;
  std::string errors;
  if (!parse(text, value, errors)) {
    LOG4CPLUS_ERROR_FMT(log4cplus::Logger::getRoot(), "Failed to parse, %s\n", errors.c_str());
    throw std::runtime_error(errors);
  }
  return value;
}

Json::Value File2Json(boost::filesystem::path const& path) {
  objweave::JsonFile file = objweave::JsonFile::read(path.string());
  std::string errors;
  switch (file.state) {
    case objweave::JsonFile::State::parsed:
      return std::move(file.value);
    case objweave::JsonFile::State::notOpened:
      errors = ": can not open the file for reading\n";
      break;
    case objweave::JsonFile::State::notRead:
      errors = ": can not read the file\n";
      break;
    case objweave::JsonFile::State::notRegular:
      errors = ": " + file.messages + "\n";
      break;
    case objweave::JsonFile::State::malformed:
      errors = file.messages;
      break;
  }
  LOG4CPLUS_ERROR_FMT(log4cplus::Logger::getRoot(), "Failed to parse, %s, %s\n", path.string().c_str(),
                      errors.c_str());
  throw std::runtime_error(path.string() + errors);
}

}  // namespace libkestrel
