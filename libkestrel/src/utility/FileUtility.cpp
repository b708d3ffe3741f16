/*
 * File helpers that shorten overlong paths, remove paths, and read or write text files held in
 * UTF-8 while the program works in the charset of the environment's locale. Writing creates
 * missing parent directories, converts the text and goes through a ReplacingFileBuf, so the target
 * is replaced only by a successful commit. Reading applies the opposite conversion. Read and write
 * failures that these functions detect are logged and thrown by one shared helper, whereas removal
 * reports a failed delete through its return value.
 */
#include "libkestrel/utility/FileUtility.h"

#include <sstream>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <boost/locale/encoding.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/info.hpp>
#include <json/json.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/backtrace/ThrowWithTrace.h"
#include "libkestrel/utility/ReplacingFileBuf.h"
#include "objweave/JsonFile.h"

namespace libkestrel {
namespace utility {

namespace fs = boost::filesystem;

namespace {

const std::size_t kMaxNameBytes = 254;
const std::size_t kMaxPathBytes = 4095;

void logError(const std::string& text) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), LOG4CPLUS_TEXT(text));
}

[[noreturn]] void fail(const std::string& text) {
  logError(text);
  throw_with_trace(std::runtime_error(text));
}

// The charset of the environment's default locale.
std::locale environmentLocale() { return boost::locale::generator()(""); }

std::string charsetOf(const std::locale& locale) {
  return std::use_facet<boost::locale::info>(locale).encoding();
}

}  // namespace

// Makes the path absolute and, if the file name or whole path is too long, cuts bytes from the end
// of the stem while keeping the extension.
void adjustFileName(std::string& path) {
  const fs::path given(path);
  const std::string absolute = fs::absolute(given, fs::current_path()).string();
  const std::size_t nameBytes = given.filename().string().size();
  if (nameBytes <= kMaxNameBytes && absolute.size() <= kMaxPathBytes) {
    path = absolute;
    return;
  }
  const std::size_t nameExcess = nameBytes > kMaxNameBytes ? nameBytes - kMaxNameBytes : 0;
  const std::size_t pathExcess = absolute.size() > kMaxPathBytes ? absolute.size() - kMaxPathBytes : 0;
  // One cut shortens both the name and the path, so the larger excess covers both limits.
  const std::size_t excess = std::max(nameExcess, pathExcess);
  // An extension that alone would overfill a file name cannot be kept whole:
  // the name is then cut like one without an extension.
  std::string extension = given.extension().string();
  if (extension.size() > kMaxNameBytes) {
    extension.clear();
  }
  // For a 260-byte name ending in ".json" the excess is 6: the 5 extension bytes and 6 more are
  // cut, then ".json" is put back, which leaves 254 bytes.
  path = absolute.substr(0, absolute.size() - extension.size() - excess) + extension;
}

// A path that does not exist counts as success. A directory is removed with everything in it.
bool removeIfExist(const std::string& path) {
  if (!fs::exists(fs::status(path))) {
    return true;
  }
  boost::system::error_code error;
  // The error_code overload reports a failed removal without throwing, so the caller gets false.
  fs::remove_all(path, error);
  if (error) {
    logError("can not remove path:" + path + ", error message:" + error.message());
    return false;
  }
  return true;
}

void writeFileForUTF8(const std::string& file, const std::string& content) {
  // Directories and file both resolve against the current directory: a
  // parent made elsewhere would leave the file unopenable.
  const fs::path absolute = fs::absolute(fs::path(file), fs::current_path());
  const fs::path parent = absolute.parent_path();
  if (!parent.empty() && !fs::exists(parent)) {
    boost::system::error_code error;
    fs::create_directories(parent, error);
    if (error) {
      fail("void libkestrel::utility::writeFileForUTF8(const string&, const string&) create dir " +
           parent.string() + "failed for :" + error.message());
    }
  }
  ReplacingFileBuf out;
  if (!out.open(file)) {
    fail("void libkestrel::utility::writeFileForUTF8(const string&, const string&) can not open " + file +
         " for writing: " + out.reason());
  }
  const std::string text = toUtf<std::string>(content);
  // The result of sputn needs no check: the buffer remembers its first error and commit reports
  // it.
  out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.commit()) {
    fail("void libkestrel::utility::writeFileForUTF8(const string&, const string&) failed writing " + file + ": " +
         out.reason());
  }
}

void writeFileForUTF8(const std::string& file, const Json::Value& value) {
  // FastWriter gives compact JSON without indentation; the text overload then does the conversion
  // and the replacement.
  Json::FastWriter writer;
  writeFileForUTF8(file, writer.write(value));
}

std::string readUTF8File(std::string file) {
  if (!fs::exists(fs::status(file))) {
    fail("std::string libkestrel::utility::readUTF8File(std::string)" + std::string(" file:") + file +
         "not exist!");
  }
  objweave::JsonFile read = objweave::JsonFile::readText(file);
  // Any state other than parsed is a failure here, even though the file is read as plain text; the
  // messages are added only if there are some.
  if (read.state != objweave::JsonFile::State::parsed) {
    fail("std::string libkestrel::utility::readUTF8File(std::string) file:" + file + " can not be read!" +
         (read.messages.empty() ? std::string() : " " + read.messages));
  }
  return fromUtf<std::string>(read.text);
}

template <class T>
T toUtf(const std::string& text) {
  // Built on the first call and kept, so later changes to the environment's locale settings have
  // no effect. fromUtf keeps a locale of its own.
  static const std::locale locale = environmentLocale();
  // With skip, characters that cannot be converted are left out and no exception is thrown.
  return boost::locale::conv::to_utf<typename T::value_type>(text, charsetOf(locale),
                                                             boost::locale::conv::skip);
}

template <class T>
std::string fromUtf(const T& text) {
  static const std::locale locale = environmentLocale();
  return boost::locale::conv::from_utf<typename T::value_type>(text, charsetOf(locale),
                                                               boost::locale::conv::skip);
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here.
template std::string toUtf<std::string>(const std::string&);
template std::string fromUtf<std::string>(const std::string&);

}  // namespace utility
}  // namespace libkestrel
