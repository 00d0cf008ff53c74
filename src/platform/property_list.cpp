#include "platform/property_list.h"

#include "common/reference_date.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace orvanta {

std::optional<bool> PropertyListValue::toBool() const
{
    if (const auto* v = std::get_if<bool>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<std::int64_t> PropertyListValue::toInteger() const
{
    if (const auto* v = std::get_if<std::int64_t>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<double> PropertyListValue::toReal() const
{
    if (const auto* v = std::get_if<double>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QString> PropertyListValue::toString() const
{
    if (const auto* v = std::get_if<QString>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QByteArray> PropertyListValue::toData() const
{
    if (const auto* v = std::get_if<QByteArray>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QDateTime> PropertyListValue::toDate() const
{
    if (const auto* v = std::get_if<QDateTime>(&m_value))
        return *v;
    return std::nullopt;
}

const PropertyListValue* PropertyListValue::find(QStringView key) const
{
    const Dictionary* entries = asDictionary();
    if (!entries)
        return nullptr;
    for (const auto& [k, v] : *entries) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

void PropertyListValue::insert(const QString& key, PropertyListValue value)
{
    Dictionary* entries = asDictionary();
    if (!entries)
        return;
    for (auto& [k, v] : *entries) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    entries->emplace_back(key, std::move(value));
}

void PropertyListValue::append(PropertyListValue value)
{
    if (Array* items = asArray())
        items->push_back(std::move(value));
}

namespace {

struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Nesting deeper than this is not something the application writes; refusing it keeps a
// hostile file from exhausting the stack during conversion.
constexpr int kMaxDepth = 256;

// libplist counts sizes in 32 bits; stay well below that.
constexpr std::uint64_t kMaxPayload = std::uint64_t(3) << 30;

// Whether no element of a text list nests deeper than `limit`. libplist's text reader recurses
// once per nested element without a limit, so a few megabytes of nested arrays would overflow the
// stack. The count must never fall short of the reader's, so markup this scan does not follow
// the way an XML reader would (comments, data sections, a document type with declarations of its
// own, markup or an unpaired quote inside a tag) is refused; this program writes none of it.
bool xmlNestingWithin(QByteArrayView bytes, int limit)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    int depth = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!p)
            break;
        const char* const close =
            static_cast<const char*>(std::memchr(p + 1, '>', std::size_t(end - p - 1)));
        if (!close)
            break; // no tag ends after this, so none nests deeper
        const QByteArrayView tag(p + 1, close - p - 1);
        if (tag.isEmpty() || tag.contains('<') || tag.count('"') % 2 != 0 ||
            tag.count('\'') % 2 != 0)
            return false;
        if (tag.front() == '/') {
            depth = std::max(0, depth - 1);
        } else if (tag.front() == '?') {
            if (tag.size() < 2 || tag.back() != '?')
                return false;
        } else if (tag.front() == '!') {
            if (!tag.startsWith("!DOCTYPE") || tag.contains('['))
                return false;
        } else if (tag.back() != '/' && ++depth > limit) {
            return false;
        }
        p = close + 1;
    }
    return true;
}

// Fills `out` with the converted node; false when it cannot be represented. (An out
// parameter rather than an optional keeps GCC's uninitialised-variant false alarms away.)
bool fromNode(plist_t node, int depth, PropertyListValue& out)
{
    if (!node || depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = PropertyListValue(value != 0);
        return true;
    }
    case PLIST_UINT: {
        // Integers are kept as 64-bit two's complement, which is how negative values are stored.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        out = PropertyListValue(static_cast<std::int64_t>(value));
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out = PropertyListValue(value);
        return true;
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if ((!text && length > 0) || length > kMaxPayload)
            return false;
        // A text with NUL (raw in the XML) could never be written again.
        if (length > 0 && std::memchr(text, 0, size_t(length)))
            return false;
        out = PropertyListValue(QString::fromUtf8(text, qsizetype(length)));
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if ((!bytes && length > 0) || length > kMaxPayload)
            return false;
        out = PropertyListValue(QByteArray(bytes, qsizetype(length)));
        return true;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // libplist splits the stored time into its whole part (towards zero) and the magnitude
        // of the fraction, so before the reference date the fraction counts backwards. (Within
        // the one second before it the sign of the fraction is lost.)
        const double fraction = double(micros) / 1e6;
        QDateTime date =
            dateFromReferenceSeconds(seconds < 0 ? seconds - fraction : seconds + fraction);
        if (!date.isValid())
            return false;
        out = PropertyListValue(std::move(date));
        return true;
    }
    case PLIST_ARRAY: {
        PropertyListValue::Array items;
        const std::uint32_t count = plist_array_get_size(node);
        items.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!fromNode(plist_array_get_item(node, i), depth + 1, items[i]))
                return false;
        }
        out = PropertyListValue(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        PropertyListValue::Dictionary entries;
        entries.reserve(plist_dict_get_size(node));
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return false;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            if (!key) {
                ok = false;
                break;
            }
            auto& entry = entries.emplace_back(QString::fromUtf8(key), PropertyListValue());
            std::free(key);
            if (!fromNode(value, depth + 1, entry.second)) {
                ok = false;
                break;
            }
        }
        std::free(iter);
        if (!ok)
            return false;
        out = PropertyListValue(std::move(entries));
        return true;
    }
    case PLIST_KEY:
    case PLIST_UID:
    case PLIST_NONE:
        break;
    }
    return false;
}

// Text for libplist: UTF-8 ending in NUL, so a NUL inside the text cannot be written.
std::optional<QByteArray> cText(const QString& text, std::uint64_t& payload)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.contains('\0'))
        return std::nullopt;
    payload += std::uint64_t(utf8.size());
    return utf8;
}

Node toNode(const PropertyListValue& value, int depth, std::uint64_t& payload)
{
    if (depth > kMaxDepth || payload > kMaxPayload)
        return nullptr;
    switch (value.type()) {
    case PropertyListValue::Type::boolean:
        return Node(plist_new_bool(*value.toBool() ? 1 : 0));
    case PropertyListValue::Type::integer:
        return Node(plist_new_uint(static_cast<std::uint64_t>(*value.toInteger())));
    case PropertyListValue::Type::real:
        return Node(plist_new_real(*value.toReal()));
    case PropertyListValue::Type::string: {
        const auto text = cText(*value.toString(), payload);
        return text ? Node(plist_new_string(text->constData())) : nullptr;
    }
    case PropertyListValue::Type::data: {
        const QByteArray bytes = *value.toData();
        payload += std::uint64_t(bytes.size());
        return Node(plist_new_data(bytes.constData(), std::uint64_t(bytes.size())));
    }
    case PropertyListValue::Type::date: {
        const QDateTime date = *value.toDate();
        if (!date.isValid())
            return nullptr;
        const double seconds = secondsSinceReferenceDate(date);
        const double whole = std::floor(seconds);
        if (whole < double(std::numeric_limits<std::int32_t>::min()) ||
            whole > double(std::numeric_limits<std::int32_t>::max()))
            return nullptr;
        auto micros = std::int32_t(std::llround((seconds - whole) * 1e6));
        auto secs = std::int32_t(whole);
        if (micros >= 1'000'000) {
            if (secs == std::numeric_limits<std::int32_t>::max())
                return nullptr;
            ++secs;
            micros -= 1'000'000;
        }
        return Node(plist_new_date(secs, micros));
    }
    case PropertyListValue::Type::array: {
        Node array(plist_new_array());
        for (const PropertyListValue& item : *value.asArray()) {
            Node child = toNode(item, depth + 1, payload);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case PropertyListValue::Type::dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : *value.asDictionary()) {
            const auto keyText = cText(key, payload);
            if (!keyText)
                return nullptr;
            Node child = toNode(item, depth + 1, payload);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), keyText->constData(), child.release());
        }
        return dict;
    }
    }
    return nullptr;
}

} // namespace

std::optional<PropertyListValue> readPropertyList(QByteArrayView bytes)
{
    if (bytes.isEmpty() || std::uint64_t(bytes.size()) > kMaxPayload)
        return std::nullopt;
    // The binary form never reaches libplist, whose reader trusts its input (it asserts on a
    // key holding NUL, recurses without bound and expands shared objects once per reference).
    if (bytes.startsWith("bplist"))
        return readBinaryPropertyList(bytes);
    // The text form: the <plist> element holds the value.
    if (!xmlNestingWithin(bytes, kMaxDepth + 2))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
    Node owner(root);
    PropertyListValue value;
    if (!root || !fromNode(root, 0, value))
        return std::nullopt;
    return value;
}

std::optional<QByteArray> writeXmlPropertyList(const PropertyListValue& value)
{
    std::uint64_t payload = 0;
    Node root = toNode(value, 0, payload);
    if (!root)
        return std::nullopt;
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &buffer, &length);
    if (!buffer)
        return std::nullopt;
    QByteArray result(buffer, qsizetype(length));
    plist_to_xml_free(buffer);
    return result;
}

} // namespace orvanta
