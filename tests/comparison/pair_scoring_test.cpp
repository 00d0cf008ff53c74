/*
 * Checks pair scoring on small hand-made lists and, for larger random ones, against a plain double
 * loop. The cluster generators draw feature bytes, randomRun dates the photos and shuffles them,
 * bruteForce lists the pairs it expects, and scorePairs must return the same pairs in the same
 * order for several thread counts. Since bruteForce calls featureSimilarity itself, that
 * comparison covers the enumeration, the time window and the threshold, while the measures have
 * their own tests with known values. The random engines have fixed seeds, so a failure can be
 * repeated.
 */
#include "comparison/pair_scoring.h"

#include "sources/hashing_service.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace orvanta {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A print that reports a preset distance and ignores the other operand. The measure is therefore
// not symmetric here: the first operand alone decides the score, which lets a test choose the
// score of each pair by its earlier photo. An empty distance stands for a computation that failed.
class FixedDistancePrint : public FeaturePrintObservation {
public:
    explicit FixedDistancePrint(std::optional<float> distance)
        : m_distance(distance)
    {
    }
    std::optional<float> computeDistance(const FeaturePrintObservation&) const override
    {
        return m_distance;
    }

private:
    std::optional<float> m_distance;
};

ImageFeature print(std::optional<float> distance)
{
    return std::make_shared<const FixedDistancePrint>(distance);
}

// Packs each count into two bytes, high byte first, as the histogram measure reads them: 4096 is
// 0x1000 and becomes 0x10, 0x00. A count must fit in 16 bits, since higher bits are cut off.
QByteArray bigEndianCounts(std::initializer_list<int> counts)
{
    QByteArray bytes;
    for (int c : counts) {
        bytes.append(static_cast<char>(c >> 8));
        bytes.append(static_cast<char>(c & 0xff));
    }
    return bytes;
}

// Features drawn around a few prototypes, so that correlations spread across 0.5.
QByteArray clusteredBytes(std::mt19937& rng, int length, int cluster, int noise)
{
    // Seeded by the cluster alone, so each call for the same cluster repeats the same base values,
    // and only the jitter from the shared engine differs. With a noise of 0 two calls give
    // identical bytes.
    std::mt19937 prototype(static_cast<unsigned>(cluster) * 7919u + 1u);
    std::uniform_int_distribution<int> base(0, 255), jitter(-noise, noise);
    QByteArray bytes(length, Qt::Uninitialized);
    for (int k = 0; k < length; ++k)
        bytes[k] = static_cast<char>(std::clamp(base(prototype) + jitter(rng), 0, 255));
    return bytes;
}

// Sparse counts, so that histograms of different prototypes share few bins.
QByteArray clusteredHistogram(std::mt19937& rng, int cluster)
{
    // As in clusteredBytes, the cluster fixes which bins are filled. The base is drawn only for
    // rolls of 60 and up, but from the same prototype engine, so the sequence still repeats for a
    // cluster.
    std::mt19937 prototype(static_cast<unsigned>(cluster) * 104729u + 3u);
    std::uniform_int_distribution<int> roll(0, 99), base(0, 2000), jitter(0, 100);
    QByteArray bytes;
    for (int k = 0; k < 96; ++k) {
        // About 60 bins in 100 hold jitter alone, 0 to 100; the rest reach at most 2100. The high
        // byte thus stays at 8 or below, well inside signed 16 bits.
        const int count = (roll(prototype) < 60 ? 0 : base(prototype)) + jitter(rng);
        bytes.append(static_cast<char>(count >> 8));
        bytes.append(static_cast<char>(count & 0xff));
    }
    return bytes;
}

using Link = std::pair<std::int64_t, std::int64_t>;
// Drops the similarity, so that a test can compare the indexes exactly and the score with a
// tolerance.
Link link(const ScoredPair& pair)
{
    return {pair.i, pair.j};
}

// "photo-<index>", taken at `msecs` since 1970 or undated.
PhotoItem photo(int index, std::optional<qint64> msecs)
{
    test::PhotoSpec spec{.id = QStringLiteral("photo-%1").arg(index)};
    if (msecs)
        spec.created = QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    return test::photo(spec);
}

// Covers each kind with an exact match, a known value in between or at the low end, and inputs
// that cannot be measured. Those must give 0 rather than fail, because the pair loop scores
// whatever features it finds, including none.
TEST(FeatureSimilarity, MeasuresEachKindAndGivesZeroWhenItCannot)
{
    // 64 values from 0 to 252 in steps of 4, so none wraps around in a byte.
    const QByteArray ramp = [] {
        QByteArray b(64, Qt::Uninitialized);
        for (int k = 0; k < 64; ++k)
            b[k] = static_cast<char>(k * 4);
        return b;
    }();
    // Each value v becomes 255 - v, a straight line with slope -1 against the ramp. The two are
    // perfectly anticorrelated, which is the bottom of the scale and expected as 0.
    QByteArray inverse = ramp;
    for (char& c : inverse)
        c = static_cast<char>(255 - static_cast<unsigned char>(c));
    const ImageFeature rampFeature = ramp, inverseFeature = inverse;
    // Without variance a correlation has no defined value; the expected result is 0, not NaN.
    const ImageFeature constant = QByteArray(64, '\x07');
    const ImageFeature shorter = ramp.left(63);
    // Both histograms total 12288 and share only the bin at index 2, so 4096 / 12288 gives the
    // expected 1/3.
    const ImageFeature redHistogram = bigEndianCounts({0, 4096, 4096, 0, 4096, 0});
    const ImageFeature blueHistogram = bigEndianCounts({4096, 0, 4096, 0, 0, 4096});
    // Five bytes cannot be split into two-byte counts, so even a histogram compared with itself
    // scores 0.
    const ImageFeature oddLength = QByteArray(5, '\x01');
    // The expected scores follow exp(-distance / 10): distance 0 gives 1 and distance 10 gives
    // exp(-1), about 0.368.
    const ImageFeature near = print(0.0f), ten = print(10.0f), failing = print(std::nullopt);

    struct Case {
        const char* what;
        // Pointers, because a photo without a feature is passed as null.
        const ImageFeature* a;
        const ImageFeature* b;
        FeatureKind kind;
        double expected;
    };
    const Case cases[] = {
        {"bitmap with itself", &rampFeature, &rampFeature, FeatureKind::bitmap, 1.0},
        {"bitmap with its inverse", &rampFeature, &inverseFeature, FeatureKind::bitmap, 0.0},
        {"constant bitmap", &rampFeature, &constant, FeatureKind::bitmap, 0.0},
        {"bitmaps of different lengths", &rampFeature, &shorter, FeatureKind::bitmap, 0.0},
        {"missing bitmap", &rampFeature, nullptr, FeatureKind::bitmap, 0.0},
        {"print where bytes are needed", &rampFeature, &near, FeatureKind::bitmap, 0.0},
        {"histogram with itself", &redHistogram, &redHistogram, FeatureKind::histogram, 1.0},
        {"histograms sharing one bin of three", &redHistogram, &blueHistogram,
         FeatureKind::histogram, 1.0 / 3},
        {"histogram of odd length", &oddLength, &oddLength, FeatureKind::histogram, 0.0},
        {"print at distance 0", &near, &near, FeatureKind::featurePrint, 1.0},
        {"print at distance 10", &ten, &near, FeatureKind::featurePrint, std::exp(-1.0)},
        {"print whose distance fails", &failing, &near, FeatureKind::featurePrint, 0.0},
        {"bytes where prints are needed", &rampFeature, &rampFeature, FeatureKind::featurePrint,
         0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(featureSimilarity(c.a, c.b, c.kind), c.expected, 1e-12) << c.what;
}

// The scoring has its own implementation of both measures, so it must not drift from the one in
// the hashing service.
TEST(FeatureSimilarity, AgreesWithTheHashingServiceMeasures)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        // Taking the round modulo 3 and modulo 2 mixes like and unlike pairs: rounds 0 and 1 of
        // each six use the same prototype for both sides, the other four use different ones.
        const QByteArray a = clusteredBytes(rng, 1024, round % 3, 90);
        const QByteArray b = clusteredBytes(rng, 1024, round % 2, 90);
        const ImageFeature fa = a, fb = b;
        EXPECT_NEAR(featureSimilarity(&fa, &fb, FeatureKind::bitmap),
                    HashingService::bitmapSimilarity(a, b), 1e-12);
        const QByteArray ha = clusteredHistogram(rng, round % 3);
        const QByteArray hb = clusteredHistogram(rng, round % 2);
        const ImageFeature fha = ha, fhb = hb;
        EXPECT_NEAR(featureSimilarity(&fha, &fhb, FeatureKind::histogram),
                    HashingService::histogramSimilarity(ha, hb), 1e-12);
    }
}

// The pair loop written the plain way: the reference the scoring must reproduce exactly.
struct Oracle {
    // Pairs compared, whether or not they scored high enough to be stored.
    std::int64_t count = 0;
    ScoredPairs pairs;
};

Oracle bruteForce(const QList<PhotoItem>& photos, const FeatureMap& features, FeatureKind kind,
                  double timeGap)
{
    // A NaN gap fails the first test and an infinite one the second. With the window off, every
    // pair is compared and dates play no part.
    const bool windowOn = timeGap > 0 && std::isfinite(timeGap);
    QList<qsizetype> order;
    for (qsizetype i = 0; i < photos.size(); ++i)
        order.append(i);
    // Undated photos get the smallest time and sort to the front, where both loops skip them. They
    // never reach the subtraction below, which would overflow with this value.
    auto when = [&](qsizetype i) {
        return photos[i].creationDate ? photos[i].creationDate->toMSecsSinceEpoch()
                                      : std::numeric_limits<qint64>::min();
    };
    // The sort must be stable: photos of the same moment keep their list order, and that decides
    // which of them is i and which is j.
    if (windowOn)
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype x, qsizetype y) { return when(x) < when(y); });
    // A photo without a feature keeps a null pointer. Its pairs are still counted, but score 0 and
    // are not stored. The pointers refer into the caller's map.
    std::vector<const ImageFeature*> featureOf(photos.size(), nullptr);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        auto it = features.constFind(photos[i].id);
        if (it != features.cend())
            featureOf[i] = &it.value();
    }
    Oracle oracle;
    for (qsizetype a = 0; a < order.size(); ++a) {
        const qsizetype i = order[a];
        if (windowOn && !photos[i].creationDate)
            continue;
        for (qsizetype b = a + 1; b < order.size(); ++b) {
            const qsizetype j = order[b];
            if (windowOn) {
                if (!photos[j].creationDate)
                    continue;
                // The order is by time, so once one photo is too late all later ones are too. The
                // gap itself is included: with 30 s, a difference of 30000 ms goes on and 30001 ms
                // stops.
                if (double(when(j) - when(i)) / 1000.0 > timeGap)
                    break;
            }
            ++oracle.count;
            const double s = featureSimilarity(featureOf[i], featureOf[j], kind);
            // Exactly 0.5 is stored. Here i and j are positions in the photo list, not in the time
            // order, so with the window on i can be greater than j.
            if (s >= 0.5)
                oracle.pairs.append({i, j, s});
        }
    }
    return oracle;
}

// Features are keyed by photo ID rather than by position, so they still belong to the right photos
// after the shuffle.
struct RandomRun {
    QList<PhotoItem> photos;
    FeatureMap features;
};

RandomRun randomRun(unsigned seed, int count, FeatureKind kind)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99), cluster(0, 4), step(0, 40'000);
    RandomRun run;
    qint64 clock = 1'700'000'000'000;
    for (int i = 0; i < count; ++i) {
        const int roll = percent(rng);
        // Some undated photos, some taken at the very same moment, some exactly 30 s apart.
        if (roll < 8) {
            run.photos.append(photo(i, std::nullopt));
        } else {
            // A roll of 12 leaves the clock where it was, 25 moves it by exactly 30 s, the edge of
            // the shortest gap tested, and 70 by up to 40 s. The clock never runs backwards.
            clock += roll < 20 ? 0 : roll < 30 ? 30'000 : step(rng);
            run.photos.append(photo(i, clock));
        }
        // Of 100 rolls, 5 leave the photo without a feature and 3 give it an unusual one, so that
        // these cases turn up among ordinary neighbours.
        const int featureRoll = percent(rng);
        if (featureRoll < 5)
            continue; // no feature
        ImageFeature feature;
        if (kind == FeatureKind::bitmap) {
            // A few of another size, which only the scalar path compares.
            feature = clusteredBytes(rng, featureRoll < 8 ? 48 : 64, cluster(rng), 80);
        } else {
            QByteArray counts = clusteredHistogram(rng, cluster(rng));
            if (featureRoll < 8) // counts beyond 16 bits signed, also for the scalar path
                counts[0] = static_cast<char>(0xA0);
            feature = counts;
        }
        run.features.insert(run.photos.last().id, feature);
    }
    // Shuffle the list so that list order and time order differ.
    std::shuffle(run.photos.begin(), run.photos.end(), rng);
    return run;
}

TEST(PairScoring, MatchesTheBruteForceLoopOnRandomDatedFeatures)
{
    // Summed over all runs, because two empty lists would also be equal and the comparison would
    // then prove nothing.
    int storedPairs = 0;
    for (FeatureKind kind : {FeatureKind::bitmap, FeatureKind::histogram}) {
        for (unsigned seed : {1u, 2u}) {
            const RandomRun run = randomRun(seed, 500, kind);
            // 30 s puts the exact steps of randomRun on the edge of the window, 3600 s lets many
            // photos into it, and 0 turns it off, which makes 500 * 499 / 2 = 124750 pairs.
            for (double timeGap : {30.0, 3600.0, 0.0}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << " seed " << seed << " gap " << timeGap);
                const Oracle oracle = bruteForce(run.photos, run.features, kind, timeGap);
                const bool windowOn = timeWindowIsOn(timeGap);
                // This count comes from order and dates alone, without features, and must agree
                // with what the scoring later reports as visited.
                EXPECT_EQ(countCandidatePairs(pairEnumerationOrder(run.photos, windowOn),
                                              run.photos, windowOn, timeGap),
                          oracle.count);
                // The number of threads may change the speed but neither the pairs nor their
                // order.
                for (int threads : {1, 3, 8}) {
                    PairScoringOptions options;
                    options.kind = kind;
                    options.timeGap = timeGap;
                    options.threads = threads;
                    const PairScoringResult result = scorePairs(run.photos, run.features, options);
                    EXPECT_FALSE(result.cancelled);
                    EXPECT_EQ(result.visited, oracle.count);
                    ASSERT_EQ(result.pairs.size(), oracle.pairs.size()) << threads << " threads";
                    EXPECT_TRUE(result.pairs == oracle.pairs) << threads << " threads";
                }
                storedPairs += oracle.pairs.size();
            }
        }
    }
    EXPECT_GT(storedPairs, 1000) << "the random features should produce pairs to compare";
}

TEST(PairScoring, TimeWindowComparesUpToTheExactGapOnly)
{
    std::mt19937 rng(5);
    // With a noise of 0 and one array shared by all photos, each compared pair scores 1, so the
    // window alone decides what is stored.
    const QByteArray bytes = clusteredBytes(rng, 64, 1, 0);
    QList<PhotoItem> photos = {photo(0, 0), photo(1, 60'000), photo(2, 120'001),
                               photo(3, std::nullopt), photo(4, 120'001)};
    FeatureMap features;
    for (const PhotoItem& p : photos)
        features.insert(p.id, bytes);
    PairScoringOptions options;
    options.timeGap = 60;
    const PairScoringResult result = scorePairs(photos, features, options);
    // 0–1 exactly 60 s apart; 1–2 is 60.001 s; 2–4 at the same moment; 3 has no date.
    ASSERT_EQ(result.pairs.size(), 2);
    EXPECT_EQ(link(result.pairs[0]), Link(0, 1));
    EXPECT_EQ(link(result.pairs[1]), Link(2, 4));
    EXPECT_NEAR(result.pairs[1].similarity, 1.0, 1e-12);
    // Pairs outside the window are not counted as visited either.
    EXPECT_EQ(result.visited, 2);

    for (double off : {0.0, -5.0, kInfinity, kNaN}) {
        EXPECT_FALSE(timeWindowIsOn(off));
        options.timeGap = off;
        // Five photos give 5 * 4 / 2 = 10 pairs; with the window off the undated photo takes part
        // too.
        EXPECT_EQ(scorePairs(photos, features, options).visited, 10) << off;
        EXPECT_EQ(countCandidatePairs(pairEnumerationOrder(photos, false), photos, false, off), 10);
    }

    // Both IDs have features in the map from above, so it is the lack of dates that leaves no
    // pairs.
    QList<PhotoItem> undated = {photo(0, std::nullopt), photo(1, std::nullopt)};
    EXPECT_EQ(countCandidatePairs(pairEnumerationOrder(undated, true), undated, true, 60), 0);
    options.timeGap = 60;
    EXPECT_TRUE(scorePairs(undated, features, options).pairs.isEmpty());
    // Lists with fewer than two photos have no pair and must end normally.
    EXPECT_EQ(scorePairs({}, features, options).visited, 0);
    EXPECT_EQ(scorePairs({photo(0, 0)}, features, options).visited, 0);
}

TEST(PairScoring, StoresPairsFromHalfUpAndNeverMatchesIgnoredPhotos)
{
    QList<PhotoItem> photos = {photo(0, 0), photo(1, 0), photo(2, 0), photo(3, 0)};
    // Each print reports its own distance, so the first photo of a pair decides its score.
    FeatureMap features = {{photos[0].id, print(6.93f)}, // 0.50007
                           {photos[1].id, print(7.14f)}, // 0.48968
                           {photos[2].id, print(0)},
                           {photos[3].id, print(0)}};
    PairScoringOptions options;
    options.kind = FeatureKind::featurePrint;
    PairScoringResult result = scorePairs(photos, features, options);
    // Photo 1 falls just short of the threshold as the first of a pair, so 1–2 and 1–3 are
    // dropped, while 0–1 stays because photo 0 decides it.
    const std::vector<Link> expected = {{0, 1}, {0, 2}, {0, 3}, {2, 3}};
    ASSERT_EQ(result.pairs.size(), 4);
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(link(result.pairs[k]), expected[k]);
    EXPECT_NEAR(result.pairs[0].similarity, 0.50007, 1e-5);
    EXPECT_EQ(result.visited, 6);

    // The flags are parallel to the photo list. Ignoring photo 3 removes 0–3 and 2–3 from the
    // result, yet all six pairs still count as visited, so progress reaches the same total.
    options.ignored = {false, false, false, true};
    result = scorePairs(photos, features, options);
    ASSERT_EQ(result.pairs.size(), 2);
    EXPECT_EQ(result.pairs[1].j, 2);
    EXPECT_EQ(result.visited, 6);
}

TEST(PairScoring, PublishesEveryTenThousandPairsAndKeepsAnInOrderPrefixWhenCancelled)
{
    const RandomRun run = randomRun(9, 900, FeatureKind::bitmap);
    PairScoringOptions options;
    options.threads = 4;
    const PairScoringResult full = scorePairs(run.photos, run.features, options);

    std::vector<std::int64_t> reports;
    // The vector is filled without a lock, so this relies on the callback never running on two
    // threads at once. The checks below also need the reports to arrive in rising order.
    scorePairs(run.photos, run.features, options, [&](std::int64_t c) { reports.push_back(c); });
    ASSERT_FALSE(reports.empty());
    for (std::size_t k = 0; k < reports.size(); ++k) {
        EXPECT_EQ(reports[k] % 10'000, 0);
        EXPECT_LE(reports[k], full.visited);
        if (k > 0) {
            EXPECT_GT(reports[k], reports[k - 1]);
        }
    }

    for (int threads : {1, 4}) {
        options.threads = threads;
        std::stop_source stop;
        // The first report asks for the stop. A single thread has work left at that point and must
        // end early.
        const PairScoringResult cancelled = scorePairs(
            run.photos, run.features, options, [&](std::int64_t) { stop.request_stop(); },
            stop.get_token());
        // Threads may have finished everything before the stop, on a loaded machine.
        if (threads == 1 || cancelled.cancelled) {
            EXPECT_TRUE(cancelled.cancelled);
            EXPECT_LT(cancelled.visited, full.visited);
        }
        // Has to hold before the next line, as first() needs a length within the list.
        ASSERT_LE(cancelled.pairs.size(), full.pairs.size());
        // Threads can finish their parts out of order; what is returned must still be the
        // beginning of the full result, with no gap in it.
        EXPECT_TRUE(cancelled.pairs == full.pairs.first(cancelled.pairs.size()));
    }

    std::stop_source stopped;
    stopped.request_stop();
    // A stop requested beforehand must prevent even the first comparison. The empty callback shows
    // that reporting is optional.
    const PairScoringResult none =
        scorePairs(run.photos, run.features, options, {}, stopped.get_token());
    EXPECT_TRUE(none.pairs.isEmpty());
    EXPECT_EQ(none.visited, 0);
}

} // namespace
} // namespace orvanta
