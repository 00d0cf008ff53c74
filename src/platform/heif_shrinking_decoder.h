#pragma once

#include <QSize>

namespace orvanta {

// An HEVC decoder for the HEIF library that hands back the picture already shrunk. HEVC has no
// scaled decode, so a picture made only to be shrunk is decoded whole; this one averages it down
// to the size wanted as soon as the codec has it, and skips the codec's post-filters (deblocking
// and sample offsets smooth block edges, which the averaging smooths far more), so neither the
// full-size copy the library would make nor its full-size colour conversion ever exist. The
// library then turns, mirrors and converts the small picture as it would the whole one.
//
// It serves only decodes that ask for it by kHeifShrinkingDecoderId while a ShrinkingHeifDecode
// is alive on their thread, and shrinks only a picture of the announced size: anything else (a
// tile of a grid, another image of the file) comes back whole, as from the usual decoder.
inline constexpr char kHeifShrinkingDecoderId[] = "orvanta-shrinking-hevc";

// Registers the decoder with the HEIF library; call once, after the library is initialised.
void registerHeifShrinkingDecoder();

// While alive, decodes on this thread through the decoder above shrink a coded picture of
// exactly `storedSize` to `outputSize` (at most a quarter as large each way, in the stored
// orientation): each output pixel is the exact mean of the area it covers, as a smooth scaling
// of the whole picture would make it.
class ShrinkingHeifDecode {
public:
    ShrinkingHeifDecode(QSize storedSize, QSize outputSize);
    ~ShrinkingHeifDecode();
    ShrinkingHeifDecode(const ShrinkingHeifDecode&) = delete;
    ShrinkingHeifDecode& operator=(const ShrinkingHeifDecode&) = delete;

    // The one alive on this thread, if any.
    static const ShrinkingHeifDecode* current();

    const QSize storedSize;
    const QSize outputSize;

private:
    const ShrinkingHeifDecode* m_previous;
};

} // namespace orvanta
