#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta::test {

// A movie file's boxes as a tree, for fixtures with what the ffmpeg command cannot write: the
// boxes phones and cameras add. Containers are opened down to the sample entries; every other
// box keeps its body as it was. Writing puts the sizes right and moves the chunk offsets with
// the media when what comes before it grew.
struct MovieBox {
    QByteArray type;
    QByteArray head;          // a container's bytes before its boxes (version, flags, counts)
    QByteArray body;          // a leaf's bytes
    QList<MovieBox> children; // a container's boxes
    bool container = false;

    static MovieBox leaf(const char* type, const QByteArray& body);
    static MovieBox full(const char* type, int version, int flags, const QByteArray& body);
    static MovieBox node(const char* type, QList<MovieBox> children, const QByteArray& head = {});

    // The first child of `type`, or the first along a path such as "mdia/minf/stbl/stsd".
    MovieBox* find(const QByteArray& path);
    QList<MovieBox*> all(const char* type);
    void insertAfter(const char* type, const MovieBox& box); // at the end when none is there
    QByteArray bytes() const;
};

struct MovieFile {
    QList<MovieBox> boxes;      // the top level
    qint64 readMediaOffset = 0; // where the media began as read, to move the chunks with it

    static std::optional<MovieFile> read(const QString& path);
    [[nodiscard]] bool write(const QString& path) const;
    MovieBox* moov();
    QList<MovieBox*> tracks();
    MovieBox* track(const char* handler); // the first whose media handler is `handler`
};

// Where the media data's bytes begin in a file of these top-level boxes (after the first
// "mdat" box's header); absent without one.
std::optional<qint64> mediaOffset(const QList<MovieBox>& boxes);

// Big-endian numbers and 16.16 fixed point, as boxes write them.
QByteArray be16(int value);
QByteArray be32(quint32 value);
QByteArray fixed16(double value);

} // namespace orvanta::test
