# Keeps the includes between the folders of a source tree running one way: down the order of its
# folders. Included by the top CMakeLists.txt, which checks Classes/Hollin at every configure; run in
# script mode (cmake -DROOT=... -DORDER=... -DALLOWED=... -P FolderOrder.cmake) it checks any tree.
#
#   ROOT     the tree: its first-level folders are the layers
#   ORDER    the list of those folders, one a line, the lowest first ('#' starts a comment)
#   ALLOWED  the includes that still run up, one a line as "folder/File.cpp -> folder/Header.h"
#
# A file may include a header of its own folder or of a folder below it. The configuration stops with
# the file, the line and both folders of every other `#include "<folder>/..."` (or <...>), at every
# file of a folder that is not in the order, and at every allowance that no longer names an up-include:
# the allowances only shrink.
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.20)
endif()

# The lines of a list file with the comments and blanks taken out.
function(vexhold_read_list_file file out)
    set(result)
    if(EXISTS "${file}")
        file(STRINGS "${file}" lines)
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "#.*" "" line "${line}")
            string(STRIP "${line}" line)
            if(line)
                list(APPEND result "${line}")
            endif()
        endforeach()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The number of the line where `text` first stands in `file`.
function(vexhold_line_of file text out)
    file(READ "${file}" content)
    string(FIND "${content}" "${text}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${count} + 1")
    set(${out} ${line} PARENT_SCOPE)
endfunction()

function(vexhold_check_folder_order root order_file allowed_file)
    vexhold_read_list_file("${order_file}" order)
    vexhold_read_list_file("${allowed_file}" allowed)
    set(unused_allowed "${allowed}")
    set(errors)

    file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
    list(SORT sources)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "^([^/]+)/")
            continue()
        endif()
        set(from "${CMAKE_MATCH_1}")
        list(FIND order "${from}" from_rank)
        if(from_rank EQUAL -1)
            list(APPEND errors "${source}: the folder ${from} is not in ${order_file}")
            continue()
        endif()
        file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">/]+/")
        foreach(include IN LISTS includes)
            string(REGEX MATCH "[\"<](([^\">/]+)/[^\">]*)[\">]" quoted "${include}")
            set(header "${CMAKE_MATCH_1}")
            set(to "${CMAKE_MATCH_2}")
            list(FIND order "${to}" to_rank)
            if(to_rank LESS_EQUAL from_rank)
                continue()
            endif()
            set(arrow "${source} -> ${header}")
            if(arrow IN_LIST allowed)
                list(REMOVE_ITEM unused_allowed "${arrow}")
                continue()
            endif()
            vexhold_line_of("${root}/${source}" "${quoted}" line)
            list(APPEND errors "${source}:${line}: ${from} includes ${header} of ${to}, which stands above it")
        endforeach()
    endforeach()
    foreach(arrow IN LISTS unused_allowed)
        list(APPEND errors "${allowed_file}: \"${arrow}\" is no longer an up-include: take it out of the list")
    endforeach()

    if(errors)
        list(JOIN errors "\n  " text)
        message(FATAL_ERROR "The folders of ${root} include upwards (their order is in ${order_file}):\n  ${text}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(path ROOT ORDER ALLOWED)
        get_filename_component(${path} "${${path}}" ABSOLUTE)
    endforeach()
    vexhold_check_folder_order("${ROOT}" "${ORDER}" "${ALLOWED}")
endif()
