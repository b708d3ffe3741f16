#pragma once

#include <string>

namespace soak {

// The first line of the last ERROR entry of a run's "error_log.txt" (written
// in libkestrel's default layout, "<pid> <date> <time>  ERROR - <message>"):
// the error that ended a refused run. Earlier ERROR entries are errors a
// step logged and went on after (a loader refusing one record, say), so
// the first one can name something the run did not stop on. Lines that
// continue a message, or a message that quotes "ERROR", are no entries.
// "no ERROR line" when the log holds none.
std::string endingErrorLine(const std::string& log);

}  // namespace soak
