/*
 * Runs one update check at a time: it takes the feed address from the settings, reads the feed
 * from a local file or over the network, compares the version in it with the running one and
 * reports the outcome. The public entry points differ in whether the user asked, which check()
 * records and finish() reads to decide on an alert. Network, file and address errors as well as
 * parsed results meet in finish(), which tells the delegate first, then the user, and emits the
 * signal last.
 */
#include "platform/updater.h"

#include "common/app_version.h"
#include "common/atomic_file.h"
#include "common/dialog_service.h"
#include "common/user_defaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace orvanta {

namespace {

// The feed address from the settings: an https: or file: URL, or the reason it is not one.
std::expected<QUrl, QString> feedAddress()
{
    const QString text = UserDefaults::stringValue(QString::fromLatin1(Updater::feedURLKey));
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty())
        return url;
    if (url.isValid() && url.isLocalFile() && url.host().isEmpty() &&
        url.toLocalFile().startsWith(u'/'))
        return url;
    return std::unexpected(
        QStringLiteral("The update feed address must begin with https: or file:."));
}

std::optional<QVersionNumber> strictVersion(const QString& text)
{
    // fromString() stops at the first character that is not part of a version and stores its
    // position in suffix. "1.2.0" ends at 5, its full length, and passes; "1.2b" ends at 3 of 4
    // and is refused rather than read as 1.2.
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    if (version.isNull() || suffix != text.size())
        return std::nullopt;
    return version;
}

} // namespace

Updater::Updater(UpdaterDelegate* delegate, std::optional<QVersionNumber> current, QObject* parent)
    : QObject(parent)
    , openURL([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_delegate(delegate)
    , m_current(current ? *current : QVersionNumber::fromString(appVersion()))
    , m_network(new QNetworkAccessManager(this))
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    m_deadline->setInterval(timeout);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // finishes the reply with OperationCanceledError
    });
}

Updater::~Updater()
{
    // A check still running ends unreported.
    if (m_reply) {
        // abort() emits finished at once, so the connections to this object go first; otherwise
        // finish() would call the delegate from inside the destructor. The reply itself is a child
        // of the network manager and goes with it.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void Updater::startUpdater()
{
    if (canCheckForUpdates())
        check(false);
}

bool Updater::canCheckForUpdates() const
{
    return !m_checking && hasFeed();
}

bool Updater::hasFeed() const
{
    // The text is not examined here: a setting that is no usable address still counts as a feed,
    // and the check then ends as failed with the reason from feedAddress().
    return !UserDefaults::stringValue(QString::fromLatin1(feedURLKey)).isEmpty();
}

void Updater::checkForUpdates()
{
    // Asked before the feed, so a second request during a running check raises no alert of its own
    // and leaves m_userStarted as the running check set it.
    if (m_checking)
        return;
    if (!hasFeed()) {
        alertNoFeed();
        return;
    }
    check(true);
}

// A menu item that is greyed out says nothing; the user who asks is told why nothing is asked.
void Updater::alertNoFeed()
{
    QuestionRequest request;
    request.title = QStringLiteral("Updates Cannot Be Checked");
    request.text = QStringLiteral("This copy of Orvanta has no update address, so it cannot look "
                                  "for a newer version. Updates come from where you installed "
                                  "Orvanta.");
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    DialogService::instance().ask(request, {});
}

void Updater::checkForUpdatesInBackground()
{
    if (canCheckForUpdates())
        check(false);
}

// The result has three states: an error for a malformed feed, an empty optional for a version that
// is not newer, and an item for a newer one. A bad "url" is no error; the item then just has an
// empty infoURL.
std::expected<std::optional<UpdateItem>, QString> Updater::parseFeed(const QByteArray& bytes,
                                                                     const QVersionNumber& current)
{
    const QString malformed = QStringLiteral("The update information is not in the expected form.");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(malformed);
    const QJsonObject feed = document.object();
    const QJsonValue versionValue = feed.value(QStringLiteral("version"));
    if (!versionValue.isString())
        return std::unexpected(malformed);
    const QString text = versionValue.toString();
    const auto version = strictVersion(text);
    if (!version)
        return std::unexpected(malformed);
    // Segments compare as numbers, not as text, so 1.10 is newer than 1.9. An equal version counts
    // as not newer.
    if (*version <= current)
        return std::optional<UpdateItem>();

    UpdateItem item{text, *version, {}};
    const QJsonValue urlValue = feed.value(QStringLiteral("url"));
    if (urlValue.isString()) {
        const QUrl url(urlValue.toString(), QUrl::StrictMode);
        // Only a web page is offered to the user; other schemes are ignored.
        if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty())
            item.infoURL = url;
    }
    return std::optional<UpdateItem>(item);
}

void Updater::check(bool userStarted)
{
    m_checking = true;
    m_userStarted = userStarted;
    const quint64 generation = ++m_generation;

    const auto address = feedAddress();
    if (!address) {
        // The failure is reported from the event loop, so the caller has returned before the
        // delegate hears of it, as with a network check. With this object as context, the timer's
        // call is dropped if the updater is destroyed first.
        QTimer::singleShot(0, this,
                           [this, error = address.error()] { finish(std::unexpected(error)); });
        return;
    }
    if (address->isLocalFile()) {
        // Read as a regular file of bounded size: a FIFO or a device never blocks the check.
        QTimer::singleShot(0, this, [this, path = address->toLocalFile()] {
            auto bytes = readRegularFile(path, maximumFeedSize);
            if (!bytes) {
                finish(std::unexpected(bytes.error().kind == FileReadError::Kind::tooLarge
                                           ? QStringLiteral("The update information is too large.")
                                           : bytes.error().message));
                return;
            }
            finish(parseFeed(*bytes, m_current));
        });
        return;
    }

    QNetworkRequest request(*address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The transfer timeout measures a stretch without any data and starts again as bytes arrive. A
    // server that trickles its answer would get past it, so m_deadline also limits the request as
    // a whole to the same 15 seconds.
    request.setTransferTimeout(int(timeout.count()));
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    auto tooLarge = [reply](qint64 size) {
        if (size > maximumFeedSize) {
            // The mark has to be set before abort(), which emits finished synchronously: that
            // handler reads the mark to tell an oversized feed from a timeout, since both end in
            // OperationCanceledError.
            reply->setProperty("orvantaTooLarge", true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::downloadProgress, this,
            [tooLarge](qint64 received, qint64 total) {
                tooLarge(received);
                // The announced total lets an oversized feed be dropped before its body has
                // arrived. An unknown total is reported as -1 and passes.
                tooLarge(total);
            });
    connect(reply, &QNetworkReply::readyRead, this,
            [reply, tooLarge] { tooLarge(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        // Deleted later rather than here, because this handler can run inside an abort() called on
        // the same reply, whose code still has to return.
        reply->deleteLater();
        m_deadline->stop();
        if (generation != m_generation)
            return;
        if (reply->property("orvantaTooLarge").toBool()) {
            finish(std::unexpected(QStringLiteral("The update information is too large.")));
            return;
        }
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            finish(std::unexpected(QStringLiteral("The update server did not answer in time.")));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish(std::unexpected(reply->errorString()));
            return;
        }
        // One byte more than the limit is asked for, so that a feed of exactly 65536 bytes passes
        // while a longer one shows itself by yielding 65537, instead of being cut off and parsed
        // as if complete.
        const QByteArray bytes = reply->read(maximumFeedSize + 1);
        if (bytes.size() > maximumFeedSize) {
            finish(std::unexpected(QStringLiteral("The update information is too large.")));
            return;
        }
        finish(parseFeed(bytes, m_current));
    });
    m_deadline->start();
}

void Updater::finish(std::expected<std::optional<UpdateItem>, QString> result)
{
    // The state is reset before anyone is told, so isChecking() already answers false when called
    // from the delegate.
    m_checking = false;
    m_reply = nullptr;
    Outcome outcome = Outcome::failed;
    // The first test asks whether the check succeeded, the second whether it found an item;
    // success without an item is Outcome::none.
    if (result && *result) {
        outcome = Outcome::found;
        if (m_delegate)
            m_delegate->didFindValidUpdate(*this, **result);
    } else {
        outcome = result ? Outcome::none : Outcome::failed;
        if (m_delegate)
            m_delegate->updaterDidNotFindUpdate(
                *this, result ? QStringLiteral("No update is available.") : result.error());
    }
    if (m_userStarted)
        alert(outcome, result ? *result : std::nullopt, result ? QString() : result.error());
    Q_EMIT checkFinished(outcome);
}

// Outcome::found requires an item, which is dereferenced without a test; finish() passes that
// outcome only together with one.
void Updater::alert(Outcome outcome, const std::optional<UpdateItem>& item, const QString& error)
{
    QuestionRequest request;
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    const QString running = m_current.toString();
    switch (outcome) {
    case Outcome::found:
        request.title = QStringLiteral("A New Version of Orvanta Is Available");
        request.text = QStringLiteral("Orvanta %1 is available. You have version %2.")
                           .arg(item->displayVersionString, running);
        if (!item->infoURL.isEmpty()) {
            request.text += QStringLiteral(" Open its download page in your browser?");
            // The position in this list is the number the answer carries: 0 opens the page, 1 is
            // Later and also the cancel button.
            request.buttons = {QStringLiteral("Open Download Page"), QStringLiteral("Later")};
            request.cancelButton = 1;
        }
        break;
    case Outcome::none:
        request.title = QStringLiteral("You’re Up to Date");
        request.text = QStringLiteral("Orvanta %1 is the newest version available.").arg(running);
        break;
    case Outcome::failed:
        request.title = QStringLiteral("Update Check Failed");
        request.text = QStringLiteral("Orvanta could not check for updates. ") + error;
        break;
    }
    const QUrl page = item ? item->infoURL : QUrl();
    // The answer may come after the updater is gone, hence the guarded pointer and a copy of the
    // page instead of a reference to the item. With a lone OK button the answer is 0 too, but the
    // page is empty then and nothing opens.
    QPointer<Updater> self(this);
    DialogService::instance().ask(request, [self, page](int chosen) {
        if (self && chosen == 0 && !page.isEmpty() && self->openURL)
            self->openURL(page);
    });
}

} // namespace orvanta
