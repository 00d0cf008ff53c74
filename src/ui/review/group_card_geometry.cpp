#include "ui/review/group_card_geometry.h"

#include <algorithm>

namespace orvanta {

std::vector<int> GroupCardGeometry::tops(const std::vector<bool>& expanded)
{
    std::vector<int> result;
    result.reserve(expanded.size() + 1);
    int y = listPadding;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        result.push_back(y);
        y += cardHeight(expanded[i]) + (i + 1 < expanded.size() ? listSpacing : 0);
    }
    result.push_back(y + listPadding);
    return result;
}

std::size_t GroupCardGeometry::firstVisible(const std::vector<int>& tops, int y)
{
    if (tops.size() < 2)
        return 0;
    // Card i spans [tops[i], tops[i] + height); its successor starts after the spacing, so the
    // card is in view when the next top (less the spacing) lies below y.
    const auto cards = tops.size() - 1;
    const auto it = std::upper_bound(tops.begin(), tops.begin() + static_cast<long>(cards), y);
    std::size_t index = it == tops.begin() ? 0 : static_cast<std::size_t>(it - tops.begin() - 1);
    return std::min(index, cards);
}

} // namespace orvanta
