# The AppStream metainfo for the release it is built on. The file in packaging/ names the maker
# with <developer id><name>, as AppStream 1.0 wants it (its validator calls <developer_name>
# deprecated); AppStream 0.16 (Debian 12) knows only <developer_name> and calls <developer>
# unknown. So, where the release's AppStream is older than 1.0, the build writes the old tag in
# its copy. The version is the validator's, else that of the installed library (soname 4 is
# 0.x); with neither, the file stays as it is.
set(_metainfo_source ${PROJECT_SOURCE_DIR}/packaging/${QUORVANE_APP_ID}.metainfo.xml)
set(QUORVANE_METAINFO ${PROJECT_BINARY_DIR}/metainfo/${QUORVANE_APP_ID}.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_metainfo_source})

set(_appstream_version "")
find_program(QUORVANE_APPSTREAMCLI appstreamcli)
if(QUORVANE_APPSTREAMCLI)
    execute_process(COMMAND ${QUORVANE_APPSTREAMCLI} --version OUTPUT_VARIABLE _out
                    ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
        string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" _appstream_version "${_out}")
    endif()
endif()
if(NOT _appstream_version)
    file(GLOB _libs /usr/lib/*/libappstream.so.* /usr/lib/libappstream.so.*)
    foreach(_lib IN LISTS _libs)
        if(_lib MATCHES "libappstream\\.so\\.([0-9]+)")
            if(CMAKE_MATCH_1 LESS 5)
                set(_appstream_version 0)
            else()
                set(_appstream_version 1.0)
            endif()
        endif()
    endforeach()
endif()

file(READ ${_metainfo_source} _metainfo)
if(_appstream_version AND _appstream_version VERSION_LESS 1.0)
    string(REGEX REPLACE "<developer id=\"[^\"]*\">[ \t\r\n]*<name>([^<]*)</name>[ \t\r\n]*</developer>"
                         "<developer_name>\\1</developer_name>" _metainfo "${_metainfo}")
endif()
set(_written "")
if(EXISTS ${QUORVANE_METAINFO})
    file(READ ${QUORVANE_METAINFO} _written)
endif()
if(NOT _written STREQUAL _metainfo)
    file(WRITE ${QUORVANE_METAINFO} "${_metainfo}")
endif()
