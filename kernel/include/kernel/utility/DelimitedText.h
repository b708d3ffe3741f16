#pragma once

#include <string>
#include <vector>

namespace aps {

// The pieces every comma-separated text output shares: how one field is
// written so that it cannot end its field or its row early, and how an
// operation id carries its original codes. Kept in one place so that the
// debug table, the result writer's files and the customer text output read
// ids and quote values alike; what an output does with an id of another
// shape (empty columns or an error) stays with that output.
namespace delimited {

// `text` as it may stand between separators: unchanged, or quoted with its
// quotes doubled when it holds a character of `separator`, a quote or a line
// break.
std::string field(const std::string& text, const std::string& separator = ",");

// The parts of an id between "#"s: every "#" cuts, so empty parts count
// ("A##B" has three parts), and an id without "#" is one part.
std::vector<std::string> hashParts(const std::string& id);

// The six original-code columns of an id ("任务单", "箱号", "层标",
// "工序序号", "优化包名称", "工序名称"): four parts fill the first four, two
// parts the last two, the others stay empty. Empty for an id of any other
// number of parts, which carries no original codes.
std::vector<std::string> originalCodes(const std::string& id);

}  // namespace delimited
}  // namespace aps
