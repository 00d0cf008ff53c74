#pragma once

#include <QObject>
#include <QString>

namespace orvanta {

// The application's one channel for named notifications between parts that do not know each
// other ("com.orvanta.checkForUpdate" from the update banner to the application). Lives on the
// GUI thread; post there.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static constexpr char checkForUpdate[] = "com.orvanta.checkForUpdate";

    static NotificationCenter& defaultCenter();
    // Every receiver of `posted` hears it at once, whatever the sender.
    void post(const QString& name, QObject* object = nullptr);

Q_SIGNALS:
    void posted(const QString& name, QObject* object);
};

} // namespace orvanta
