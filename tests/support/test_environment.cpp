#include "support/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace orvanta::test {

namespace {
std::unique_ptr<QTemporaryDir> g_root;

int g_testNumber = 0;

void setPath(const char* name, const QString& path)
{
    QDir().mkpath(path);
    ::setenv(name, QFile::encodeName(path).constData(), 1);
}

// Points the user folders at `root`, so that what one test writes (settings, caches, the
// photo library) is never seen by another, whether tests run one per process or all in one.
void useUserFolders(const QString& root)
{
    setPath("HOME", root + "/home");
    setPath("XDG_DATA_HOME", root + "/data");
    setPath("XDG_CONFIG_HOME", root + "/config");
    setPath("XDG_CACHE_HOME", root + "/cache");
    setPath("ORVANTA_PHOTOS_LIBRARY", root + "/home/Pictures");
    setPath("ORVANTA_CONTACTS_DIR", root + "/contacts");
    // QSettings keeps the folder it found first; tell it the new one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
}

QtMessageHandler g_previousHandler = nullptr;

// A native library's critical (a GObject reference-count or type assertion) is a fault: the
// test it happens in fails, wherever the message came from.
void failOnLibraryCriticals(QtMsgType type, const QMessageLogContext& context,
                            const QString& message)
{
    if (type == QtCriticalMsg && context.category &&
        std::string_view(context.category) == "orvanta.libraries")
        ADD_FAILURE() << "A native library reported a critical: " << message.toStdString();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class FreshFoldersPerTest final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (g_root)
            useUserFolders(g_root->path() + QStringLiteral("/test-%1").arg(++g_testNumber));
    }
};
} // namespace

void prepareTestEnvironment()
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvanta-test-XXXXXX");
    const QString root = g_root->path();
    // The offscreen platform's own screen is 800 × 600, smaller than any desktop the windows
    // open on; a desktop-sized one instead, so that a window opens as it does for a user.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string_view(platform) == "offscreen") {
        QFile config(root + "/offscreen-screens.json");
        if (config.open(QIODevice::WriteOnly) &&
            config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, )"
                         R"("height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") >
                0 &&
            config.flush()) {
            config.close();
            const QByteArray option =
                "offscreen:configfile=" + QFile::encodeName(config.fileName());
            ::setenv("QT_QPA_PLATFORM", option.constData(), 1);
        } else {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
    }
    useUserFolders(root);
    setPath("XDG_RUNTIME_DIR", root + "/runtime");
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void installFreshFoldersPerTest()
{
    g_previousHandler = qInstallMessageHandler(&failOnLibraryCriticals);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest);
}

void cleanupTestEnvironment()
{
    g_root.reset();
}

} // namespace orvanta::test
