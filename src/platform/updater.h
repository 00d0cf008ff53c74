#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace orvanta {

class Updater;

// A newer version the feed announced.
struct UpdateItem {
    QString displayVersionString;
    QVersionNumber version;
    // Where the user can fetch it: an https: address, or empty. It is only ever opened in the
    // browser; nothing is downloaded or run by the application.
    QUrl infoURL;
};

// Told the outcome of every check, on the GUI thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual void didFindValidUpdate(Updater& updater, const UpdateItem& item) = 0;
    // No newer version, or the check failed (`error` says which).
    virtual void updaterDidNotFindUpdate(Updater& updater, const QString& error) = 0;
};

// Checks a small JSON feed, {"version": "1.2.0", "url": "https://…"}, named by the setting
// "updateFeedURL" (an https: or file: address), and compares its version with the running one.
// A check the user started ends in an alert of its outcome. Lives on the GUI thread.
class Updater : public QObject {
    Q_OBJECT

public:
    enum class Outcome { found, none, failed };

    static constexpr char feedURLKey[] = "updateFeedURL";
    static constexpr qint64 maximumFeedSize = 64 * 1024;
    static constexpr std::chrono::milliseconds timeout{15'000};

    // `current`: the running version (absent: the application's version). The delegate is not
    // owned and must outlive the updater.
    explicit Updater(UpdaterDelegate* delegate, std::optional<QVersionNumber> current = {},
                     QObject* parent = nullptr);
    ~Updater() override;

    // The check made at launch, silent, when a feed is set.
    void startUpdater();
    // A feed is set and no check is running.
    bool canCheckForUpdates() const;
    bool hasFeed() const;
    // The check the user asked for; ends in an alert. Without a feed the alert says why no
    // check can be made; while a check runs it does nothing.
    void checkForUpdates();
    void checkForUpdatesInBackground();
    bool isChecking() const { return m_checking; }

    const QVersionNumber& currentVersion() const { return m_current; }

    // Opens an address in the browser; replaceable for tests.
    std::function<bool(const QUrl&)> openURL;

    // Reads a feed's bytes: the newer version, or nothing when it is not newer than `current`.
    // Fails with the reason on anything but an object with a version text.
    static std::expected<std::optional<UpdateItem>, QString>
    parseFeed(const QByteArray& bytes, const QVersionNumber& current);

Q_SIGNALS:
    // After the delegate was told (tests wait for it).
    void checkFinished(orvanta::Updater::Outcome outcome);

private:
    void check(bool userStarted);
    void readReply();
    void finish(std::expected<std::optional<UpdateItem>, QString> result);
    void alertNoFeed();
    void alert(Outcome outcome, const std::optional<UpdateItem>& item, const QString& error);

    UpdaterDelegate* m_delegate;
    QVersionNumber m_current;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_deadline = nullptr;
    bool m_checking = false;
    bool m_userStarted = false;
    quint64 m_generation = 0;
};

} // namespace orvanta
