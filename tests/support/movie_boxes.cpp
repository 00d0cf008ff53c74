/*
 * Reads a movie file into a tree of boxes, finds and edits boxes in it, and writes it back.
 * Parsing recurses into the box types known as containers and keeps the others as raw bytes. Sizes
 * are not stored: they are worked out anew when a box is serialized, so an edit need not maintain
 * them. Reading notes where the media began, and writing compares that with the new position to
 * shift the chunk offsets.
 */
#include "support/movie_boxes.h"

#include <QFile>

namespace orvanta::test {

namespace {

// The caller must make sure that four bytes exist from `at`. Reading them as unsigned matters: a
// plain char of 0x80 or above could be negative and spoil the higher bytes.
quint32 readBe32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Bytes before a container's boxes; absent for a leaf.
std::optional<qsizetype> containerHead(const QByteArray& type, const QByteArray& body)
{
    static const QList<QByteArray> plain{"moov", "trak", "mdia", "minf", "stbl", "dinf",
                                         "edts", "udta", "tapt", "tref", "gmhd", "mvex"};
    if (plain.contains(type))
        return 0;
    // The sample entries behind this head are not in the list above, so they stay leaves, with
    // their own inner boxes as raw bytes.
    if (type == "stsd")
        return 8;       // version, flags, entry count
    // Without version and flags the first child's size comes first, which puts its type "hdlr" at
    // bytes 4 to 7. In any other case four bytes are taken as the head.
    if (type == "meta") // QuickTime's has no version and flags
        return body.size() >= 8 && body.mid(4, 4) == "hdlr" ? 0 : 4;
    return std::nullopt;
}

std::optional<QList<MovieBox>> parse(const QByteArray& bytes, bool topLevel)
{
    QList<MovieBox> boxes;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        qint64 size = readBe32(bytes, at);
        qsizetype header = 8;
        if (size == 1) {
            size = qint64(quint64(readBe32(bytes, at + 8)) << 32 | readBe32(bytes, at + 12));
            header = 16;
        } else if (size == 0) {
            // Size 0 means that the box runs to the end of the bytes being parsed.
            size = bytes.size() - at;
        }
        // A size smaller than its own header or larger than what is left fails the whole parse.
        // This also guarantees that `at` advances on every turn.
        if (size < header || size > bytes.size() - at)
            return std::nullopt;
        MovieBox box;
        box.type = bytes.mid(at + 4, 4);
        const QByteArray body = bytes.mid(at + header, size - header);
        const auto head =
            topLevel && box.type != "moov" ? std::nullopt : containerHead(box.type, body);
        // A container too short for its head, such as an "stsd" with 6 bytes where 8 are needed,
        // is kept as a leaf, so its bytes survive unchanged.
        if (head && body.size() >= *head) {
            box.container = true;
            box.head = body.left(*head);
            const auto children = parse(body.mid(*head), false);
            if (!children)
                return std::nullopt;
            box.children = *children;
        } else {
            box.body = body;
        }
        boxes.append(box);
        at += size;
    }
    // Up to seven leftover bytes are dropped at the top level, but inside a container they fail
    // the parse.
    if (at != bytes.size() && !topLevel)
        return std::nullopt;
    return boxes;
}

// Moves every chunk offset of the tree by `delta`.
void moveChunks(MovieBox& box, qint64 delta)
{
    if (box.type == "stco" && box.body.size() >= 8) {
        const quint32 count = readBe32(box.body, 4);
        // Entries start at byte 8, after version, flags and count, so entry 2 stands at byte 16.
        // The second condition stops at the last whole entry when the count promises more than the
        // table holds.
        for (quint32 i = 0; i < count && 8 + 4 * qsizetype(i) + 4 <= box.body.size(); ++i) {
            const qsizetype at = 8 + 4 * qsizetype(i);
            box.body.replace(at, 4, be32(quint32(qint64(readBe32(box.body, at)) + delta)));
        }
    } else if (box.type == "co64" && box.body.size() >= 8) {
        const quint32 count = readBe32(box.body, 4);
        for (quint32 i = 0; i < count && 8 + 8 * qsizetype(i) + 8 <= box.body.size(); ++i) {
            const qsizetype at = 8 + 8 * qsizetype(i);
            // A negative delta wraps around in unsigned 64-bit arithmetic, and the sum comes out
            // as the intended subtraction.
            const quint64 value =
                (quint64(readBe32(box.body, at)) << 32 | readBe32(box.body, at + 4)) + delta;
            box.body.replace(at, 8, be32(quint32(value >> 32)) + be32(quint32(value)));
        }
    }
    for (MovieBox& child : box.children)
        moveChunks(child, delta);
}

} // namespace

std::optional<qint64> mediaOffset(const QList<MovieBox>& boxes)
{
    // Adds up the sizes that bytes() gives the boxes before the media, so after an edit the result
    // is the new position.
    qint64 at = 0;
    for (const MovieBox& box : boxes) {
        if (box.type == "mdat")
            return at + 8;
        at += box.bytes().size();
    }
    return std::nullopt;
}

QByteArray be16(int value)
{
    QByteArray b(2, 0);
    b[0] = char(value >> 8);
    b[1] = char(value);
    return b;
}

QByteArray be32(quint32 value)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(value >> (24 - 8 * i));
    return b;
}

QByteArray fixed16(double value)
{
    // 1.5 becomes 98304, the bytes 00 01 80 00; digits beyond the 16 fraction bits are cut off.
    return be32(quint32(qint64(value * 65536.0)));
}

MovieBox MovieBox::leaf(const char* type, const QByteArray& body)
{
    MovieBox box;
    // Exactly four bytes are taken, zeros included, so a type may be a binary number such as the
    // key numbers of a metadata list.
    box.type = QByteArray(type, 4);
    box.body = body;
    return box;
}

MovieBox MovieBox::full(const char* type, int version, int flags, const QByteArray& body)
{
    // The version fills the top byte and the flags the lower three: version 0 with flags 1 gives
    // 00 00 00 01.
    return leaf(type, be32(quint32(version) << 24 | quint32(flags)) + body);
}

MovieBox MovieBox::node(const char* type, QList<MovieBox> children, const QByteArray& head)
{
    MovieBox box;
    box.type = QByteArray(type, 4);
    box.head = head;
    box.children = std::move(children);
    box.container = true;
    return box;
}

MovieBox* MovieBox::find(const QByteArray& path)
{
    // The path starts at this box's children and takes the first match at each step without going
    // back: "mdia/hdlr" looks only in the first "mdia". The pointer refers into a child list and
    // must not be used after that list changes.
    MovieBox* at = this;
    for (const QByteArray& step : path.split('/')) {
        MovieBox* next = nullptr;
        for (MovieBox& child : at->children)
            if (child.type == step) {
                next = &child;
                break;
            }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

QList<MovieBox*> MovieBox::all(const char* type)
{
    QList<MovieBox*> found;
    for (MovieBox& child : children)
        if (child.type == type)
            found.append(&child);
    return found;
}

void MovieBox::insertAfter(const char* type, const MovieBox& box)
{
    for (qsizetype i = 0; i < children.size(); ++i)
        if (children[i].type == type) {
            children.insert(i + 1, box);
            return;
        }
    children.append(box);
}

QByteArray MovieBox::bytes() const
{
    QByteArray inner = container ? head : body;
    for (const MovieBox& child : children)
        inner += child.bytes();
    // The size counts its own four bytes and the type, so an empty leaf has size 8.
    return be32(quint32(8 + inner.size())) + type + inner;
}

std::optional<MovieFile> MovieFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto boxes = parse(file.readAll(), true);
    if (!boxes)
        return std::nullopt;
    // Offset 0 stands for a file without media, and write() then leaves the chunk offsets alone.
    MovieFile movie{*boxes, mediaOffset(*boxes).value_or(0)};
    return movie;
}

bool MovieFile::write(const QString& path) const
{
    // What lies before the media moves it: the chunk offsets follow.
    QList<MovieBox> boxes = this->boxes;
    // The shift is made on a copy, so the tree keeps its offsets and can be written again. If the
    // media was read at 48 and now begins at 148, every offset grows by 100; a box added behind
    // the media shifts nothing.
    if (const auto at = mediaOffset(boxes); at && readMediaOffset > 0 && *at != readMediaOffset)
        for (MovieBox& box : boxes)
            if (box.type == "moov")
                moveChunks(box, *at - readMediaOffset);
    QByteArray out;
    for (const MovieBox& box : boxes)
        out += box.bytes();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

MovieBox* MovieFile::moov()
{
    for (MovieBox& box : boxes)
        if (box.type == "moov")
            return &box;
    return nullptr;
}

QList<MovieBox*> MovieFile::tracks()
{
    MovieBox* m = moov();
    return m ? m->all("trak") : QList<MovieBox*>();
}

MovieBox* MovieFile::track(const char* handler)
{
    // Version and flags, then a component type, take the first 8 bytes of the handler box, which
    // puts the handler at bytes 8 to 11.
    for (MovieBox* trak : tracks())
        if (const MovieBox* hdlr = trak->find("mdia/hdlr");
            hdlr && hdlr->body.size() >= 12 && hdlr->body.mid(8, 4) == handler)
            return trak;
    return nullptr;
}

} // namespace orvanta::test
