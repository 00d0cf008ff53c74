#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace orvanta {

// One value of a property list: a boolean, an integer, a real, a string, bytes, a date, an array
// or a dictionary. Dictionaries keep their entries in insertion order; keys are unique when the
// value is built with insert().
class PropertyListValue {
public:
    enum class Type { boolean, integer, real, string, data, date, array, dictionary };
    using Array = std::vector<PropertyListValue>;
    using Dictionary = std::vector<std::pair<QString, PropertyListValue>>;

    PropertyListValue()
        : m_value(Dictionary{})
    {
    }
    explicit PropertyListValue(bool value)
        : m_value(value)
    {
    }
    explicit PropertyListValue(int value)
        : m_value(std::int64_t(value))
    {
    }
    explicit PropertyListValue(std::int64_t value)
        : m_value(value)
    {
    }
    explicit PropertyListValue(double value)
        : m_value(value)
    {
    }
    explicit PropertyListValue(QString value)
        : m_value(std::move(value))
    {
    }
    explicit PropertyListValue(const char* utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    explicit PropertyListValue(QByteArray value)
        : m_value(std::move(value))
    {
    }
    explicit PropertyListValue(QDateTime value)
        : m_value(std::move(value))
    {
    }
    explicit PropertyListValue(Array value)
        : m_value(std::move(value))
    {
    }
    explicit PropertyListValue(Dictionary value)
        : m_value(std::move(value))
    {
    }

    static PropertyListValue dictionary() { return PropertyListValue(Dictionary{}); }
    static PropertyListValue array() { return PropertyListValue(Array{}); }

    Type type() const { return static_cast<Type>(m_value.index()); }

    // Typed reads: nothing when the value has another type (no conversions between types).
    std::optional<bool> toBool() const;
    std::optional<std::int64_t> toInteger() const;
    std::optional<double> toReal() const;
    std::optional<QString> toString() const;
    std::optional<QByteArray> toData() const;
    std::optional<QDateTime> toDate() const;
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_value); }

    // Dictionary access: the value for `key`, or null when absent or when this is no dictionary.
    const PropertyListValue* find(QStringView key) const;
    // Sets `key` (replacing an earlier value of the same key). Ignored unless a dictionary.
    // This searches the entries; large dictionaries with known unique keys are better built
    // as a Dictionary directly.
    void insert(const QString& key, PropertyListValue value);
    // Appends to an array. Ignored unless an array.
    void append(PropertyListValue value);

    bool operator==(const PropertyListValue&) const = default;

private:
    // Order must follow Type.
    std::variant<bool, std::int64_t, double, QString, QByteArray, QDateTime, Array, Dictionary>
        m_value;
};

// Reads a property list in binary or XML form. Nothing when the bytes are not a well-formed
// property list or hold a kind of value this type cannot represent.
std::optional<PropertyListValue> readPropertyList(QByteArrayView bytes);

// Reads the binary form ("bplist00") in time and memory linear in its size. Only tree-shaped
// lists are read, as this program writes them: an object referenced twice, nesting beyond 256
// levels, more objects than bytes to hold them or a key with NUL gives nothing.
std::optional<PropertyListValue> readBinaryPropertyList(QByteArrayView bytes);

// Writes the binary form ("bplist00"). Nothing when a value cannot be written (a string with a
// NUL character, a date outside the 32-bit seconds the reader keeps, or a list above 3 GiB).
std::optional<QByteArray> writeBinaryPropertyList(const PropertyListValue& value);

// The XML form, for reading by people and for tests.
std::optional<QByteArray> writeXmlPropertyList(const PropertyListValue& value);

} // namespace orvanta
