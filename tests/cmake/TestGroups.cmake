# Script mode, run after a test executable is linked: lists its GoogleTest cases and writes the CTest
# file that runs them, one test (one process) per source file with the file's cases in the order gtest
# gives them. A case named in ALONE ("Suite.Case", or "Suite.*" for every case of a suite), and every
# case when PER_CASE is set, runs in a process of its own. CTest starts the costliest tests first: a
# case alone counts as ALONE_COST cases. A name in ALONE of a suite the program holds that names none of
# its cases stops the build.
#
#   TEST_EXECUTABLE  the test program
#   TEST_ENV         "|"-separated VAR=value words, the environment of every run (env(1))
#   TEST_ROOT        the folder the sources' paths are made relative to (the test names)
#   SOURCE_BASE      the folder the sources were compiled in: a compiler cache with a base folder
#                    (CCACHE_BASEDIR) gives gtest the sources' paths relative to it
#   TEST_TIMEOUT     seconds allowed to one case; a file's test gets this plus a share per further case
#   ALONE            "|"-separated names
#   ALONE_COST       the cost of a case alone
#   PER_CASE         ON: every case alone
#   CTEST_FILE       the file to write
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" env "${TEST_ENV}")
string(REPLACE "|" ";" alone "${ALONE}")
set(listing "${CTEST_FILE}.json")
execute_process(COMMAND env ${env} ${TEST_EXECUTABLE} --gtest_list_tests "--gtest_output=json:${listing}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS "${listing}")
    file(REMOVE "${CTEST_FILE}")
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${output}")
endif()
file(READ "${listing}" json)
file(REMOVE "${listing}")

# Groups in the order their first case is listed; a group of one case alone is named after the case.
set(groups)
set(suites)
set(listed)
string(JSON suiteCount LENGTH "${json}" testsuites)
math(EXPR lastSuite "${suiteCount} - 1")
foreach(s RANGE ${lastSuite})
    string(JSON suite GET "${json}" testsuites ${s} name)
    string(JSON caseCount LENGTH "${json}" testsuites ${s} testsuite)
    math(EXPR lastCase "${caseCount} - 1")
    foreach(c RANGE ${lastCase})
        string(JSON case GET "${json}" testsuites ${s} testsuite ${c} name)
        string(JSON source GET "${json}" testsuites ${s} testsuite ${c} file)
        set(full "${suite}.${case}")
        list(APPEND suites "${suite}")
        list(APPEND listed "${full}")
        if(PER_CASE OR "${full}" IN_LIST alone OR "${suite}.*" IN_LIST alone)
            set(group "${full}")
            set(alone_${full} TRUE)
        else()
            if(NOT IS_ABSOLUTE "${source}")
                get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${SOURCE_BASE}")
            endif()
            file(RELATIVE_PATH group "${TEST_ROOT}" "${source}")
            string(REGEX REPLACE "\\.[^./]*$" "" group "${group}")
        endif()
        string(MAKE_C_IDENTIFIER "${group}" key)
        if(NOT DEFINED cases_${key})
            list(APPEND groups "${group}")
            set(cases_${key})
        endif()
        list(APPEND cases_${key} "${full}")
    endforeach()
endforeach()

# A case named in ALONE whose suite this program holds must be one of its cases: a renamed case would
# otherwise quietly lose the process of its own it needs.
foreach(name ${alone})
    if(name MATCHES "^([^.]*)\\.(.*)$")
        set(suite "${CMAKE_MATCH_1}")
        if(NOT CMAKE_MATCH_2 STREQUAL "*" AND suite IN_LIST suites AND NOT name IN_LIST listed)
            file(REMOVE "${CTEST_FILE}")
            message(FATAL_ERROR "${name}, named to run alone, is no case of ${TEST_EXECUTABLE}")
        endif()
    endif()
endforeach()

set(script "")
foreach(group ${groups})
    string(MAKE_C_IDENTIFIER "${group}" key)
    list(LENGTH cases_${key} count)
    list(JOIN cases_${key} ":" filter)
    math(EXPR timeout "${TEST_TIMEOUT} + 15 * (${count} - 1)")
    set(cost ${count})
    if(alone_${group})
        set(cost ${ALONE_COST})
    endif()
    string(APPEND script "add_test([==[${group}]==] env")
    foreach(word ${env})
        string(APPEND script " [==[${word}]==]")
    endforeach()
    string(APPEND script " [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
    string(APPEND script "set_tests_properties([==[${group}]==] PROPERTIES TIMEOUT ${timeout} COST ${cost})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
