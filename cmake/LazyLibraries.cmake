# Native libraries loaded on the first call into them (src/platform/lazy/lazy_library.h).
#
# orvanta_lazy_group(<target> <name> DISPLAY <text> SYMBOLS <file>
#                    LIBRARIES <files>... | SONAMES <names>... [ON_LOAD <C function>])
# Adds to <target> an entry for each function named in <file> (one per line), which loads the
# LIBRARIES (full paths; each is opened by its soname, in the order given) or the SONAMES (names
# or paths; generator expressions allowed) at the first call; ON_LOAD runs once they are loaded.
# The target must not also link those libraries. A function the code calls but <file> lacks
# fails the link with an undefined reference: add it to <file>.
option(ORVANTA_LAZY_LIBRARIES "Load the image library, FFmpeg and netCDF on first use" ON)
set(ORVANTA_CAN_LOAD_LAZILY OFF)
if(ORVANTA_LAZY_LIBRARIES AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
        AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(ORVANTA_CAN_LOAD_LAZILY ON)
endif()

function(orvanta_lazy_group target name)
    cmake_parse_arguments(ARG "" "DISPLAY;SYMBOLS;ON_LOAD" "LIBRARIES;SONAMES" ${ARGN})
    file(STRINGS ${ARG_SYMBOLS} symbols REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_SYMBOLS})
    list(LENGTH symbols count)

    set(sonames "")
    foreach(soname IN LISTS ARG_SONAMES)
        string(APPEND sonames "\"${soname}\", ")
    endforeach()
    foreach(library IN LISTS ARG_LIBRARIES)
        execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump
            RESULT_VARIABLE failed)
        if(failed OR NOT dump MATCHES "SONAME +([^\n ]+)")
            message(FATAL_ERROR "No soname in ${library}")
        endif()
        string(APPEND sonames "\"${CMAKE_MATCH_1}\", ")
    endforeach()

    list(LENGTH ARG_SONAMES given)
    list(LENGTH ARG_LIBRARIES linked)
    math(EXPR libraries "${given} + ${linked}")
    if(libraries GREATER 8)
        message(FATAL_ERROR "A group loads at most 8 libraries (OrvantaLazyGroup::handles)")
    endif()

    set(prefix orvanta_lazy_${name})
    set(entries "")
    set(resolvers "")
    set(slots "")
    set(names "")
    set(index 0)
    foreach(symbol IN LISTS symbols)
        math(EXPR offset "${index} * 8")
        string(APPEND entries
            "        .globl  ${symbol}\n        .hidden ${symbol}\n"
            "        .type   ${symbol}, @function\n        .p2align 4\n"
            "${symbol}:\n        jmp     *${prefix}_slots+${offset}(%rip)\n"
            "        .size   ${symbol}, .-${symbol}\n")
        string(APPEND resolvers
            ".Lresolve_${index}:\n        movl    $${index}, %r10d\n        jmp     .Lenter\n")
        string(APPEND slots "        .quad   .Lresolve_${index}\n")
        string(APPEND names "    \"${symbol}\",\n")
        math(EXPR index "${index} + 1")
    endforeach()

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/lazy)
    file(GENERATE OUTPUT ${dir}/${name}.S CONTENT
"// Generated from ${ARG_SYMBOLS}: the entries of the ${ARG_DISPLAY} functions.
        .text
${entries}
${resolvers}.Lenter:
        leaq    ${prefix}_group(%rip), %r11
        jmp     orvanta_lazy_enter

        .data
        .p2align 3
        .globl  ${prefix}_slots
        .hidden ${prefix}_slots
${prefix}_slots:
${slots}
        .section .note.GNU-stack,\"\",@progbits
")
    if(ARG_ON_LOAD)
        set(on_load_declaration "__attribute__((visibility(\"hidden\"))) void ${ARG_ON_LOAD}();")
        set(on_load ${ARG_ON_LOAD})
    else()
        set(on_load_declaration "")
        set(on_load nullptr)
    endif()
    file(GENERATE OUTPUT ${dir}/${name}.cpp CONTENT
"// Generated from ${ARG_SYMBOLS}: the ${ARG_DISPLAY} functions' names and where they are.
#include \"platform/lazy/lazy_library.h\"

extern \"C\" {
__attribute__((visibility(\"hidden\"))) extern void* ${prefix}_slots[];
${on_load_declaration}
}

namespace {
constexpr const char* ${prefix}_sonames[] = {${sonames}nullptr};
constexpr const char* ${prefix}_symbols[] = {
${names}};
} // namespace

extern \"C\" {
__attribute__((visibility(\"hidden\"))) constinit OrvantaLazyGroup ${prefix}_group = {
    \"${ARG_DISPLAY}\", ${prefix}_sonames, ${prefix}_symbols, ${prefix}_slots, ${count}, ${on_load},
    PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, 0, 0, {}};
}
")
    target_sources(${target} PRIVATE ${dir}/${name}.S ${dir}/${name}.cpp)
endfunction()
