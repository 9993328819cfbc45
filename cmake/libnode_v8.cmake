# V8 from Debian's libnode: the headers of libnode-dev (include/node) and the
# library of libnode108, both from one prefix. A machine can hold other V8
# headers (a newer Node.js puts its own in /usr/include/node), and a build that
# mixes the headers of one V8 with the library of another compiles cleanly and
# then crashes inside V8. So nothing is searched outside that prefix, and the
# version the headers declare must be the one the library was built as.
#
# Defines the interface target `v8`.

set(TREL_LIBNODE_PREFIX "" CACHE PATH
    "Prefix holding Debian's libnode (include/node, lib/<triplet>); empty: .deps/libnode/usr as scripts/setup makes it, else /usr")
if(TREL_LIBNODE_PREFIX)
  set(libnode_prefix "${TREL_LIBNODE_PREFIX}")
elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/.deps/libnode/usr")
  set(libnode_prefix "${CMAKE_CURRENT_SOURCE_DIR}/.deps/libnode/usr")
else()
  set(libnode_prefix /usr)
endif()

# Found afresh on every configure, never cached: a changed prefix must not
# keep a path found in the one before. (Older build trees cached both.)
unset(V8_INCLUDE_DIR CACHE)
unset(V8_LIBRARY CACHE)
find_path(V8_INCLUDE_DIR v8-version.h PATHS "${libnode_prefix}/include/node"
          NO_DEFAULT_PATH NO_CACHE)
find_library(V8_LIBRARY node
             PATHS "${libnode_prefix}/lib/${CMAKE_LIBRARY_ARCHITECTURE}" "${libnode_prefix}/lib"
             NO_DEFAULT_PATH NO_CACHE)
if(NOT V8_INCLUDE_DIR OR NOT EXISTS "${V8_INCLUDE_DIR}/v8.h" OR NOT V8_LIBRARY)
  message(FATAL_ERROR
    "Debian's libnode is not in ${libnode_prefix}: it needs include/node/v8.h and "
    "lib/${CMAKE_LIBRARY_ARCHITECTURE}/libnode.so there. Run scripts/setup (it unpacks libnode "
    "into .deps/libnode, which is then used by default), or set TREL_LIBNODE_PREFIX to a prefix "
    "where libnode-dev is installed.")
endif()

file(STRINGS "${V8_INCLUDE_DIR}/v8-version.h" version_lines
     REGEX "^#define V8_(MAJOR_VERSION|MINOR_VERSION|BUILD_NUMBER|PATCH_LEVEL) ")
set(header_version)
foreach(part MAJOR_VERSION MINOR_VERSION BUILD_NUMBER PATCH_LEVEL)
  if(NOT version_lines MATCHES "#define V8_${part} +([0-9]+)")
    message(FATAL_ERROR "${V8_INCLUDE_DIR}/v8-version.h does not define V8_${part}")
  endif()
  list(APPEND header_version ${CMAKE_MATCH_1})
endforeach()
list(JOIN header_version "." header_version)

# V8 keeps the version it was built as in the library's read-only data, with
# Node's "-node.N" after it (what v8::V8::GetVersion() returns). Reading 45 MB
# takes a moment, so the answer is kept until the library file changes.
file(REAL_PATH "${V8_LIBRARY}" library_file)
file(TIMESTAMP "${library_file}" library_time "%s" UTC)
if(NOT TREL_V8_LIBRARY_READ STREQUAL "${library_file}@${library_time}")
  file(STRINGS "${library_file}" library_versions
       REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+-node\\.[0-9]+$")
  list(REMOVE_DUPLICATES library_versions)
  list(LENGTH library_versions count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR
      "Cannot tell which V8 ${library_file} was built as: expected one version string like "
      "\"10.2.154.26-node.37\" in it, found \"${library_versions}\". Is it Debian's libnode?")
  endif()
  set(TREL_V8_LIBRARY_VERSION "${library_versions}" CACHE INTERNAL "")
  set(TREL_V8_LIBRARY_READ "${library_file}@${library_time}" CACHE INTERNAL "")
endif()
string(REGEX REPLACE "-node\\..*$" "" library_version "${TREL_V8_LIBRARY_VERSION}")

if(NOT header_version VERSION_EQUAL library_version)
  message(FATAL_ERROR
    "V8 versions differ: the headers in ${V8_INCLUDE_DIR} are V8 ${header_version}, but "
    "${library_file} was built as V8 ${TREL_V8_LIBRARY_VERSION}. A build mixing them compiles "
    "and then crashes inside V8. Point TREL_LIBNODE_PREFIX at one prefix holding both "
    "libnode-dev's headers and its libnode, or leave it empty after scripts/setup.")
endif()
message(STATUS "V8 ${TREL_V8_LIBRARY_VERSION}: ${V8_INCLUDE_DIR}, ${library_file}")

get_filename_component(V8_LIBRARY_DIR "${V8_LIBRARY}" DIRECTORY)
add_library(v8 INTERFACE)
target_include_directories(v8 SYSTEM INTERFACE "${V8_INCLUDE_DIR}")
target_link_libraries(v8 INTERFACE "${V8_LIBRARY}")
target_link_options(v8 INTERFACE "-Wl,-rpath,${V8_LIBRARY_DIR}")
