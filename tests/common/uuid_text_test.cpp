/*
 * Checks that new identifiers are random UUIDs in upper case without braces, and that they differ
 * both within one thread and between threads.
 */
#include "common/uuid_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <thread>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

TEST(UuidText, IsUpperCaseStandardFormAndFresh)
{
    // The fixed 4 is the version digit of a random UUID; the 8, 9, A or B after the next hyphen
    // holds the variant bits.
    const QRegularExpression form(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = newUuidText();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        const QUuid parsed = QUuid::fromString(id);
        EXPECT_EQ(parsed.version(), QUuid::Random);
        EXPECT_EQ(parsed.variant(), QUuid::DCE);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100);

    // Each thread draws from a generator of its own, seeded apart.
    QStringList firstOfThreads;
    // Each thread is joined before the next one starts, so the shared list needs no lock.
    // Generators seeded alike would give the same first text, and the set below would shrink.
    for (int t = 0; t < 4; ++t)
        std::thread([&] { firstOfThreads.append(newUuidText()); }).join();
    EXPECT_EQ(QSet<QString>(firstOfThreads.begin(), firstOfThreads.end()).size(), 4);
}

} // namespace
} // namespace orvanta
