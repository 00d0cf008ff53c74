#include "ui/kit/animations.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Every review test runs without animations and with the application's look.
class ReviewEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ReviewEnvironment);

} // namespace
} // namespace orvanta
