# cmake -DSOURCE_DIR=<project root> -P check_format.cmake
#
# Fails when clang-format (with the project's .clang-format) would change any C++ file under
# src/, tests/ or bench/, naming each difference.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_format: pass -DSOURCE_DIR=<project root>")
endif()
find_program(CLANG_FORMAT NAMES clang-format)
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format is not installed (scripts/install-deps.sh installs it)")
endif()

set(files)
foreach(folder src tests bench)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND files ${found})
endforeach()
list(SORT files)

execute_process(
    COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${files}
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
list(LENGTH files count)
if(NOT result EQUAL 0)
    message(NOTICE "${output}")
    message(FATAL_ERROR "clang-format would change the files above; run clang-format -i on them")
endif()
message(STATUS "${count} files are formatted")
