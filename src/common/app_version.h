#pragma once

#include <QString>

namespace orvanta {

// The version of this build, from the project's version in the top CMakeLists.txt. Every
// place that shows or compares the running version reads it here.
QString appVersion();

} // namespace orvanta
