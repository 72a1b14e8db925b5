# Script mode: runs cmake/FolderOrder.cmake over small trees of two folders, "low" below "high", and
# checks that it passes or stops with the message expected of each case.
#
#   CHECK  cmake/FolderOrder.cmake
#   WORK   a scratch folder for the trees
cmake_minimum_required(VERSION 3.20)

set(failures)

# Builds a fresh tree (low/Base.h, high/User.cpp including it), adds the extra files, given as
# "path|line|line...", writes the allowances (";"-separated in `allowed`) and runs the check. An empty
# `expected` means the check passes; otherwise it fails with output matching it.
function(folder_order_case name allowed expected)
    set(root "${WORK}/${name}")
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/tree/low/Base.h" "#pragma once\nstruct Base {};\n")
    file(WRITE "${root}/tree/high/User.h" "#pragma once\n#include \"low/Base.h\"\nstruct User : Base {};\n")
    file(WRITE "${root}/tree/high/User.cpp" "#include \"high/User.h\"\n#include <vector>\n#include \"low/Base.h\"\n")
    file(WRITE "${root}/order.txt" "# lowest first\nlow\n\nhigh # the top\n")
    foreach(extra IN LISTS ARGN)
        string(REPLACE "|" ";" lines "${extra}")
        list(POP_FRONT lines path)
        list(JOIN lines "\n" text)
        file(WRITE "${root}/tree/${path}" "${text}\n")
    endforeach()
    list(JOIN allowed "\n" allowed_text)
    file(WRITE "${root}/allowed.txt" "# up-includes\n${allowed_text}\n")

    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root}/tree -DORDER=${root}/order.txt
                            -DALLOWED=${root}/allowed.txt -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            list(APPEND failures "${name}: expected to pass, failed with: ${output}")
        endif()
    elseif(result EQUAL 0)
        list(APPEND failures "${name}: expected to fail with \"${expected}\", passed")
    elseif(NOT output MATCHES "${expected}")
        list(APPEND failures "${name}: expected \"${expected}\" in: ${output}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

folder_order_case(clean "" "")
folder_order_case(up_include "" "low/Bad.cpp:3: low includes high/User.h of high, which stands above it"
                  "low/Bad.cpp|#include \"low/Base.h\"||#include \"high/User.h\"")
folder_order_case(up_include_in_header "" "low/Bad.h:2: low includes high/User.h of high"
                  "low/Bad.h|#pragma once|  #  include <high/User.h>")
folder_order_case(allowed_up_include "low/Bad.cpp -> high/User.h" ""
                  "low/Bad.cpp|#include \"high/User.h\"")
folder_order_case(one_allowance_covers_one_include "low/Bad.cpp -> high/User.h"
                  "low/Worse.cpp:1: low includes high/User.h of high"
                  "low/Bad.cpp|#include \"high/User.h\"" "low/Worse.cpp|#include \"high/User.h\"")
folder_order_case(stale_allowance "low/Gone.cpp -> high/User.h"
                  "\"low/Gone.cpp -> high/User.h\" is no longer an up-include")
folder_order_case(allowance_for_a_down_include "high/User.cpp -> low/Base.h"
                  "\"high/User.cpp -> low/Base.h\" is no longer an up-include")
folder_order_case(folder_not_in_the_order "" "side/Loose.cpp: the folder side is not in"
                  "side/Loose.cpp|#include \"low/Base.h\"")
folder_order_case(include_outside_the_tree "" "" "low/Engine.cpp|#include \"nodes/GENode.h\"|#include <GLES2/gl2.h>")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
