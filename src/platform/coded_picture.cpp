/*
 * Finds the picture size and pixel shape of H.264 and HEVC video from the configuration records of
 * its container, without decoding. Each entry point walks the record's NAL units, requires exactly
 * one sequence parameter set, and hands it to the parser of its codec. The parsers read the set
 * bit by bit up to the aspect ratio; fields of no interest must still be consumed exactly, since
 * one wrong width shifts everything after it. A set that ends early is mostly noticed by one
 * failed() test near the end, so counts that drive loops are bounded on the way.
 */
#include "platform/coded_picture.h"

#include "platform/bit_reader.h"
#include "platform/iso_boxes.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

namespace orvanta {

namespace {

using Picture = std::expected<CodedPicture, QString>;

// A NAL unit's payload without the bytes that keep start codes out of it (00 00 03).
QByteArray withoutEmulationPrevention(QByteArrayView nal)
{
    QByteArray out;
    out.reserve(nal.size());
    int zeros = 0;
    for (const char c : nal) {
        // 00 00 03 01 becomes 00 00 01. The zero count restarts after a dropped byte, so 00 00 03
        // 00 00 03 loses both threes.
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out.append(c);
    }
    return out;
}

// The pixel shapes of the aspect-ratio index of H.264 and HEVC.
constexpr std::array<std::pair<int, int>, 17> kAspects{{{0, 1},
                                                        {1, 1},
                                                        {12, 11},
                                                        {10, 11},
                                                        {16, 11},
                                                        {40, 33},
                                                        {24, 11},
                                                        {20, 11},
                                                        {32, 11},
                                                        {80, 33},
                                                        {18, 11},
                                                        {15, 11},
                                                        {64, 33},
                                                        {160, 99},
                                                        {4, 3},
                                                        {3, 2},
                                                        {2, 1}}};
// This index means that the shape follows as two explicit 16-bit numbers.
constexpr std::uint32_t kExtendedAspect = 255;

// The pixel shape of the video usability information, as the decoders take it: an unknown
// index is an error for H.264 and ignored by HEVC.
bool readAspect(BitReader& r, CodedPicture& picture, bool unknownIsError)
{
    // The aspect ratio comes first in the usability information, so nothing needs skipping before
    // it, and the rest is left unread.
    if (!r.flag())
        return true;
    const std::uint32_t index = r.bits(8);
    if (index == kExtendedAspect) {
        picture.aspectNum = int(r.bits(16));
        picture.aspectDen = int(r.bits(16));
    } else if (index < kAspects.size()) {
        picture.aspectNum = kAspects[index].first;
        picture.aspectDen = kAspects[index].second;
    } else if (unknownIsError) {
        return false;
    }
    return !r.failed();
}

// A shape the decoders refuse (a zero denominator, or one that would shrink a side to
// nothing) is dropped, as they drop it.
void dropUnusableAspect(CodedPicture& picture)
{
    const std::int64_t num = picture.aspectNum, den = picture.aspectDen;
    if (den <= 0 || num < 0) {
        picture.aspectNum = picture.aspectDen = 0;
        return;
    }
    // A zero numerator means that no shape was given, and equal numbers mean square pixels;
    // neither scales anything.
    if (num == 0 || num == den)
        return;
    // The longer direction is kept and the other side shrinks: with width 100 and shape 1:200 the
    // width becomes 100 * 1 / 200 = 0, so the shape is dropped.
    const std::int64_t scaled = num < den ? picture.width * num / den : picture.height * den / num;
    if (scaled <= 0)
        picture.aspectNum = picture.aspectDen = 0;
}

void skipScalingList(BitReader& r, int size)
{
    // The entries are thrown away, but they must be computed: once `next` becomes 0 the list
    // carries no more numbers, so the values decide how many bits are read.
    int last = 8, next = 8;
    for (int j = 0; j < size && !r.failed(); ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// The cropping window both parameter sets may carry (a flag, then four numbers in units of
// `unitX` and `unitY` pixels), applied to a picture of `width` by `height`. The decoders' own
// encoders crop only at the right and bottom; a window elsewhere is left to them.
std::optional<QString> cropInto(BitReader& r, CodedPicture& picture, std::int64_t width,
                                std::int64_t height, std::int64_t unitX, std::int64_t unitY)
{
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (r.flag()) {
        left = r.ue();
        right = r.ue();
        top = r.ue();
        bottom = r.ue();
    }
    // Nothing returned means success and that the size is set; a text is the reason for refusing
    // the set.
    if (left || top)
        return QStringLiteral("SPS: cropped from the top or left");
    // The window must leave at least one pixel each way. A coded height of 1088 with bottom 4 in
    // units of 2 gives 1088 - 8 = 1080.
    if (right * unitX >= width || bottom * unitY >= height)
        return QStringLiteral("SPS: cropping");
    picture.width = int(width - right * unitX);
    picture.height = int(height - bottom * unitY);
    return std::nullopt;
}

// Parses an H.264 sequence parameter set. `stored` is the size the container states, which may
// replace the computed one when both need the same number of macroblocks.
Picture avcSequenceParameters(QByteArrayView nal, QSize stored)
{
    // The first byte is the NAL header. The payload needs a name of its own because the reader
    // only borrows it.
    const QByteArray payload = withoutEmulationPrevention(nal.sliced(1));
    BitReader r(payload);
    CodedPicture picture;
    const std::uint32_t profile = r.bits(8);
    r.skip(16); // constraints, level
    r.ue();     // parameter set id
    // Profiles outside the list below do not carry the chroma format; it is then 1, which is
    // 4:2:0.
    std::uint32_t chroma = 1;
    constexpr std::uint32_t kHighProfiles[] = {100, 110, 122, 244, 44,  83, 86,
                                               118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(kHighProfiles), std::end(kHighProfiles), profile) !=
        std::end(kHighProfiles)) {
        chroma = r.ue();
        if (chroma > 3)
            return std::unexpected(QStringLiteral("SPS: chroma format"));
        // Only 4:4:4 has the extra bit about separately coded colour planes.
        if (chroma == 3)
            r.skip(1);
        r.ue();
        r.ue();
        r.skip(1);
        // Six lists of 16 entries come first, then lists of 64: two of them, or six for 4:4:4.
        // Each has its own presence flag.
        if (r.flag())
            for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i)
                if (r.flag())
                    skipScalingList(r, i < 6 ? 16 : 64);
    }
    r.ue(); // frame number bits
    // The picture order type decides which fields follow, so an unknown type cannot be skipped and
    // ends the parse.
    const std::uint32_t orderType = r.ue();
    if (orderType == 0) {
        r.ue();
    } else if (orderType == 1) {
        r.skip(1);
        r.se();
        r.se();
        const std::uint32_t cycle = r.ue();
        // Bounds the loop below, whose count comes straight from the data.
        if (cycle > 255)
            return std::unexpected(QStringLiteral("SPS: order cycle"));
        for (std::uint32_t i = 0; i < cycle; ++i)
            r.se();
    } else if (orderType != 2) {
        return std::unexpected(QStringLiteral("SPS: order type"));
    }
    r.ue();
    r.skip(1);
    // Sizes are stored less one and in 16-pixel macroblocks: a stored 119 means 120 blocks, or
    // 1920 pixels.
    const std::uint32_t widthInBlocks = r.ue() + 1;
    const std::uint32_t heightInUnits = r.ue() + 1;
    const bool framesOnly = r.flag();
    if (!framesOnly)
        r.skip(1);
    r.skip(1);
    // Must come before the multiplications by 16 further down, which are done in 32 bits and could
    // otherwise wrap.
    if (widthInBlocks > 4096 || heightInUnits > 4096)
        return std::unexpected(QStringLiteral("SPS: size"));
    const std::int64_t stepX = chroma == 1 || chroma == 2 ? 2 : 1;
    // Cropping counts in chroma samples, and in field lines when the stream may hold fields.
    // Interlaced 4:2:0 therefore crops in steps of 2 * 2 = 4 lines.
    const std::int64_t stepY = (framesOnly ? 1 : 2) * (chroma == 1 ? 2 : 1);
    // Without the frames-only flag the height counts units of field pairs, so it is doubled.
    if (const auto wrong = cropInto(r, picture, 16 * widthInBlocks,
                                    16 * heightInUnits * (framesOnly ? 1 : 2), stepX, stepY))
        return std::unexpected(*wrong);
    if (r.flag() && !readAspect(r, picture, true))
        return std::unexpected(QStringLiteral("SPS: pixel aspect"));
    // Reads past the end give zeros and set the flag, so this one test covers the fields above.
    if (r.failed())
        return std::unexpected(QStringLiteral("SPS: cut short"));
    // The decoder keeps the container's size when it trims no more than the last macroblocks.
    const auto align16 = [](int v) { return (v + 15) & ~15; };
    // With a stored height of 1080 and a computed 1088, both round up to 1088 and the stored one
    // is taken. A stored side larger than the computed one leaves the computed size in place.
    if (stored.width() > 0 && stored.height() > 0 &&
        align16(stored.width()) == align16(picture.width) &&
        align16(stored.height()) == align16(picture.height) && stored.width() <= picture.width &&
        stored.height() <= picture.height) {
        picture.width = stored.width();
        picture.height = stored.height();
    }
    // Comes last because the test depends on the final width and height.
    dropUnusableAspect(picture);
    return picture;
}

// HEVC's profile, tier and level: a fixed 88 bits and a level for the stream and for each
// sub-layer that says it has them.
void skipProfileTierLevel(BitReader& r, std::uint32_t subLayers)
{
    r.skip(88 + 8);
    // All presence flags come before the data they announce, so they have to be remembered. The
    // caller has limited `subLayers` to 6, which keeps the indexes inside these arrays.
    bool profile[8] = {}, level[8] = {};
    for (std::uint32_t i = 0; i < subLayers; ++i) {
        profile[i] = r.flag();
        level[i] = r.flag();
    }
    // The flag pairs are padded to eight pairs when there are any: two sub-layers use 4 bits and
    // 12 more are skipped.
    if (subLayers > 0)
        r.skip(2 * int(8 - subLayers));
    for (std::uint32_t i = 0; i < subLayers; ++i) {
        if (profile[i])
            r.skip(88);
        if (level[i])
            r.skip(8);
    }
}

void skipHevcScalingLists(BitReader& r)
{
    // Sizes 0 to 3 stand for 4x4 to 32x32 blocks. The largest has only two matrices, at 0 and 3,
    // hence the step of 3.
    for (int size = 0; size < 4; ++size)
        for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
            // A clear flag means the list is copied from another one, named by a single number.
            if (!r.flag()) {
                r.ue();
                continue;
            }
            // 16 entries for 4x4 blocks and 64 for all larger ones, which also carry a separate
            // first (DC) value.
            const int coefficients = std::min(64, 1 << (4 + (size << 1)));
            if (size > 1)
                r.se();
            for (int i = 0; i < coefficients && !r.failed(); ++i)
                r.se();
        }
}

// Parses an HEVC sequence parameter set. Unlike H.264 it states the size in pixels, but the
// reference sets must be walked to reach the aspect ratio.
Picture hevcSequenceParameters(QByteArrayView nal)
{
    // The NAL header of HEVC is two bytes long.
    const QByteArray payload = withoutEmulationPrevention(nal.sliced(2));
    BitReader r(payload);
    CodedPicture picture;
    r.skip(4);
    // The number of temporal sub-layers less one, so 0 means a single layer.
    const std::uint32_t subLayers = r.bits(3);
    r.skip(1);
    if (subLayers > 6)
        return std::unexpected(QStringLiteral("SPS: sub-layers"));
    skipProfileTierLevel(r, subLayers);
    r.ue();
    const std::uint32_t chroma = r.ue();
    if (chroma > 3)
        return std::unexpected(QStringLiteral("SPS: chroma format"));
    if (chroma == 3)
        r.skip(1);
    const std::uint32_t width = r.ue(), height = r.ue();
    if (width == 0 || height == 0 || width > 65536 || height > 65536)
        return std::unexpected(QStringLiteral("SPS: size"));
    const std::int64_t unitX = chroma == 1 || chroma == 2 ? 2 : 1;
    const std::int64_t unitY = chroma == 1 ? 2 : 1;
    if (const auto wrong = cropInto(r, picture, width, height, unitX, unitY))
        return std::unexpected(*wrong);

    r.ue(); // bit depths
    r.ue();
    // Needed again below, where it is the width of each long-term reference entry.
    const std::uint32_t orderBits = r.ue() + 4;
    if (orderBits > 16)
        return std::unexpected(QStringLiteral("SPS: order bits"));
    // With the flag set there are three numbers for every sub-layer, otherwise only for the
    // highest: for subLayers = 2 that is nine numbers or three.
    for (std::uint32_t i = r.flag() ? 0 : subLayers; i <= subLayers; ++i) {
        r.ue();
        r.ue();
        r.ue();
    }
    for (int i = 0; i < 6; ++i)
        r.ue(); // block sizes and depths
    // The second flag exists in the stream only when the first is set, which the short-circuit
    // follows.
    if (r.flag() && r.flag())
        skipHevcScalingLists(r);
    r.skip(2); // asymmetric motion, sample offsets
    // Raw (PCM) blocks: two 4-bit depths, two block sizes and a filter flag, all present only when
    // enabled.
    if (r.flag()) {
        r.skip(8);
        r.ue();
        r.ue();
        r.skip(1);
    }
    // The short-term reference sets, each possibly predicted from the one before.
    const std::uint32_t sets = r.ue();
    if (sets > 64)
        return std::unexpected(QStringLiteral("SPS: reference sets"));
    // Picture count of the set before, which fixes how many entries a predicted set has.
    std::uint32_t previous = 0;
    for (std::uint32_t set = 0; set < sets && !r.failed(); ++set) {
        std::uint32_t pictures = 0;
        // The first set has nothing to be predicted from, so it carries no prediction flag and
        // none may be read.
        if (set != 0 && r.flag()) {
            r.skip(1);
            r.ue();
            // One entry per picture of the previous set and one more. The second flag is present
            // only when the first is 0, and a picture counts when either is set: the entries 1,
            // 01, 00 give two pictures.
            for (std::uint32_t j = 0; j <= previous; ++j)
                if (r.flag() || r.flag())
                    ++pictures;
        } else {
            const std::uint32_t before = r.ue(), after = r.ue();
            if (before > 16 || after > 16)
                return std::unexpected(QStringLiteral("SPS: reference sets"));
            pictures = before + after;
            for (std::uint32_t j = 0; j < pictures; ++j) {
                r.ue();
                r.skip(1);
            }
        }
        // The count steers the next predicted set's loop, so it is bounded before it is passed on.
        if (pictures > 32)
            return std::unexpected(QStringLiteral("SPS: reference sets"));
        previous = pictures;
    }
    if (r.flag()) {
        const std::uint32_t longTerm = r.ue();
        if (longTerm > 32)
            return std::unexpected(QStringLiteral("SPS: long-term references"));
        // Each entry is an order count of `orderBits` bits and one flag.
        for (std::uint32_t i = 0; i < longTerm; ++i)
            r.skip(int(orderBits) + 1);
    }
    r.skip(2);
    if (r.flag() && !readAspect(r, picture, false))
        return std::unexpected(QStringLiteral("SPS: pixel aspect"));
    if (r.failed())
        return std::unexpected(QStringLiteral("SPS: cut short"));
    dropUnusableAspect(picture);
    return picture;
}

// Visits `count` NAL units laid as a 16-bit length and the bytes, moving `at` past them.
// False when they run past the end.
template <class Visit>
bool forEachUnit(QByteArrayView& at, int count, Visit visit)
{
    // Units of two bytes or fewer are stepped over but not visited, so a visitor can read nal[0]
    // and the parsers can cut off the header.
    for (int i = 0; i < count; ++i) {
        if (at.size() < 2)
            return false;
        const int length = iso::be16(at, 0);
        if (at.size() < 2 + length)
            return false;
        const QByteArrayView nal = at.sliced(2, length);
        at = at.sliced(2 + length);
        if (nal.size() > 2)
            visit(nal);
    }
    return true;
}

} // namespace

// The decoder sizes the picture only from a slice it decodes, which needs the picture
// parameter set (and for HEVC the video one) beside the sequence's.
Picture CodedPicture::fromAvcConfiguration(QByteArrayView avcC, QSize stored)
{
    // The fixed part is six bytes: the first is the version, and the low five bits of the last
    // count the sequence sets, so E1 means one.
    if (avcC.size() < 6 || avcC[0] != 1)
        return std::unexpected(QStringLiteral("avcC: not a configuration"));
    QByteArrayView at = avcC.sliced(6);
    int sequenceSets = 0, pictureSets = 0;
    QByteArrayView set;
    // The order of the two conditions matters: `at` has moved past the sequence sets when it is
    // tested for the byte that counts the picture sets.
    if (!forEachUnit(at, uchar(avcC[5]) & 0x1F,
                     [&](QByteArrayView nal) {
                         // The type is the low five bits of the header: 7 is a sequence parameter
                         // set, 8 a picture one.
                         if ((nal[0] & 0x1F) == 7) {
                             ++sequenceSets;
                             set = nal;
                         }
                     }) ||
        at.isEmpty())
        return std::unexpected(QStringLiteral("avcC: cut short"));
    const int pictureCount = uchar(at[0]);
    at = at.sliced(1);
    if (!forEachUnit(at, pictureCount,
                     [&](QByteArrayView nal) { pictureSets += (nal[0] & 0x1F) == 8; }))
        return std::unexpected(QStringLiteral("avcC: cut short"));
    // `set` holds only the last one seen, so with several it would be unclear which one describes
    // the picture.
    if (sequenceSets != 1)
        return std::unexpected(
            QStringLiteral("avcC: %1 sequence parameter sets").arg(sequenceSets));
    if (pictureSets == 0)
        return std::unexpected(QStringLiteral("avcC: no picture parameter set"));
    return avcSequenceParameters(set, stored);
}

// Works like the H.264 entry point, but the units come in arrays, and the result does not depend
// on the container's size.
Picture CodedPicture::fromHevcConfiguration(QByteArrayView hvcC)
{
    if (hvcC.size() < 23 || hvcC[0] != 1)
        return std::unexpected(QStringLiteral("hvcC: not a configuration"));
    QByteArrayView at = hvcC.sliced(23);
    int units[3] = {}; // video, sequence and picture parameter sets
    QByteArrayView set;
    for (int array = 0, arrays = uchar(hvcC[22]); array < arrays; ++array) {
        if (at.size() < 3)
            return std::unexpected(QStringLiteral("hvcC: cut short"));
        // Each array starts with a type byte and a 16-bit unit count. The type byte is ignored;
        // the units' own headers decide.
        const int count = iso::be16(at, 1);
        at = at.sliced(3);
        if (!forEachUnit(at, count, [&](QByteArrayView nal) {
                // The type is the six bits below the top one: a first byte of 42 hex gives 33, a
                // sequence parameter set.
                const int type = (uchar(nal[0]) >> 1) & 0x3F;
                if (type >= 32 && type <= 34)
                    ++units[type - 32];
                if (type == 33)
                    set = nal;
            }))
            return std::unexpected(QStringLiteral("hvcC: cut short"));
    }
    if (units[1] != 1)
        return std::unexpected(QStringLiteral("hvcC: %1 sequence parameter sets").arg(units[1]));
    if (units[0] == 0 || units[2] == 0)
        return std::unexpected(QStringLiteral("hvcC: no video or picture parameter set"));
    return hevcSequenceParameters(set);
}

// Width after stretching to square pixels; the height stays as it is. 704 pixels of shape 12:11
// are shown 768 wide. Without a usable shape the coded width is returned.
double CodedPicture::shownWidth() const
{
    if (aspectNum > 0 && aspectDen > 0 && aspectNum != aspectDen)
        return double(width) * aspectNum / aspectDen;
    return width;
}

} // namespace orvanta
