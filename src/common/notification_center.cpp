/*
 * Creates the one center on first use and forwards each post as a signal.
 */
#include "common/notification_center.h"

namespace orvanta {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString& name, QObject* object)
{
    Q_EMIT posted(name, object);
}

} // namespace orvanta
