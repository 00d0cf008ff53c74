# cmake -DSOURCE_DIR=<project root> -P check_layers.cmake
#
# Checks every #include in <root>/src (headers as well as sources) against the layer order
# ORVANTA_LAYERS of <root>/CMakeLists.txt. Each item of that list is a tier; a quoted item holds
# sibling folders of one tier. A file may include its own folder and any earlier tier, never a
# later tier and never a sibling of its own tier; src/app comes after every tier. Fails with one
# line per offending include.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<project root>")
endif()

file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
string(REGEX REPLACE "#[^\n]*" "" top "${top}")
if(NOT top MATCHES "set\\(ORVANTA_LAYERS([^)]*)\\)")
    message(FATAL_ERROR "check_layers: no set(ORVANTA_LAYERS ...) in ${SOURCE_DIR}/CMakeLists.txt")
endif()
string(REGEX MATCHALL "\"[^\"]*\"|[^ \t\r\n\"]+" tiers "${CMAKE_MATCH_1}")

# layer_<folder> = tier number; the list of folders, longest first so that the most specific
# folder wins (ui/kit before a hypothetical ui).
set(folders)
set(tier_number 0)
set(first_components app)
foreach(tier IN LISTS tiers)
    string(REPLACE "\"" "" tier "${tier}")
    string(REGEX MATCHALL "[^ \t\r\n]+" members "${tier}")
    foreach(folder IN LISTS members)
        set(layer_${folder} ${tier_number})
        list(APPEND folders ${folder})
        string(REGEX REPLACE "/.*" "" first "${folder}")
        list(APPEND first_components ${first})
    endforeach()
    math(EXPR tier_number "${tier_number} + 1")
endforeach()
set(layer_app ${tier_number})
list(APPEND folders app)
list(REMOVE_DUPLICATES first_components)
list(SORT folders COMPARE STRING ORDER DESCENDING)

# One problem line from the pieces given.
macro(complain)
    string(CONCAT problem ${ARGN})
    list(APPEND problems "${problem}")
endmacro()

# Sets <out> to the layer folder that `path` (relative to src/) lies in, or to "" when none.
function(layer_of path out)
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${folder}/")
            set(${out} "${folder}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h"
    "${SOURCE_DIR}/src/*.cpp")
list(SORT files)
set(problems)
foreach(file IN LISTS files)
    layer_of("${file}" own)
    if(own STREQUAL "")
        complain("src/${file}: its folder is not in ORVANTA_LAYERS")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        if(included MATCHES "^\\.\\./|/\\.\\./")
            complain("src/${file}: includes \"${included}\" by a relative path, "
                "name it from src/")
            continue()
        endif()
        layer_of("${included}" target)
        if(target STREQUAL "")
            # Library and system headers, and generated files, name no folder of ours.
            string(REGEX REPLACE "/.*" "" first "${included}")
            if(included MATCHES "/" AND first IN_LIST first_components)
                complain("src/${file}: includes \"${included}\" from a folder that "
                    "is not in ORVANTA_LAYERS")
            endif()
            continue()
        endif()
        if(target STREQUAL own)
            continue()
        endif()
        if(${layer_${target}} GREATER ${layer_${own}})
            complain("src/${file}: includes \"${included}\", but ${target} comes "
                "after ${own}")
        elseif(${layer_${target}} EQUAL ${layer_${own}})
            complain("src/${file}: includes \"${included}\", but ${target} and "
                "${own} are siblings")
        endif()
    endforeach()
endforeach()

if(problems)
    foreach(problem IN LISTS problems)
        message(NOTICE "${problem}")
    endforeach()
    list(LENGTH problems count)
    message(FATAL_ERROR "${count} include(s) break the layer order")
endif()
list(LENGTH files count)
message(STATUS "Layer order holds for ${count} files under src/")
