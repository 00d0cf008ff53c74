/*
 * Runs the tests under a QApplication, for code that needs widgets; the environment comes first
 * because QApplication reads the platform choice from it.
 */
#include "support/test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvanta::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvanta");
    ::testing::InitGoogleTest(&argc, argv);
    orvanta::test::installFreshFoldersPerTest();
    const int result = RUN_ALL_TESTS();
    orvanta::test::cleanupTestEnvironment();
    return result;
}
