include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)

# orvanta_library(<target> <folder under src> [DEPS <targets or imported libs>...])
# One static library per folder; sources are picked up by glob so adding a file needs no edit here.
# A folder with no .cpp yet becomes an interface target so its dependants still configure.
function(orvanta_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp
        ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        if(folder MATCHES "^ui/")
            orvanta_precompile(${target} app widgets)
        elseif(folder STREQUAL "platform")
            # Its native libraries add macros of their own, which no other folder has.
            orvanta_precompile(${target} platform gui)
        elseif(folder STREQUAL "common" OR folder STREQUAL "model")
            orvanta_precompile(${target} app core)
        else()
            orvanta_precompile(${target} app gui)
        endif()
    else()
        add_library(${target} INTERFACE ${sources})
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# orvanta_test(<name> <folder under tests> DEPS ... [GUI] [SHARDS <n>] [QT_CORE_ONLY])
# One GoogleTest executable per test folder. CTest runs it as <n> shards (test_x.1 … test_x.n),
# each one process over its share of the tests: starting a sanitized Qt process costs more than
# most tests do, so a process per test would spend most of the run starting up. Shards that
# take longer are started first. Run one test with `tests/test_x --gtest_filter=Suite.Name`.
# QT_CORE_ONLY marks a program whose libraries use no Qt module but Qt Core.
function(orvanta_test name folder)
    cmake_parse_arguments(ARG "GUI;QT_CORE_ONLY" "SHARDS" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    add_executable(${name} ${sources})
    # Compiled eight files at a time: the test files of a folder share most of what they
    # instantiate, and one compile of eight costs about what two of them alone do.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Included into the batch's file, a test's fixture in an anonymous namespace would be taken
    # for one in a header.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE orvanta_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE orvanta_test_main)
    endif()
    # The environment objects are linked directly so that the sanitizer defaults they define
    # reach the program (from an archive nothing would pull them in).
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvanta_test_environment orvanta_test_support
        Qt6::Test GTest::gtest GTest::gmock)
    if(ARG_GUI)
        orvanta_precompile(${name} test widgets)
    elseif(ARG_QT_CORE_ONLY)
        orvanta_precompile(${name} test core)
    else()
        orvanta_precompile(${name} test gui)
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}.${number} COMMAND ${name} --gtest_brief=1
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}.${number} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
            COST ${ARG_SHARDS})
    endforeach()
endfunction()
