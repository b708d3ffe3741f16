/*
 * Gives a failure reason as text: the value from getJsonValueInfo, written as styled JSON with
 * tabs for indentation.
 */
#include "libkestrel/xrule/FailReason.h"

#include <sstream>

#include <json/value.h>
#include <json/writer.h>

namespace libkestrel {

FailReason::~FailReason() = default;

std::string FailReason::toStr() const { return dumpJsonValueInfo(); }

std::string FailReason::dumpJsonValueInfo() const {
  std::ostringstream out;
  Json::StyledStreamWriter writer("\t");
  writer.write(out, getJsonValueInfo());
  return out.str();
}

}  // namespace libkestrel
