#pragma once

namespace orvanta::test {

// Fixes the time zone, locale and user folders (to a fresh temporary directory) so that
// tests never touch the real home directory and give the same results on every machine.
// Must run before the Qt application object is created.
void prepareTestEnvironment();

// Gives every test its own user folders (after InitGoogleTest).
void installFreshFoldersPerTest();

// Removes the temporary directory made by prepareTestEnvironment().
void cleanupTestEnvironment();

} // namespace orvanta::test
