/*
 * Spoils a sharp picture in four ways by turning it into floats, working on those and rounding
 * back to bytes once at the end, so that no rounding error builds up between steps. The heavy
 * loops run in parallel by row: each task reads shared input and writes its own output row, which
 * is why they need no lock. Reads beyond the border get the nearest edge pixel, so blurring does
 * not darken the edges.
 */
#include "support/blurred_pictures.h"

#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace orvanta::test {

namespace {

// Rows of a picture as floats, three per pixel.
struct Planes {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    // Clamping x and y repeats the edge pixel outside the picture. It needs a picture of at least
    // one pixel, and c, which is not clamped, must be 0 to 2.
    float at(int x, int y, int c) const
    {
        return values[(std::size_t(std::clamp(y, 0, height - 1)) * std::size_t(width) +
                       std::size_t(std::clamp(x, 0, width - 1))) *
                          3 +
                      std::size_t(c)];
    }
    float* row(int y) { return &values[std::size_t(y) * std::size_t(width) * 3]; }
    const float* row(int y) const { return &values[std::size_t(y) * std::size_t(width) * 3]; }
};

Planes planesOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Planes p{rgb.width(), rgb.height(), {}};
    p.values.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
    for (int y = 0; y < p.height; ++y) {
        // Copied line by line because QImage pads its lines to four bytes: a picture 5 pixels wide
        // has 15 bytes of colour in a line of 16.
        const uchar* line = rgb.constScanLine(y);
        std::copy(line, line + 3 * p.width, p.row(y));
    }
    return p;
}

QImage imageOf(const Planes& p)
{
    QImage image(p.width, p.height, QImage::Format_RGB888);
    for (int y = 0; y < p.height; ++y) {
        uchar* line = image.scanLine(y);
        const float* from = p.row(y);
        // Noise can carry a value out of the byte range; without the clamp 260 would wrap round to
        // 4.
        for (int i = 0; i < 3 * p.width; ++i)
            line[i] = uchar(std::clamp(std::lround(from[i]), 0L, 255L));
    }
    return image;
}

// Returns once every row is done, so `row` may capture the caller's locals by reference. Rows run
// on several threads in no fixed order.
void eachRow(int height, const std::function<void(int)>& row)
{
    QList<int> rows(height);
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(rows, [&](int y) { row(y); });
}

// A Gaussian separates into a pass across and a pass down. For sigma 8 the reach is 24 and the
// kernel has 49 weights, so a value costs 98 products instead of 49 × 49 = 2401. Sigma must be
// above 0, as the weights divide by it.
Planes blurredPlanes(const Planes& in, double sigma)
{
    const int reach = int(std::ceil(3 * sigma));
    std::vector<float> kernel(std::size_t(2 * reach + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[std::size_t(i + reach)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // The tails beyond the reach are cut off, so the weights are scaled to sum to 1; otherwise
    // flat areas would change brightness.
    for (float& k : kernel)
        k /= total;
    Planes across{in.width, in.height, std::vector<float>(in.values.size())};
    eachRow(in.height, [&](int y) {
        // The row with its edge pixel repeated `reach` times on both sides.
        std::vector<float> row(std::size_t(in.width + 2 * reach) * 3);
        for (int x = -reach; x < in.width + reach; ++x)
            for (int c = 0; c < 3; ++c)
                row[std::size_t(x + reach) * 3 + std::size_t(c)] = in.at(x, y, c);
        float* to = across.row(y);
        // Each step adds the whole row, shifted by one more pixel and weighted, so the inner loop
        // is a plain run through memory. The shift i = reach is the unmoved row.
        for (int i = 0; i <= 2 * reach; ++i) {
            const float k = kernel[std::size_t(i)];
            const float* from = &row[std::size_t(i) * 3];
            for (int x = 0; x < 3 * in.width; ++x)
                to[x] += k * from[x];
        }
    });
    Planes out{in.width, in.height, std::vector<float>(in.values.size())};
    eachRow(in.height, [&](int y) {
        float* to = out.row(y);
        for (int i = -reach; i <= reach; ++i) {
            const float k = kernel[std::size_t(i + reach)];
            const float* from = across.row(std::clamp(y + i, 0, in.height - 1));
            for (int x = 0; x < 3 * in.width; ++x)
                to[x] += k * from[x];
        }
    });
    return out;
}

} // namespace

QImage gaussianBlurred(const QImage& image, double sigma)
{
    return imageOf(blurredPlanes(planesOf(image), sigma));
}

QImage motionBlurred(const QImage& image, int length, double degrees)
{
    const Planes in = planesOf(image);
    const double dx = std::cos(degrees * std::numbers::pi / 180);
    const double dy = std::sin(degrees * std::numbers::pi / 180);
    // The picture with its edge repeated `pad` pixels beyond every border, so that each sample
    // is a whole shifted row.
    const int pad = length / 2 + 2;
    // The farthest sample lies (length - 1) / 2 away and its bilinear neighbour one further: for
    // length 5 that is 3 pixels, within a pad of 4.
    const int pw = in.width + 2 * pad;
    std::vector<float> padded(std::size_t(pw) * std::size_t(in.height + 2 * pad) * 3);
    for (int y = -pad; y < in.height + pad; ++y)
        for (int x = -pad; x < in.width + pad; ++x)
            for (int c = 0; c < 3; ++c)
                padded[(std::size_t(y + pad) * std::size_t(pw) + std::size_t(x + pad)) * 3 +
                       std::size_t(c)] = in.at(x, y, c);
    Planes out{in.width, in.height, std::vector<float>(in.values.size())};
    eachRow(in.height, [&](int y) {
        float* to = out.row(y);
        for (int k = 0; k < length; ++k) {
            // Samples lie evenly about the pixel, so the picture does not drift: length 4 gives
            // -1.5, -0.5, 0.5 and 1.5.
            const double t = k - (length - 1) / 2.0;
            const double sx = t * dx;
            const double sy = y + t * dy;
            const int x0 = int(std::floor(sx));
            const int y0 = int(std::floor(sy));
            const auto fx = float(sx - x0);
            const auto fy = float(sy - y0);
            // In the order top left, top right, bottom left, bottom right, matching corner / 2 for
            // the row and corner % 2 for the column below. The four sum to 1 / length, which makes
            // the total a mean.
            const float weights[4] = {(1 - fx) * (1 - fy) / float(length),
                                      fx * (1 - fy) / float(length), (1 - fx) * fy / float(length),
                                      fx * fy / float(length)};
            for (int corner = 0; corner < 4; ++corner) {
                const float w = weights[corner];
                // At 0 degrees with an odd length the samples fall on whole pixels, and three of
                // the four corners drop out here.
                if (w == 0)
                    continue;
                const float* from = &padded[(std::size_t(y0 + corner / 2 + pad) * std::size_t(pw) +
                                             std::size_t(x0 + corner % 2 + pad)) *
                                            3];
                for (int x = 0; x < 3 * in.width; ++x)
                    to[x] += w * from[x];
            }
        }
    });
    return imageOf(out);
}

QImage darkened(const QImage& image, double factor, double noise, unsigned seed)
{
    std::array<float, 256> levels{};
    // Each level goes from sRGB to linear light, is scaled, and goes back. With a factor of 0.5,
    // level 255 becomes about 187.5, not 127.5. One table serves all three channels.
    for (int v = 0; v < 256; ++v) {
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        const double l = linear * factor;
        levels[std::size_t(v)] =
            float(255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055));
    }
    Planes out = planesOf(image);
    eachRow(out.height, [&](int y) {
        // A generator for each row keeps the noise the same however the threads share the rows.
        // The multiplier keeps neighbouring seeds from reusing each other's row seeds in pictures
        // under 7919 rows high.
        std::mt19937 random(seed * 7919u + unsigned(y));
        std::normal_distribution<float> gauss(0.0f, float(noise));
        float* row = out.row(y);
        for (int i = 0; i < 3 * out.width; ++i)
            row[i] = levels[std::size_t(std::clamp(int(row[i] + 0.5f), 0, 255))] +
                     (noise > 0 ? gauss(random) : 0.0f);
    });
    return imageOf(out);
}

QImage withShallowDepth(const QImage& image, double sigma)
{
    const Planes in = planesOf(image);
    Planes out = blurredPlanes(in, sigma);
    const int ww = in.width * 2 / 5;
    const int wh = in.height * 2 / 5;
    // Below any possible detail, so a flat picture still gets a window: the first, at the top
    // left. Ties also keep the earlier window.
    double best = -1;
    int bestX = 0;
    int bestY = 0;
    for (int gy = 0; gy <= 4; ++gy)
        for (int gx = 0; gx <= 4; ++gx) {
            // Five positions share the leftover width evenly: for 1000 pixels the window is 400
            // wide and starts at 0, 150, 300, 450 or 600.
            const int x0 = (in.width - ww) * gx / 4;
            const int y0 = (in.height - wh) * gy / 4;
            double detail = 0;
            // Detail is the sum of steps in green to the right and downwards, taken at every third
            // pixel for speed. Stopping one short keeps both neighbours inside the window.
            for (int y = y0; y < y0 + wh - 1; y += 3)
                for (int x = x0; x < x0 + ww - 1; x += 3)
                    detail += std::abs(in.at(x + 1, y, 1) - in.at(x, y, 1)) +
                              std::abs(in.at(x, y + 1, 1) - in.at(x, y, 1));
            if (detail > best) {
                best = detail;
                bestX = x0;
                bestY = y0;
            }
        }
    for (int y = bestY; y < bestY + wh; ++y)
        std::copy_n(in.row(y) + bestX * 3, std::size_t(ww) * 3, out.row(y) + bestX * 3);
    return imageOf(out);
}

} // namespace orvanta::test
