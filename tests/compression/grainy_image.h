#pragma once

#include "support/fixtures.h"

#include <QImage>

#include <algorithm>

namespace orvanta::test {

// A pattern with grain, so that lossless files and high-quality JPEGs of it are large.
inline QImage grainyImage(int width, int height)
{
    QImage image = test::patternImage(width, height).convertToFormat(QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int(state >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

} // namespace orvanta::test
