/*
 * Writes text or JSON to files, resolving relative names against the dumper's directory. Each dump
 * opens the stream, writes, closes and checks, and a failed check is logged and thrown as a
 * runtime_error. The Json::Value form goes through the callback form, which streams the document
 * instead of building it in memory first.
 */
#include "kernel/utility/DataDumper.h"

#include <memory>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/utility/CompactJsonWriter.h"
#include "libkestrel/utility/AutoCreateDirFileStream.h"

namespace aps {

namespace {

void checkWritten(const libkestrel::AutoCreateDirFileStream& out, const std::string& path, const char* what) {
  if (!out) {
    const std::string text = std::string("DataDumper can not ") + what + " file:" + path + ": " + out.reason();
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), text);
    throw std::runtime_error(text);
  }
}

}  // namespace

DataDumper::DataDumper(std::string const& directory) : directory_(directory) {}

std::string DataDumper::target(std::string const& fileName) const {
  // An absolute name bypasses directory_ altogether.
  const boost::filesystem::path name(fileName);
  if (name.is_absolute()) {
    return fileName;
  }
  boost::filesystem::path path(directory_);
  path /= name;
  return path.string();
}

void DataDumper::dump(std::string const& text, std::string const& fileName) const {
  const std::string path = target(fileName);
  libkestrel::AutoCreateDirFileStream out(path);
  checkWritten(out, path, "open");
  out << text;
  out.close();
  // Checked again after close(), so that an error met while writing or closing is also reported.
  checkWritten(out, path, "write");
}

void DataDumper::dump(Json::Value const& value, std::string const& fileName) const {
  dump(fileName, [&](CompactJsonWriter& writer) { writer.value(value); });
}

void DataDumper::dump(std::string const& fileName, const std::function<void(CompactJsonWriter&)>& write) const {
  const std::string path = target(fileName);
  libkestrel::AutoCreateDirFileStream out(path);
  checkWritten(out, path, "open");
  try {
    CompactJsonWriter writer(out);
    write(writer);
    // The writer holds back text below its spill size, so without this the document's end would be
    // missing.
    writer.flush();
  } catch (...) {
    out.discard();  // the file keeps the last whole document
    throw;
  }
  out.close();
  checkWritten(out, path, "write");
}

}  // namespace aps
