#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace orvanta {

// Writes one indented JSON document straight into a byte array, for files too large to build
// as a QJsonDocument first. Members go out in the order they are written; objects passed as
// QJsonValue are written with their keys sorted. Every "/" inside text is written as "\/".
//
// A number that JSON cannot hold (infinite or NaN) fails the document: error() then names it.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out);

    void beginObject();
    void endObject();
    // The key of the next member of the open object.
    void key(QStringView name);
    void beginArray();
    void endArray();

    void string(QStringView text);
    void number(double value);
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();
    void value(const QJsonValue& value);
    // An array of texts.
    void strings(const QList<QString>& texts);

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    void beforeValue();
    void newLine();
    void close(char bracket);
    void text(QStringView value);

    QByteArray& m_out;
    // Per open container: whether anything was written into it yet.
    std::vector<bool> m_nonEmpty;
    bool m_afterKey = false;
    QString m_error;
};

} // namespace orvanta
