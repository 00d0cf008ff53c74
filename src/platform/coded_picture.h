#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <expected>

namespace orvanta {

// The picture a video decoder reports for a track, read from the parameter sets the track's
// sample entry carries instead of from the decoder: the size after the stream's own cropping,
// and the shape of its pixels. The sizes a container writes beside them (sample entry, track
// header, apertures) need not agree, and the decoder goes by the stream.
struct CodedPicture {
    int width = 0;
    int height = 0;
    int aspectNum = 0; // pixel aspect, 0/0 when the stream says nothing
    int aspectDen = 0;

    // From an H.264 configuration ("avcC"), a HEVC one ("hvcC"), or an MPEG-4 visual
    // elementary stream descriptor ("esds", after its version and flags). The error names what
    // could not be read: several parameter sets, cropping from the top or left, a stream it
    // does not read to the end of what matters. An H.264 decoder keeps the size the container
    // gives (`stored`) when it only trims the padding of the stream's last macroblocks.
    static std::expected<CodedPicture, QString> fromAvcConfiguration(QByteArrayView avcC,
                                                                     QSize stored);
    static std::expected<CodedPicture, QString> fromHevcConfiguration(QByteArrayView hvcC);
    static std::expected<CodedPicture, QString> fromMpeg4Descriptor(QByteArrayView esds);

    // The width the pixels' shape gives the picture, as the video library turns it (the stored
    // width when the pixels are square or their shape is unusable).
    double shownWidth() const;
};

} // namespace orvanta
