# Checks that the packaging files carry the project's version: the changelog's newest entry and
# the manual page the whole version, the metainfo's newest release the whole or the shown one.
#   cmake -DVERSION=2.1.0 -DSHOWN=2.1 -DSOURCE_DIR=<source tree> -P check_version.cmake
set(_failures "")

file(STRINGS ${SOURCE_DIR}/packaging/changelog _first LIMIT_COUNT 1)
if(NOT _first MATCHES "^quorvane \\(([^)-]+)(-[^)]*)?\\)")
    string(APPEND _failures "changelog: no version in its first line: ${_first}\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND _failures "changelog: ${CMAKE_MATCH_1}, the project: ${VERSION}\n")
endif()

file(STRINGS ${SOURCE_DIR}/packaging/quorvane.6 _th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT _th MATCHES "\"quorvane ([^\"]+)\"")
    string(APPEND _failures "manual page: no version in its .TH line: ${_th}\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND _failures "manual page: ${CMAKE_MATCH_1}, the project: ${VERSION}\n")
endif()

file(READ ${SOURCE_DIR}/packaging/example.talbrisk.Quorvane.metainfo.xml _metainfo)
if(NOT _metainfo MATCHES "<release[^>]* version=\"([^\"]+)\"")
    string(APPEND _failures "metainfo: no release version\n")
elseif(NOT (CMAKE_MATCH_1 STREQUAL VERSION OR CMAKE_MATCH_1 STREQUAL SHOWN))
    string(APPEND _failures "metainfo: newest release ${CMAKE_MATCH_1}, the project: ${VERSION}\n")
endif()

if(_failures)
    message(FATAL_ERROR "The version is not the same everywhere:\n${_failures}")
endif()
message(STATUS "version ${VERSION} everywhere")
