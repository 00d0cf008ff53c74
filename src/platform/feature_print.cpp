#include "platform/feature_print.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvanta {

namespace {

constexpr int kSize = FeaturePrint::kWorkingSize;
constexpr int kPixels = kSize * kSize;
constexpr float kPi = std::numbers::pi_v<float>;

// How much each part counts in the distance, and the factor that puts the weighted sum on the
// similarity scale. Calibrated on photographs and their re-encoded, resized, cropped and
// brightened copies: at every thumbnail size copies stay below a weighted sum of about 1.4 and
// unrelated pictures above 4.4; squaring spreads the two to either side of the scale (d about
// 1.1 and 12, similarity 0.9 and 0.3).
constexpr std::array<float, FeaturePrint::kPartCount> kPartWeights = {1.0f, 2.0f, 3.0f, 2.0f};
constexpr float kScale = 0.6f;

// The thumbnail stretched over the working square: sRGB components in [0, 1] (transparent
// parts over black), their luma, and the luma's Sobel gradient.
struct Working {
    std::array<float, kPixels> red{};
    std::array<float, kPixels> green{};
    std::array<float, kPixels> blue{};
    std::array<float, kPixels> luma{};
    std::array<float, kPixels> magnitude{};
    std::array<float, kPixels> orientation{}; // [0, π): edges have no sign
};

bool prepare(const QImage& image, Working& w)
{
    const QImage square =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (square.width() != kSize || square.height() != kSize)
        return false;
    for (int y = 0; y < kSize; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(square.constScanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const int i = y * kSize + x;
            w.red[i] = float(qRed(line[x])) / 255.0f;
            w.green[i] = float(qGreen(line[x])) / 255.0f;
            w.blue[i] = float(qBlue(line[x])) / 255.0f;
            w.luma[i] = 0.299f * w.red[i] + 0.587f * w.green[i] + 0.114f * w.blue[i];
        }
    }
    const auto at = [&](int x, int y) {
        return w.luma[std::clamp(y, 0, kSize - 1) * kSize + std::clamp(x, 0, kSize - 1)];
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            float angle = std::atan2(gy, gx);
            if (angle < 0)
                angle += kPi;
            if (angle >= kPi)
                angle = 0;
            w.magnitude[y * kSize + x] = std::sqrt(gx * gx + gy * gy);
            w.orientation[y * kSize + x] = angle;
        }
    }
    return true;
}

// Scales `part` to unit length; a part without any energy stays all zeros.
void normalise(std::span<float> part)
{
    double sum = 0;
    for (float v : part)
        sum += double(v) * v;
    if (sum < 1e-12) {
        std::fill(part.begin(), part.end(), 0.0f);
        return;
    }
    const auto scale = float(1.0 / std::sqrt(sum));
    for (float& v : part)
        v *= scale;
}

// Square roots of the counts, then unit length: a histogram compared this way is not ruled by
// its one biggest bin.
void normaliseHistogram(std::span<float> part)
{
    for (float& v : part)
        v = std::sqrt(std::max(v, 0.0f));
    normalise(part);
}

// Linear split of `position` between bin floor(position) and the next; `wrap` joins the ends
// (orientations), otherwise positions are held inside the bins.
struct Split {
    int low = 0;
    int high = 0;
    float highWeight = 0;
};
Split split(float position, int bins, bool wrap)
{
    if (!wrap)
        position = std::clamp(position, 0.0f, float(bins - 1));
    const auto low = int(std::floor(position));
    Split s;
    s.highWeight = position - float(low);
    s.low = wrap ? (low % bins + bins) % bins : low;
    s.high = wrap ? (s.low + 1) % bins : std::min(low + 1, bins - 1);
    return s;
}

// Calls add(pixel, cell, weight) for the four cell centres around each pixel (bilinear
// weights), so that content moving by a fraction of a cell moves weight between neighbouring
// cells gradually rather than all at once.
template <class Add>
void spreadOverCells(int cells, Add add)
{
    const float cellSize = float(kSize) / float(cells);
    for (int y = 0; y < kSize; ++y) {
        const Split sy = split((float(y) + 0.5f) / cellSize - 0.5f, cells, false);
        for (int x = 0; x < kSize; ++x) {
            const Split sx = split((float(x) + 0.5f) / cellSize - 0.5f, cells, false);
            const int pixel = y * kSize + x;
            add(pixel, sy.low * cells + sx.low, (1 - sy.highWeight) * (1 - sx.highWeight));
            add(pixel, sy.low * cells + sx.high, (1 - sy.highWeight) * sx.highWeight);
            add(pixel, sy.high * cells + sx.low, sy.highWeight * (1 - sx.highWeight));
            add(pixel, sy.high * cells + sx.high, sy.highWeight * sx.highWeight);
        }
    }
}

// Edge directions weighted by edge strength, per grid cell. Strong edges must not drown the
// rest: after normalising, each entry is capped and the part normalised again.
void describeGradients(const Working& w, std::span<float> out)
{
    constexpr int bins = FeaturePrint::kOrientationBins;
    spreadOverCells(FeaturePrint::kGradientCells, [&](int pixel, int cell, float weight) {
        const Split b = split(w.orientation[pixel] / kPi * bins - 0.5f, bins, true);
        const float amount = weight * w.magnitude[pixel];
        out[cell * bins + b.low] += amount * (1 - b.highWeight);
        out[cell * bins + b.high] += amount * b.highWeight;
    });
    normalise(out);
    for (float& v : out)
        v = std::min(v, 0.2f);
    normalise(out);
}

void describeGlobalGradients(const Working& w, std::span<float> out)
{
    constexpr int bins = FeaturePrint::kGlobalOrientationBins;
    for (int i = 0; i < kPixels; ++i) {
        const Split b = split(w.orientation[i] / kPi * bins - 0.5f, bins, true);
        out[b.low] += w.magnitude[i] * (1 - b.highWeight);
        out[b.high] += w.magnitude[i] * b.highWeight;
    }
    normaliseHistogram(out);
}

// A soft 2-D histogram of the opponent colours (red–green, yellow–blue) of every pixel relative
// to its own brightness, so that a brighter copy keeps its hues.
void describeChroma(const Working& w, std::span<float> out)
{
    constexpr int bins = FeaturePrint::kChromaBins;
    constexpr float range = 0.6f; // values beyond ±range share the outer bins
    const auto position = [](float o) { return (o + range) / (2 * range) * bins - 0.5f; };
    for (int i = 0; i < kPixels; ++i) {
        const float brightness = (w.red[i] + w.green[i] + w.blue[i]) / 3.0f + 0.05f;
        const float redGreen = (w.red[i] - w.green[i]) / brightness;
        const float yellowBlue = (0.5f * (w.red[i] + w.green[i]) - w.blue[i]) / brightness;
        const Split a = split(position(redGreen), bins, false);
        const Split b = split(position(yellowBlue), bins, false);
        out[a.low * bins + b.low] += (1 - a.highWeight) * (1 - b.highWeight);
        out[a.high * bins + b.low] += a.highWeight * (1 - b.highWeight);
        out[a.low * bins + b.high] += (1 - a.highWeight) * b.highWeight;
        out[a.high * bins + b.high] += a.highWeight * b.highWeight;
    }
    normaliseHistogram(out);
}

// Mean luma per cell, centred and scaled to unit length: brightness and contrast drop out.
void describeLayout(const Working& w, std::span<float> out)
{
    spreadOverCells(FeaturePrint::kLayoutCells, [&](int pixel, int cell, float weight) {
        out[cell] += weight * w.luma[pixel];
    });
    double mean = 0;
    for (float v : out)
        mean += v;
    mean /= double(out.size());
    for (float& v : out)
        v = float(v - mean);
    normalise(out);
}

float euclidean(std::span<const float> a, std::span<const float> b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return float(std::sqrt(sum));
}

} // namespace

std::optional<FeaturePrint> FeaturePrint::of(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    Working working;
    if (!prepare(image, working))
        return std::nullopt;
    FeaturePrint print;
    std::span<float> rest(print.m_values);
    const auto next = [&](int part) {
        const auto length = std::size_t(kPartLengths[std::size_t(part)]);
        std::span<float> chosen = rest.first(length);
        rest = rest.subspan(length);
        return chosen;
    };
    describeGradients(working, next(0));
    describeGlobalGradients(working, next(1));
    describeChroma(working, next(2));
    describeLayout(working, next(3));
    return print;
}

float FeaturePrint::distance(const FeaturePrint& other) const
{
    float sum = 0;
    std::size_t offset = 0;
    for (int part = 0; part < kPartCount; ++part) {
        const auto length = std::size_t(kPartLengths[std::size_t(part)]);
        sum += kPartWeights[std::size_t(part)] *
               euclidean(std::span<const float>(m_values).subspan(offset, length),
                         std::span<const float>(other.m_values).subspan(offset, length));
        offset += length;
    }
    return kScale * sum * sum;
}

} // namespace orvanta
