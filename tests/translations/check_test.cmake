# The translation check of the build on small catalogues: a complete one passes; one with an
# unfinished text, one that lacks a text the sources have (stale), and one whose translation
# drops a placeholder each fail the check, and so the build.
#   cmake -DLUPDATE=... -DCHECKER=... -DHERE=<this folder> -DWORK_DIR=... -DOPTIONS=a;b
#         -P check_test.cmake
set(_sources ${WORK_DIR}/sources.lst)
file(WRITE ${_sources} "${HERE}/fixture_texts.h\n")
set(_failures 0)
foreach(_case complete:0 unfinished:1 stale:1 placeholder_lost:1)
    string(REPLACE ":" ";" _case ${_case})
    list(GET _case 0 _name)
    list(GET _case 1 _expect_failure)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DLUPDATE=${LUPDATE} -DCHECKER=${CHECKER}
                -DTS=${HERE}/${_name}.ts -DSOURCE_LIST=${_sources}
                -DWORK_DIR=${WORK_DIR}/${_name} "-DLUPDATE_OPTIONS=${OPTIONS}"
                -P ${HERE}/../../cmake/check_translations.cmake
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(_rc EQUAL 0)
        set(_failed 0)
    else()
        set(_failed 1)
    endif()
    if(NOT _failed EQUAL _expect_failure)
        math(EXPR _failures "${_failures} + 1")
        message("FAIL: ${_name}.ts: check exit ${_rc}, expected failure: ${_expect_failure}\n${_out}")
    else()
        message("ok: ${_name}.ts (check exit ${_rc})")
    endif()
endforeach()
if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} case(s) wrong")
endif()
