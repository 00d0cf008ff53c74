/*
 * Digs the picture size and pixel shape out of an MPEG-4 elementary stream descriptor. The
 * descriptors are nested, so each body found becomes the input of the next search: stream (0x03),
 * decoder configuration (0x04), decoder-specific information (0x05). The innermost body is then
 * read bit by bit, where a field's position depends on the flags before it, so the reads must keep
 * their order. Every refusal comes back as an error text.
 */
#include "platform/bit_reader.h"
#include "platform/coded_picture.h"

#include <optional>
#include <utility>

namespace orvanta {

using Picture = std::expected<CodedPicture, QString>;

namespace {

// A descriptor of the MPEG-4 systems layer: a tag, a length of 7-bit groups, the body.
std::optional<std::pair<int, QByteArrayView>> descriptor(QByteArrayView& at)
{
    if (at.isEmpty())
        return std::nullopt;
    const int tag = uchar(at[0]);
    // Each length byte adds seven bits and its top bit announces another, four bytes at most: 0x81
    // 0x05 gives 1 << 7 | 5 = 133.
    qsizetype length = 0, i = 1;
    for (int n = 0; n < 4; ++n, ++i) {
        if (i >= at.size())
            return std::nullopt;
        length = length << 7 | (uchar(at[i]) & 0x7F);
        if (!(uchar(at[i]) & 0x80)) {
            ++i;
            break;
        }
    }
    // `at` moves past the descriptor only on success; a body longer than what is left leaves it
    // untouched.
    if (at.size() - i < length)
        return std::nullopt;
    const QByteArrayView body = at.sliced(i, length);
    at = at.sliced(i + length);
    return std::pair(tag, body);
}

constexpr int kMpeg4VisualObjectType = 0x20;

// The video object layer header of MPEG-4 part 2, up to its size.
Picture mpeg4ObjectLayer(QByteArrayView config)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i + 3 < config.size(); ++i)
        if (config[i] == 0 && config[i + 1] == 0 && config[i + 2] == 1 &&
            (uchar(config[i + 3]) & 0xF0) == 0x20) {
            start = i + 4;
            break;
        }
    if (start < 0)
        return std::unexpected(QStringLiteral("esds: no video object layer"));
    BitReader r(config.sliced(start));
    CodedPicture picture;
    r.skip(1 + 8);
    int version = 1;
    if (r.flag()) {
        version = int(r.bits(4));
        r.skip(3);
    }
    // The shapes of the part 2 pixel aspect index; the decoder takes them as they are.
    constexpr std::pair<int, int> kShapes[16] = {{0, 1},   {1, 1},   {12, 11},
                                                 {10, 11}, {16, 11}, {40, 33}};
    // Indices 6 to 14 have no entry and yield 0/0 from the zero-filled table; 15 means that the
    // two numbers follow in the stream.
    const std::uint32_t aspect = r.bits(4);
    if (aspect == 15) {
        picture.aspectNum = int(r.bits(8));
        picture.aspectDen = int(r.bits(8));
    } else {
        picture.aspectNum = kShapes[aspect].first;
        picture.aspectDen = kShapes[aspect].second;
    }
    if (r.flag()) {
        r.skip(3);
        if (r.flag())
            r.skip(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    const std::uint32_t shape = r.bits(2);
    if (shape == 3 && version != 1)
        r.skip(4);
    r.skip(1);
    const std::uint32_t resolution = r.bits(16);
    r.skip(1);
    if (resolution == 0)
        return std::unexpected(QStringLiteral("esds: no time resolution"));
    if (r.flag()) {
        // The field is as wide as values below `resolution` need, but at least one bit: 25 takes 5
        // bits, 30000 takes 15.
        int bits = 1;
        while ((std::uint32_t(1) << bits) < resolution)
            ++bits;
        r.skip(bits);
    }
    if (shape != 0)
        return std::unexpected(QStringLiteral("esds: a shape that is not a rectangle"));
    r.skip(1);
    picture.width = int(r.bits(13));
    r.skip(1);
    picture.height = int(r.bits(13));
    // Running out of bits is checked once here, before any size is handed out.
    if (r.failed() || picture.width == 0 || picture.height == 0)
        return std::unexpected(QStringLiteral("esds: cut short"));
    return picture;
}

} // namespace

Picture CodedPicture::fromMpeg4Descriptor(QByteArrayView esds)
{
    QByteArrayView at = esds;
    const auto stream = descriptor(at);
    if (!stream || stream->first != 0x03 || stream->second.size() < 3)
        return std::unexpected(QStringLiteral("esds: no stream descriptor"));
    QByteArrayView body = stream->second;
    const int flags = uchar(body[2]);
    qsizetype skip = 3;
    if (flags & 0x80)
        skip += 2;
    // A length byte and that many bytes: with only this flag set and a length of 5, `skip` becomes
    // 3 + 1 + 5 = 9. If the length byte itself is absent, counting 1 makes the size check below
    // fail.
    if (flags & 0x40)
        skip += body.size() > skip ? 1 + uchar(body[skip]) : 1;
    if (flags & 0x20)
        skip += 2;
    if (body.size() < skip)
        return std::unexpected(QStringLiteral("esds: cut short"));
    body = body.sliced(skip);
    const auto config = descriptor(body);
    if (!config || config->first != 0x04 || config->second.size() < 13)
        return std::unexpected(QStringLiteral("esds: no decoder configuration"));
    if (uchar(config->second[0]) != kMpeg4VisualObjectType)
        return std::unexpected(
            QStringLiteral("esds: object type %1").arg(uchar(config->second[0])));
    QByteArrayView inner = config->second.sliced(13);
    const auto specific = descriptor(inner);
    if (!specific || specific->first != 0x05)
        return std::unexpected(QStringLiteral("esds: no decoder-specific information"));
    return mpeg4ObjectLayer(specific->second);
}

} // namespace orvanta
