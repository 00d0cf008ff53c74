#pragma once

#include <cstdint>
#include <vector>

namespace orvanta {

// The fixed sizes of a group card and where the cards of a list stand: every card's height is
// known without building it, so a list of 20,000 cards places them by prefix sums and builds
// only those in view.
struct GroupCardGeometry {
    static constexpr int headerHeight = 42;    // 12 above, a headline line, 8 below
    static constexpr int stripHeight = 107;    // 87 of thumbnails with 10 above and below
    static constexpr int actionRowHeight = 38; // small buttons with 8 above and below
    static constexpr int tileSize = 80;
    static constexpr int tileSpacing = 6;
    static constexpr int horizontalPadding = 14;
    static constexpr int listSpacing = 12;
    static constexpr int listPadding = 16;

    static constexpr int cardHeight(bool expanded)
    {
        return expanded ? headerHeight + 1 + stripHeight + 1 + actionRowHeight : headerHeight;
    }

    // tops[i] is the top of card i within the content; tops has one more entry, the content's
    // full height (padding included).
    static std::vector<int> tops(const std::vector<bool>& expanded);
    // The first card whose bottom lies below `y` (cards.size() when none).
    static std::size_t firstVisible(const std::vector<int>& tops, int y);
};

} // namespace orvanta
