// The binary property-list writer ("bplist00"). libplist's own writer slows down with the square
// of the object count (a fixed-size table for sharing equal objects), which made a full analysis
// cache take about a minute to save; this one is linear and writes each object once.
#include "platform/property_list.h"

#include "common/reference_date.h"

#include <bit>
#include <cstring>
#include <limits>

namespace orvanta {

namespace {

// The root is at depth 0, so a value inside 256 nested containers is still taken and one inside
// 257 is refused.
constexpr int kMaxDepth = 256;                               // as the reader allows
// The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
constexpr std::uint64_t kMaxOutput = std::uint64_t(3) << 30; // the reader's 32-bit sizes

// Works on one flat list: collect() numbers the tree and gathers the references, then write()
// emits the objects in list order, so an object's position in m_objects is its number in the file.
// The state is not reset, so a writer serves a single write() call. The list points into the
// caller's tree, which must stay unchanged until write() returns.
class BinaryWriter {
public:
    bool write(const PropertyListValue& root, QByteArray& out)
    {
        // First pass: number every object (a container before its children, keys before values)
        // and keep each container's child references.
        if (!collect(root, 0))
            return false;
        const std::uint64_t count = m_objects.size();
        // The largest reference is count - 1, and the root makes count at least 1. With 256
        // objects it is 255 and one byte is enough; 257 objects need two.
        m_refSize = bytesFor(count - 1);

        out.clear();
        // Only a reservation to avoid regrowing the buffer; the size limit is enforced on the real
        // size below.
        out.reserve(qsizetype(std::min<std::uint64_t>(m_estimate + 64 + count * 12, kMaxOutput)));
        out.append("bplist00", 8);
        std::vector<std::uint64_t> offsets;
        offsets.reserve(count);
        for (const Object& object : m_objects) {
            offsets.push_back(std::uint64_t(out.size()));
            writeObject(object, out);
            // Checked after each object, so an oversized list stops early instead of being built
            // to its end.
            if (std::uint64_t(out.size()) > kMaxOutput)
                return false;
        }

        const std::uint64_t tableOffset = std::uint64_t(out.size());
        // The table lies behind the last object, so a width that holds its own offset holds every
        // object's offset too.
        const int offsetSize = bytesFor(tableOffset);
        for (std::uint64_t offset : offsets)
            appendBigEndian(out, offset, offsetSize);

        // Trailer: 6 unused bytes, offset size, reference size, object count, top object,
        // offset of the offset table.
        out.append(6, '\0');
        out.append(char(offsetSize));
        out.append(char(m_refSize));
        appendBigEndian(out, count, 8);
        // The top object is number 0 because collect() pushes the root first.
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return std::uint64_t(out.size()) <= kMaxOutput;
    }

private:
    // One entry of the file's object table. Exactly one of `value` and `key` is set, and both are
    // borrowed from the tree being written.
    struct Object {
        const PropertyListValue* value = nullptr; // null for a dictionary key
        const QString* key = nullptr;
        std::size_t firstRef = 0; // containers: where their references start in m_refs
        std::size_t refCount = 0;
    };

    // Smallest of the widths 1, 2, 4 and 8 that holds `max`. Widths between them are skipped
    // because an integer marker can only state a power of two: 70000 takes 4 bytes, not 3.
    static int bytesFor(std::uint64_t max)
    {
        if (max <= 0xff)
            return 1;
        if (max <= 0xffff)
            return 2;
        if (max <= 0xffffffffu)
            return 4;
        return 8;
    }

    // Writes the low `bytes` bytes of `value`, highest first; `bytes` must not exceed 8, the size
    // of the buffer.
    static void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
    {
        char buffer[8];
        for (int i = 0; i < bytes; ++i)
            buffer[i] = char((value >> (8 * (bytes - 1 - i))) & 0xff);
        out.append(buffer, bytes);
    }

    static bool isAscii(const QString& text)
    {
        for (QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    }

    bool addText(const QString& text)
    {
        if (text.contains(QChar(0)))
            return false; // the reader hands keys over as C strings
        // Two bytes per UTF-16 unit is the larger of the two text forms, so ASCII text is
        // overestimated.
        m_estimate += std::uint64_t(text.size()) * 2 + 9;
        return m_estimate <= kMaxOutput;
    }

    // Appends `value` and everything below it to m_objects, depth first. False means the tree
    // cannot be written, and the half-filled lists are then useless.
    bool collect(const PropertyListValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        // Kept as an index, not a reference, because the recursive calls grow m_objects and may
        // move its elements.
        const std::size_t index = m_objects.size();
        m_objects.push_back({&value, nullptr, 0, 0});
        switch (value.type()) {
        case PropertyListValue::Type::boolean:
        case PropertyListValue::Type::integer:
        case PropertyListValue::Type::real:
            m_estimate += 9;
            return true;
        case PropertyListValue::Type::string:
            return addText(*value.toString());
        case PropertyListValue::Type::data:
            m_estimate += std::uint64_t(value.toData()->size()) + 9;
            return m_estimate <= kMaxOutput;
        case PropertyListValue::Type::date: {
            const QDateTime date = *value.toDate();
            if (!date.isValid())
                return false;
            // The reader keeps whole seconds in 32 bits.
            const double seconds = secondsSinceReferenceDate(date);
            // The upper bound is exclusive, the same range the reader accepts, so a date written
            // here can be read back.
            if (seconds < double(std::numeric_limits<std::int32_t>::min()) ||
                seconds >= double(std::numeric_limits<std::int32_t>::max()))
                return false;
            m_estimate += 9;
            return true;
        }
        case PropertyListValue::Type::array: {
            const auto& items = *value.asArray();
            std::vector<std::uint64_t> refs;
            refs.reserve(items.size());
            for (const PropertyListValue& item : items) {
                // The item's number is taken before collect() pushes it, so it is the current size
                // of the list.
                refs.push_back(m_objects.size());
                if (!collect(item, depth + 1))
                    return false;
            }
            storeRefs(index, refs);
            return true;
        }
        case PropertyListValue::Type::dictionary: {
            const auto& entries = *value.asDictionary();
            // Keys fill the first half and values the second. For a root dictionary with two
            // scalar values the keys become objects 1 and 2, the values 3 and 4, and the
            // references are 1, 2, 3, 4.
            std::vector<std::uint64_t> refs(entries.size() * 2);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                refs[i] = m_objects.size();
                m_objects.push_back({nullptr, &entries[i].first, 0, 0});
                if (!addText(entries[i].first))
                    return false;
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                refs[entries.size() + i] = m_objects.size();
                if (!collect(entries[i].second, depth + 1))
                    return false;
            }
            storeRefs(index, refs);
            return true;
        }
        }
        return false;
    }

    // Called only after all children are collected: nested containers have then stored their own
    // references, so this container's stay in one unbroken run of m_refs.
    void storeRefs(std::size_t index, const std::vector<std::uint64_t>& refs)
    {
        m_objects[index].firstRef = m_refs.size();
        m_objects[index].refCount = refs.size();
        m_refs.insert(m_refs.end(), refs.begin(), refs.end());
        m_estimate += refs.size() * 4 + 9;
    }

    // A marker with a count: the count in the low nibble, or 0xF and an integer object after it.
    static void appendMarker(QByteArray& out, std::uint8_t kind, std::uint64_t count)
    {
        // A nibble of 15 is the escape, so 14 is the largest count held inline. A text of 20 ASCII
        // characters starts 5F 10 14.
        if (count < 15) {
            out.append(char(kind | count));
            return;
        }
        out.append(char(kind | 0x0f));
        appendInteger(out, count);
    }

    static void appendInteger(QByteArray& out, std::uint64_t value)
    {
        // Values that need all 64 bits (negative ones included) are stored as 8 signed bytes.
        const int bytes = bytesFor(value);
        // The low nibble is the base-2 logarithm of the width: 300 needs two bytes and becomes 11
        // 01 2C, while -1 arrives as all ones and takes marker 13 with eight bytes.
        out.append(char(0x10 | std::countr_zero(unsigned(bytes))));
        appendBigEndian(out, value, bytes);
    }

    // Text goes out as one byte per character when it is all ASCII, else as big-endian UTF-16. The
    // count is in UTF-16 units, not bytes, so "é" becomes 61 00 E9.
    static void appendText(QByteArray& out, const QString& text)
    {
        if (isAscii(text)) {
            appendMarker(out, 0x50, std::uint64_t(text.size()));
            const QByteArray latin = text.toLatin1();
            out.append(latin);
            return;
        }
        appendMarker(out, 0x60, std::uint64_t(text.size()));
        for (QChar c : text) {
            const char16_t u = c.unicode();
            out.append(char(u >> 8));
            out.append(char(u & 0xff));
        }
    }

    // Emits one object. Scalars return from their case; containers only write their marker there
    // and leave the switch for the shared reference loop at the end.
    void writeObject(const Object& object, QByteArray& out) const
    {
        if (object.key) {
            appendText(out, *object.key);
            return;
        }
        const PropertyListValue& value = *object.value;
        switch (value.type()) {
        case PropertyListValue::Type::boolean:
            out.append(char(*value.toBool() ? 0x09 : 0x08));
            return;
        case PropertyListValue::Type::integer:
            appendInteger(out, std::uint64_t(*value.toInteger()));
            return;
        case PropertyListValue::Type::real:
            out.append(char(0x23));
            appendBigEndian(out, std::bit_cast<std::uint64_t>(*value.toReal()), 8);
            return;
        case PropertyListValue::Type::date:
            out.append(char(0x33));
            appendBigEndian(
                out, std::bit_cast<std::uint64_t>(secondsSinceReferenceDate(*value.toDate())), 8);
            return;
        case PropertyListValue::Type::string:
            appendText(out, *value.toString());
            return;
        case PropertyListValue::Type::data: {
            const QByteArray bytes = *value.toData();
            appendMarker(out, 0x40, std::uint64_t(bytes.size()));
            out.append(bytes);
            return;
        }
        case PropertyListValue::Type::array:
            appendMarker(out, 0xa0, object.refCount);
            break;
        case PropertyListValue::Type::dictionary:
            // refCount covers keys and values, while the marker counts pairs.
            appendMarker(out, 0xd0, object.refCount / 2);
            break;
        }
        // The width must be the one stated in the trailer, so m_refSize has to be final before the
        // first object is written.
        for (std::size_t i = 0; i < object.refCount; ++i)
            appendBigEndian(out, m_refs[object.firstRef + i], m_refSize);
    }

    std::vector<Object> m_objects;
    // The references of all containers, one run after another; Object::firstRef and refCount
    // select a run.
    std::vector<std::uint64_t> m_refs;
    // Rough output size, summed during collect() to refuse huge trees before any output is built.
    std::uint64_t m_estimate = 0;
    int m_refSize = 1;
};

} // namespace

// Gives nothing when the tree is nested too deep, holds a text or key with NUL, holds an invalid
// or out-of-range date, or would exceed the size limit; partial output is dropped.
std::optional<QByteArray> writeBinaryPropertyList(const PropertyListValue& value)
{
    QByteArray out;
    BinaryWriter writer;
    if (!writer.write(value, out))
        return std::nullopt;
    return out;
}

} // namespace orvanta
