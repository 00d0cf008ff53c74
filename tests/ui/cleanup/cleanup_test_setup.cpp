#include "ui/kit/animations.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Every cleanup screen test runs without animations and with the application's look.
class CleanupEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CleanupEnvironment);

} // namespace
} // namespace orvanta
