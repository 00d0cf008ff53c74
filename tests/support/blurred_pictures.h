#pragma once

// Pictures as a camera would have taken them out of focus, moving or in poor light, made from a
// sharp one: for the blur measure's tests and benchmark.

#include <QImage>

namespace orvanta::test {

// Blurred by a Gaussian of `sigma` pixels (the edge repeated beyond the border).
QImage gaussianBlurred(const QImage& image, double sigma);

// The mean of `length` samples one pixel apart along `degrees` (0 across, 90 down), bilinear
// between pixels: the camera moved while the shutter was open.
QImage motionBlurred(const QImage& image, int length, double degrees);

// `factor` of the light, in linear light, with Gaussian sensor noise of `noise` levels of 255
// added after it (none for 0; `seed` makes it repeatable).
QImage darkened(const QImage& image, double factor, double noise = 0, unsigned seed = 1);

// A shallow depth of field: the most detailed window of 40 % × 40 % of the picture stays sharp,
// the rest is blurred by `sigma`.
QImage withShallowDepth(const QImage& image, double sigma = 8);

} // namespace orvanta::test
