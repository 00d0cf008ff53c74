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
endfunction()
