#include "contacts/contact_cleanup_service.h"

#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

TEST(ContactKeys, NameKeyIsLowerCaseTrimmedOfSpacesAndTabsOnly)
{
    const struct {
        const char* given;
        const char* family;
        const char* key;
    } cases[] = {
        {"John", "Smith", "john smith"},
        {"john", "smith  ", "john smith"},
        {"john", "smith\n", "john smith\n"},           // a line break is not trimmed
        {"\tjohn", "smith\u00a0\u3000", "john smith"}, // tab and space separators are
        {"İpek", "YILMAZ", "i\u0307pek yilmaz"},       // Unicode's mapping, not Turkish
        {"ILGAZ", "Işık", "ilgaz işık"},               // dotless ı stays, I becomes i
        {"ΝΊΚΟΣ ΓΕΏΡΓΙΟΣ", "ΠΑΠΑΔΌΠΟΥΛΟΣ", "νίκος γεώργιος παπαδόπουλος"}, // final sigma
        {"ΟΔΥΣΣΕΑΣ", "Σ.", "οδυσσεας σ."},             // a sigma inside a word, one alone
        {"GROẞ", "STRASSE", "groß strasse"},           // capital ẞ is ß; SS stays ss
        {"Jose\u0301", "GARCI\u0301A", "josé garcía"}, // decomposed accents composed
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactCleanupService::normalizedName(
                      makeContact("x", QString::fromUtf8(c.given), QString::fromUtf8(c.family))),
                  QString::fromUtf8(c.key))
            << c.given << " " << c.family;
}

TEST(ContactKeys, PhoneKeyKeepsNumericCodePointsDropsTheNorthAmericanOneAndShortNumbers)
{
    const struct {
        const char* number;
        const char* key;
    } cases[] = {
        {"+1 (555) 123-4567", "5551234567"},
        {"555.123.4567", "5551234567"},
        {"1-555-123-4567-8", "155512345678"}, // 12 digits keep their leading 1
        {"+44 20 7946 0958", "442079460958"},
        {"4 555 123 4567", "45551234567"}, // 11 digits that do not begin with 1
        {"CALL-ME (now)", ""},
        {"٠١٢٣٤٥٦٧٨٩", "٠١٢٣٤٥٦٧٨٩"},     // Arabic-Indic digits count
        {"١٥٥٥١٢٣٤٥٦٧", "١٥٥٥١٢٣٤٥٦٧"},   // … but are not the "1" that is dropped
        {"ext ½ ² 三 Ⅻ 555", "½²三Ⅻ555"}, // fractions, superscripts, numerals
        {"𝟙𝟚𝟛𝟜𝟝𝟞𝟟", "𝟙𝟚𝟛𝟜𝟝𝟞𝟟"},           // outside the basic plane: counted once each
        // Too few numerals to name one line: such a number groups no one.
        {"1 800 ELEPHANT", ""},
        {"12-34-56", ""},
        {"𝟙𝟚𝟛𝟜", ""},
        {"555-1234", "5551234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactCleanupService::normalizedPhone(QString::fromUtf8(c.number)),
                  QString::fromUtf8(c.key))
            << c.number;
}

TEST(ContactKeys, DistanceCountsUserPerceivedCharactersIgnoringCase)
{
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"Jon Smith", "John Smith", 1},
        {"Ann Lee", "Annie Lee", 2},
        {"kitten", "sitting", 3},
        {"ZOË", "zoë", 0},
        {"Zo\u00eb", "Zoe\u0308", 0},               // composed and decomposed
        {"Zoe", "Zoe\u0308", 1},                    // a combining mark makes another character
        {"👨‍👩‍👧 family", "family", 2}, // one emoji sequence, one space
        {"", "Zoe\u0308", 3},
        {"ΝΊΚΟΣ ΓΕΏΡΓΙΟΣ ΠΑΠΑΔΌΠΟΥΛΟΣ", "Νίκος Γεώργιος Παπαδόπουλος", 0},
        {"ΝΊΚΟΣ ΓΕΏΡΓΙΟΣ ΠΑΠΑΔΌΠΟΥΛΟΣ", "Νίκος Γεώργιος Παπαδόπουλοσ", 1},
        {"İSTANBUL", "istanbul", 1}, // i with a dot above is a character of its own
        {"IŞIK", "Işık", 1},
        {"GROẞ", "groß", 0},
        {"STRASSE", "Straße", 2},
        {"JOSÉ", "Jose\u0301", 0},
        {"漢字", "", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContactCleanupService::levenshteinDistance(QString::fromUtf8(c.a),
                                                             QString::fromUtf8(c.b)),
                  c.distance)
            << c.a << " / " << c.b;
        EXPECT_EQ(ContactCleanupService::levenshteinDistance(QString::fromUtf8(c.b),
                                                             QString::fromUtf8(c.a)),
                  c.distance);
    }
}
