#pragma once

#include "common/json_codec.h"
#include "state/session_data.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>

namespace orvanta {

// The file's bytes: indented UTF-8 JSON with sorted keys, every key written, "/" escaped.
// Written straight into the bytes rather than through QJsonDocument, which takes seconds for a
// session of 100,000 photos. Fails only on a number JSON cannot hold.
std::expected<QByteArray, QString> encodeSession(const SessionData& data);
// Reads the file's bytes strictly: the required keys and every key of the nested records must be
// there with the right kinds and known values; anything else fails the whole file.
Decoded<SessionData> decodeSession(QByteArrayView bytes);

} // namespace orvanta
