#include "support/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace orvanta::test {

namespace {
std::unique_ptr<QTemporaryDir> g_root;

void setPath(const char* name, const QString& path)
{
    QDir().mkpath(path);
    ::setenv(name, QFile::encodeName(path).constData(), 1);
}
} // namespace

void prepareTestEnvironment()
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvanta-test-XXXXXX");
    const QString root = g_root->path();
    setPath("HOME", root + "/home");
    setPath("XDG_DATA_HOME", root + "/data");
    setPath("XDG_CONFIG_HOME", root + "/config");
    setPath("XDG_CACHE_HOME", root + "/cache");
    setPath("XDG_RUNTIME_DIR", root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    setPath("ORVANTA_PHOTOS_LIBRARY", root + "/home/Pictures");
    setPath("ORVANTA_CONTACTS_DIR", root + "/contacts");
}

void cleanupTestEnvironment()
{
    g_root.reset();
}

} // namespace orvanta::test
