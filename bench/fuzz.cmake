# The fuzz programs, one per file bench/fuzz_<format>.cpp: built by the release preset for long
# runs (`make fuzz`: a million inputs each) and by the test build, where ctest runs each over a
# fixed number of inputs (a few seconds under the sanitizers; the same inputs on every machine)
# with a time limit as a backstop (Fuzz.<format>).
set(ORVANTA_FUZZ_INPUTS 2000 CACHE STRING "Inputs each fuzz program checks in the tests")
set(ORVANTA_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz program runs at most in the tests")
# One input is a hang past a second in the long runs; under the sanitizers, on a loaded machine,
# the tests allow more.
set(ORVANTA_FUZZ_HANG_MS 10000 CACHE STRING "Milliseconds one input may take in the tests")

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/fuzz_*.cpp)
set(fuzz_runs ${CMAKE_BINARY_DIR}/fuzz-runs)
file(MAKE_DIRECTORY ${fuzz_runs})
add_custom_target(fuzz_programs)
foreach(source IN LISTS fuzz_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    # The sanitizer defaults of the tests (leaks of libraries suppressed, aborting on a fault).
    target_link_libraries(${name} PRIVATE orvanta_test_fuzz orvanta_test_contacts
        orvanta_test_environment Qt6::Core)
    orvanta_precompile(${name} test gui)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(fuzz_programs ${name})
    if(ORVANTA_TESTS)
        string(REPLACE "fuzz_" "" format ${name})
        # A fixed seed: a failure seen once is seen again. The failing input lands in fuzz-runs/.
        add_test(NAME Fuzz.${format}
            COMMAND ${name} ${ORVANTA_FUZZ_INPUTS} 1 --seconds ${ORVANTA_FUZZ_SECONDS}
                --hang-ms ${ORVANTA_FUZZ_HANG_MS}
            WORKING_DIRECTORY ${fuzz_runs})
        set_tests_properties(Fuzz.${format} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
endforeach()
