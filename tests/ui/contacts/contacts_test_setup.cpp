#include "ui/kit/animations.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Every view test runs without animations and with the application's look.
class ContactsViewEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ContactsViewEnvironment);

} // namespace
} // namespace orvanta
