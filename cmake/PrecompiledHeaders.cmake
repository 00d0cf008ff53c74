# Headers almost every file includes (the standard library and Qt), parsed once per group of
# targets instead of once per file: parsing them is about half of what compiling a file costs.
#
# orvanta_precompile(<target> <flavour> <level>)
#   flavour  app (the application's code), test (tests, their support and the fuzz programs) or
#            bench (the benchmarks): each is compiled with its own options, and a precompiled
#            header serves only files compiled with the options it was made with.
#   level    core, gui or widgets: the Qt modules the target's headers may come from.
# The first target of a flavour and level makes the header; later ones reuse it. GCC also
# requires every macro the header was made with to be defined in the file that uses it, so the
# first target of a level must link no Qt module its later ones lack (they lie above it).
option(ORVANTA_PRECOMPILE "Precompile the common standard and Qt headers" ON)

set(ORVANTA_PCH_core
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <expected> <functional>
    <limits> <memory> <mutex> <optional> <span> <stop_token> <utility> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>)
set(ORVANTA_PCH_gui <QColor> <QImage> <QPainter> <QPainterPath>)
set(ORVANTA_PCH_widgets
    <QAbstractButton> <QApplication> <QHBoxLayout> <QMouseEvent> <QStackedWidget>
    <QVBoxLayout> <QWidget>)
set(ORVANTA_PCH_test <gtest/gtest.h> <QTemporaryDir>)
set(ORVANTA_PCH_bench <benchmark/benchmark.h>)

function(orvanta_precompile target flavour level)
    if(NOT ORVANTA_PRECOMPILE)
        return()
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    set(key ORVANTA_PCH_MADE_BY_${flavour}_${level})
    get_property(maker GLOBAL PROPERTY ${key})
    if(maker)
        target_precompile_headers(${target} REUSE_FROM ${maker})
        return()
    endif()
    set(headers ${ORVANTA_PCH_core})
    if(level STREQUAL "gui" OR level STREQUAL "widgets")
        list(APPEND headers ${ORVANTA_PCH_gui})
    endif()
    if(level STREQUAL "widgets")
        list(APPEND headers ${ORVANTA_PCH_widgets})
    endif()
    if(DEFINED ORVANTA_PCH_${flavour})
        list(APPEND headers ${ORVANTA_PCH_${flavour}})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ${key} ${target})
    orvanta_pch_checksum(${target} "${flavour} ${level} ${headers}")
endfunction()

# GCC writes a different precompiled header each time it makes one, and ccache hashes that file
# into the key of every file compiled with it: a second clone (CI's) then misses every entry the
# first made. Told to (CCACHE_PCH_EXTSUM), ccache hashes the checksum file beside the header
# instead, so it names what the header is made of: its header list, the compiler, Qt and the
# options and definitions it is compiled with, without the folder the tree lies in.
function(orvanta_pch_checksum target what)
    if(NOT CCACHE_PROGRAM)
        return()
    endif()
    get_directory_property(options COMPILE_OPTIONS)
    string(REPLACE "${CMAKE_SOURCE_DIR}" "" options "${options}")
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(SHA256 inputs "${what} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} \
Qt ${Qt6_VERSION} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${options}")
    get_target_property(binary ${target} BINARY_DIR)
    file(GENERATE OUTPUT "${binary}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum"
         CONTENT "${inputs} $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>\n")
endfunction()
