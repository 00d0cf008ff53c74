#pragma once

#include "common/json_codec.h"

#include <QJsonValue>
#include <QUuid>

namespace orvanta::json {

// A UUID as the app writes identifiers: 36 characters, upper-case, without braces. Reading
// accepts either case but nothing that is not a UUID.
QJsonValue uuidValue(const QUuid& id);
Decoded<QUuid> readUuid(const QJsonValue& value, const QString& path);

} // namespace orvanta::json
