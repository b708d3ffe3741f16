# Build policy shared by every deliverable.
#
# One object per process: libkestrel is a static library compiled into the
# executable, both shared libraries and the QEB plug-in. Every process-wide
# object (registry, singletons, pools) therefore lives either in the kernel
# shared library or in a function-local static of an inline template, and all
# code is built
#   - position independent (-fPIC), with default symbol visibility,
#   - without -Bsymbolic and with semantic interposition left on,
#   - with the executable exporting its symbols (-rdynamic),
# so the dynamic linker resolves every reference, including those made from a
# plug-in opened at run time, to the first definition in the global scope.
# Function-local statics of inline templates (aps::Singleton<T>) are emitted as
# unique symbols by g++, so they stay single even across RTLD_LOCAL loads.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET default)
set(CMAKE_VISIBILITY_INLINES_HIDDEN OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_definitions(BOOST_ENABLE_ASSERT_HANDLER BOOST_BIND_GLOBAL_PLACEHOLDERS)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# APS_WERROR turns every warning into an error. CI's first pass builds with it
# (scripts/test passes APS_WERROR from the environment), so a new warning
# fails the submission instead of scrolling by; a known compiler false
# positive is silenced where it occurs, with a comment saying why.
option(APS_WERROR "Treat compiler warnings as errors" OFF)
if(APS_WERROR)
  add_compile_options(-Werror)
endif()

# Sanitizer builds, each in a build folder of its own: APS_SANITIZE is
# "address;undefined" (the CI pass) or "thread" (for work on threads; it
# cannot be combined with address). The flags are set here, before any
# target exists, so that every object, the precompiled headers, the shared
# libraries and the MODULE plug-ins are built and linked alike: a plug-in
# opened at run time then finds the sanitizer runtime already loaded by the
# executable, and no LD_PRELOAD is needed. Undefined behaviour is fatal
# (-fno-sanitize-recover) so that it fails the test instead of only printing.
set(APS_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, \"address;undefined\" or \"thread\"")
if(APS_SANITIZE)
  foreach(sanitizer IN LISTS APS_SANITIZE)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "APS_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST APS_SANITIZE AND "address" IN_LIST APS_SANITIZE)
    message(FATAL_ERROR "APS_SANITIZE: thread and address cannot be combined")
  endif()
  list(JOIN APS_SANITIZE "," sanitizers)
  set(APS_SANITIZE_FLAGS -fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${APS_SANITIZE_FLAGS})
  add_link_options(${APS_SANITIZE_FLAGS})
endif()

# Coverage builds, in a build folder of their own (./scripts/soak --coverage
# makes build-coverage): every object, the shared libraries and the plug-ins
# carry gcc's line counters (--coverage), which each process adds to the
# .gcda files beside the objects when it exits; gcc's runtime locks a .gcda
# file while it merges into it, so processes ending at once keep every count.
# Within a process the planner's worker threads bump the same counters, which
# the plain increments lose and leave inconsistent (gcov then reads negative
# branch counts and gcovr refuses the file): -fprofile-update=atomic makes
# every increment atomic. Optimisation is off so that each source line keeps
# its own counter; NDEBUG stays as the build type sets it, so the counted
# code is the shipped code.
option(APS_COVERAGE "Build with gcc's line coverage counters" OFF)
if(APS_COVERAGE)
  if(APS_SANITIZE)
    message(FATAL_ERROR "APS_COVERAGE: build coverage and sanitizers in separate build folders")
  endif()
  add_compile_options(--coverage -fprofile-update=atomic -O0)
  add_link_options(--coverage)
endif()

# Unity (jumbo) builds: each target compiles its sources in batches of one
# translation unit, so boost, jsoncpp and the binding templates are parsed
# and instantiated once per batch instead of once per file, which saves most
# of a clean build's time. ./scripts/test turns it on; a hand-made build
# folder keeps one object per source (quicker to rebuild after a one-file
# edit) unless configured with -DCMAKE_UNITY_BUILD=ON. File-local names
# (anonymous namespaces, file-scope using-declarations) must therefore be
# unique within a target; a source that cannot share a unit is listed with
# aps_no_unity(). Batches of 32 files took about a sixth less compiler time
# than batches of 16 in both CI passes, and still give two cores work to
# share in every large target.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
endif()

# aps_no_unity(<sources...>): compile these sources alone even in a unity
# build (relative paths are taken from the calling directory).
function(aps_no_unity)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# aps_use_program_heap(<target>): an executable that runs whole plans
# allocates through mimalloc on huge pages (heap_pages.cpp says why); it
# takes about two fifths off a large plan's run. Sanitized builds keep the
# sanitizer's allocator, which has to see every allocation, and the
# libraries and test binaries keep the C library's.
if(NOT APS_SANITIZE)
  find_package(mimalloc 2.0 REQUIRED)
endif()
function(aps_use_program_heap target)
  if(NOT APS_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/heap_pages.cpp)
    target_link_libraries(${target} PRIVATE mimalloc)
  endif()
endfunction()

# lld links the large test binaries and the kernel several times faster than
# the default linker and keeps what the one-object rule needs (default
# visibility, no -Bsymbolic, GNU unique symbols for the singletons).
find_program(APS_LLD ld.lld)
if(APS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# APS_DEBUG_INFO=lines keeps only line tables (-g1): enough for stack traces
# and sanitizer reports at a fraction of the cost of full debug information;
# CI builds use it, developers keep the build type's own -g.
set(APS_DEBUG_INFO "full" CACHE STRING "Debug information: full (the build type's own) or lines (-g1)")
if(APS_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT APS_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "APS_DEBUG_INFO: unknown value '${APS_DEBUG_INFO}' (full, lines)")
endif()

find_program(APS_CCACHE ccache)
if(APS_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros
      ${APS_CCACHE})
endif()

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread date_time locale timer)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
find_package(Poco REQUIRED COMPONENTS Foundation)
find_library(LOG4CPLUS_LIBRARY NAMES log4cplus REQUIRED)
find_path(LOG4CPLUS_INCLUDE_DIR log4cplus/logger.h REQUIRED)

# The third-party stack every deliverable compiles against.
add_library(aps_deps INTERFACE)
target_link_libraries(aps_deps INTERFACE
  Boost::filesystem Boost::system Boost::thread Boost::date_time Boost::locale Boost::timer
  PkgConfig::JSONCPP Poco::Foundation ${LOG4CPLUS_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(aps_deps INTERFACE ${LOG4CPLUS_INCLUDE_DIR})
target_compile_definitions(aps_deps INTERFACE BOOST_STACKTRACE_LINK_DL)

# Precompiled headers: boost, jsoncpp and log4cplus dominate compile time.
set(APS_PCH_HEADERS
  <string> <vector> <map> <set> <memory> <functional> <sstream> <iostream>
  <boost/shared_ptr.hpp> <boost/make_shared.hpp> <boost/date_time/posix_time/posix_time.hpp>
  <boost/filesystem.hpp> <boost/format.hpp> <boost/lexical_cast.hpp>
  <boost/algorithm/string.hpp> <json/json.h> <log4cplus/logger.h> <log4cplus/loggingmacros.h>)
add_library(aps_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(aps_pch PUBLIC aps_deps)
target_precompile_headers(aps_pch PRIVATE ${APS_PCH_HEADERS})

# Executables compile with -fPIE, libraries with -fPIC: each kind reuses a
# precompiled header built with its own flags.
add_executable(aps_pch_exe ${CMAKE_CURRENT_LIST_DIR}/pch_main.cpp)
target_link_libraries(aps_pch_exe PRIVATE aps_deps)
target_precompile_headers(aps_pch_exe PRIVATE ${APS_PCH_HEADERS})

function(aps_use_pch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM aps_pch_exe)
  else()
    target_precompile_headers(${target} REUSE_FROM aps_pch)
  endif()
endfunction()

# Build metadata for the version banners, refreshed on every build; the
# generated source only changes (and only recompiles) when a value changes.
set(APS_BUILDINFO_DIR ${CMAKE_BINARY_DIR}/generated)
add_custom_target(aps_buildinfo_gen
  COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${CMAKE_SOURCE_DIR} -DOUT_DIR=${APS_BUILDINFO_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/BuildInfo.cmake
  BYPRODUCTS ${APS_BUILDINFO_DIR}/BuildInfo.cpp
  COMMENT "Collecting build metadata")
add_library(aps_buildinfo STATIC ${APS_BUILDINFO_DIR}/BuildInfo.cpp)
add_dependencies(aps_buildinfo aps_buildinfo_gen)
target_include_directories(aps_buildinfo PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../buildinfo/include)
