# Script mode: writes BuildInfo.cpp with the commit id, branch, commit date and
# build date; "unknown" outside a git checkout.
function(git_value out)
  execute_process(COMMAND git ${ARGN} WORKING_DIRECTORY ${SRC_DIR}
    OUTPUT_VARIABLE v OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR v STREQUAL "")
    set(v "unknown")
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()
git_value(COMMIT rev-parse HEAD)
git_value(BRANCH rev-parse --abbrev-ref HEAD)
git_value(COMMIT_DATE log -1 --format=%cd --date=format:%Y-%m-%d\ %H:%M:%S)
string(TIMESTAMP BUILD_DATE "%Y-%m-%d" UTC)
set(content "// Generated at build time.
#include \"buildinfo/BuildInfo.h\"
namespace buildinfo {
const char* commitId() { return \"${COMMIT}\"; }
const char* branch() { return \"${BRANCH}\"; }
const char* commitDate() { return \"${COMMIT_DATE}\"; }
const char* buildDate() { return \"${BUILD_DATE}\"; }
}
")
set(file ${OUT_DIR}/BuildInfo.cpp)
if(EXISTS ${file})
  file(READ ${file} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE ${file} "${content}")
endif()
