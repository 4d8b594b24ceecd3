# Checks that a translation catalogue is up to date with the sources and fully translated:
# lupdate merges the sources' texts into a copy of the catalogue (a text the catalogue lacks
# enters it unfinished, a text no source has any more leaves it), and the checker refuses any
# text without a finished translation. The catalogue itself is never written.
#   cmake -DLUPDATE=... -DCHECKER=... -DTS=catalogue.ts -DSOURCE_LIST=file -DWORK_DIR=dir
#         [-DLUPDATE_OPTIONS=a;b] [-DSTAMP=file] -P check_translations.cmake
foreach(var LUPDATE CHECKER TS SOURCE_LIST WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_translations: ${var} is not set")
    endif()
endforeach()

get_filename_component(_name "${TS}" NAME)
set(_copy "${WORK_DIR}/${_name}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY_FILE "${TS}" "${_copy}")
execute_process(COMMAND "${LUPDATE}" -silent ${LUPDATE_OPTIONS} "@${SOURCE_LIST}" -ts "${_copy}"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${_name} (${_rc})")
endif()
execute_process(COMMAND "${CHECKER}" "${_copy}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${TS} is not up to date and fully translated: update it with "
                        "`cmake --build <build dir> --target update_translations`, then "
                        "translate every text marked unfinished (Qt Linguist, or by hand).")
endif()
if(DEFINED STAMP)
    file(TOUCH "${STAMP}")
endif()
