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
    else()
        add_library(${target} INTERFACE ${sources})
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# orvanta_test(<name> <folder under tests> DEPS ... [GUI])
# One GoogleTest executable per test folder, discovered into CTest.
function(orvanta_test name folder)
    cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE orvanta_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE orvanta_test_main)
    endif()
    # The environment objects are linked directly so that the sanitizer defaults they define
    # reach the program (from an archive nothing would pull them in).
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvanta_test_environment orvanta_test_support
        Qt6::Test GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
