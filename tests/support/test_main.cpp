/*
 * Runs the tests under a QCoreApplication, preparing the environment before it exists and removing
 * the temporary folders after the last test.
 */
#include "support/test_environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    orvanta::test::prepareTestEnvironment();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Orvanta");
    ::testing::InitGoogleTest(&argc, argv);
    orvanta::test::installFreshFoldersPerTest();
    const int result = RUN_ALL_TESTS();
    orvanta::test::cleanupTestEnvironment();
    return result;
}
