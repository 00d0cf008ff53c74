# cmake -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake
#
# Runs cmake/check_layers.cmake on small trees that carry the project's own CMakeLists.txt (so
# its real layer list) and a few sources: a clean tree passes, and each planted include that
# breaks the order fails with a line naming it.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT WORK_DIR)
    message(FATAL_ERROR "pass -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder>")
endif()

# Files every tree starts with: includes that are all allowed.
set(base_files
    "common/text.h|#include <QString>"
    "model/photo.h|#include \"common/text.h\""
    "state/app.h|#include \"model/photo.h\"\n#include \"state/marks.h\""
    "state/marks.h|#pragma once"
    "cleanup/analysis.h|#include \"state/app.h\""
    "ui/kit/theme.h|#include \"state/app.h\""
    "ui/browse/grid.h|#include \"ui/kit/theme.h\""
    "ui/review/swipe.cpp|#include \"ui/browse/grid.h\"\n#include \"cleanup/analysis.h\""
    "ui/shell/window.cpp|#include \"ui/review/swipe.h\"\n#include \"ui/browse/grid.h\""
    "app/main.cpp|#include \"ui/shell/window.h\"\n#include <QApplication>")

# name | planted file | its text | expected: "pass" or a piece of the failure text
set(cases
    "clean tree|||pass"
    "upward include in a source|model/photo.cpp|#include \"state/app.h\"|state comes after model"
    "upward include in a header|common/paths.h|  #  include \"platform/io.h\"|platform comes after common"
    "screen includes a sibling screen|ui/cleanup/view.cpp|#include \"ui/review/swipe.h\"|ui/review and ui/cleanup are siblings"
    "screen includes the shell|ui/settings/tab.h|#include \"ui/shell/window.h\"|ui/shell comes after ui/settings"
    "logic includes a sibling|places/clusters.cpp|#include \"organizer/plan.h\"|organizer and places are siblings"
    "kit includes a screen|ui/kit/card.h|#include <ui/review/swipe.h>|ui/review comes after ui/kit"
    "layer includes the application|state/boot.cpp|#include \"app/options.h\"|app comes after state"
    "folder missing from the list|ui/gallery/page.cpp|#include \"ui/kit/theme.h\"|ui/gallery/page.cpp: its folder is not in ORVANTA_LAYERS"
    "include from an unlisted folder|ui/review/x.cpp|#include \"ui/gallery/page.h\"|from a folder that is not in ORVANTA_LAYERS"
    "relative include|model/group.cpp|#include \"../state/app.h\"|by a relative path"
    "shell includes a screen|ui/shell/menu.cpp|#include \"ui/places/map.h\"|pass")

set(failures)
set(number 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 planted)
    list(GET fields 2 text)
    list(GET fields 3 expected)
    math(EXPR number "${number} + 1")
    set(root "${WORK_DIR}/tree-${number}")
    file(REMOVE_RECURSE "${root}")
    file(COPY "${SOURCE_DIR}/CMakeLists.txt" DESTINATION "${root}")
    foreach(entry IN LISTS base_files)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} path)
        math(EXPR bar "${bar} + 1")
        string(SUBSTRING "${entry}" ${bar} -1 content)
        file(WRITE "${root}/src/${path}" "${content}\n")
    endforeach()
    if(planted)
        file(WRITE "${root}/src/${planted}" "${text}\n")
    endif()

    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} -P "${SOURCE_DIR}/cmake/check_layers.cmake"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "pass")
        if(NOT result EQUAL 0)
            list(APPEND failures "${name}: expected to pass, failed with\n${output}")
        endif()
    elseif(result EQUAL 0)
        list(APPEND failures "${name}: expected to fail, passed")
    else()
        string(FIND "${output}" "${expected}" at)
        if(at EQUAL -1)
            list(APPEND failures "${name}: expected \"${expected}\" in\n${output}")
        endif()
        # Only the planted file is named: the base tree holds.
        string(REGEX MATCHALL "src/[^:\n]+:" named "${output}")
        list(REMOVE_DUPLICATES named)
        if(NOT named STREQUAL "src/${planted}:")
            list(APPEND failures "${name}: expected only src/${planted} named, got ${named}")
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "The layer check judged all ${count} trees as expected")
