/*
 * Drives the map widget through its methods and through hand-made mouse and wheel events, then
 * reads back zoom, centre, pin positions and painted pixels. Checks on places turn a coordinate
 * into a widget position with positionOf() and measure or click there, so they follow the camera
 * the view has chosen. Tests that need the coast repeat a grab until the drawn resolution is the
 * one wanted for the zoom. The grouping of nearby pins is tested through the view and also
 * directly on the grouping class.
 */
#include "platform/map/map_outlines.h"
#include "platform/map/web_mercator.h"
#include "support/gallery.h"
#include "support/widget_events.h"
#include "ui/kit/map_tiles.h"
#include "ui/kit/map_view.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace orvanta {
namespace {

// Coordinates are in degrees, with south and west negative.
const MapPin kLondon{"london", 51.5, -0.12, "London"};
const MapPin kSydney{"sydney", -33.86, 151.21, "Sydney"};

// The bounding box of the pin's red head in a picture of the map.
QRect redArea(const QImage& image)
{
    const QColor red = Theme::systemRed();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Up to 7 steps of difference per channel are accepted. Edge pixels blended with the
            // map fall outside that, so the box can be slightly smaller than the head.
            if (std::abs(c.red() - red.red()) < 8 && std::abs(c.green() - red.green()) < 8 &&
                std::abs(c.blue() - red.blue()) < 8)
                box = box.united(QRect(x, y, 1, 1));
        }
    // Still a null rectangle when nothing matched, which callers can test with isEmpty(); uniting
    // a null rectangle with a pixel gives just that pixel.
    return box;
}

// Delivers the events straight to the widget, so the real pointer plays no part. The move is split
// in two halves, and the view has to arrive at the full distance all the same.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The button set is empty here because Qt reports the buttons still held after the event.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(MapView, FramesItsPinAndDrawsItAtItsCoordinate)
{
    MapView view;
    view.resize(400, 150);
    view.setPins({kLondon});
    view.show();
    EXPECT_TRUE(view.isFramingPins());
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kSinglePinZoom);

    const QPointF tip = view.positionOf(kLondon.latitude, kLondon.longitude);
    // Half of the view's 400 by 150 pixels is (200, 75), the middle that this and the next check
    // refer to.
    EXPECT_NEAR(tip.x(), 200, 1);
    EXPECT_GT(tip.y(), 75) << "lowered so the pin's head stays in view";
    const QRect red = redArea(view.grab().toImage());
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(red.center().x(), tip.x(), 2);
    EXPECT_NEAR(red.bottom(), tip.y(), 5) << "the pin points at the place";
    EXPECT_GT(red.top(), 0);

    // A point 15 pixels above the tip lies on the pin's head, so a hit counts on the drawn pin and
    // not just at its coordinate.
    EXPECT_EQ(view.pinAt(tip - QPointF(0, 15)), std::optional<QString>("london"));
    EXPECT_EQ(view.pinAt(QPointF(10, 10)), std::nullopt);
    const auto [lat, lon] = view.coordinateAt(tip);
    EXPECT_NEAR(lat, kLondon.latitude, 0.05);
    EXPECT_NEAR(lon, kLondon.longitude, 0.05);

    // Several pins are framed together.
    view.setPins({kLondon, kSydney});
    for (const MapPin& pin : view.pins())
        EXPECT_TRUE(QRectF(view.rect()).contains(view.positionOf(pin.latitude, pin.longitude)))
            << pin.id.toStdString();
}

TEST(MapView, PansByDragAndZoomsAroundThePointer)
{
    MapView view;
    view.resize(600, 400);
    view.setPins({kLondon});
    view.show();
    const double zoom = view.zoom();
    const QPointF before = view.positionOf(kLondon.latitude, kLondon.longitude);

    // The pin has to move by the drag's own vector, (40, -20), so that the map stays under the
    // pointer. Dragging also ends the framing of pins.
    drag(&view, QPoint(300, 200), QPoint(340, 180));
    EXPECT_FALSE(view.isFramingPins());
    const QPointF after = view.positionOf(kLondon.latitude, kLondon.longitude);
    EXPECT_NEAR(after.x() - before.x(), 40, 0.5);
    EXPECT_NEAR(after.y() - before.y(), -20, 0.5);

    // The wheel zooms in around the pointer: the place under it stays put.
    const QPointF pointer(100, 120);
    // Read before the wheel event, because afterwards the new zoom decides which place a pixel
    // stands for.
    const auto [lat, lon] = view.coordinateAt(pointer);
    // An angle of 240 is two notches of a common wheel at 120 each. The zoom is expected to rise
    // by 1, which makes half a level per notch.
    QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.zoom(), zoom + 1);
    const QPointF stays = view.positionOf(lat, lon);
    EXPECT_NEAR(stays.x(), pointer.x(), 0.5);
    EXPECT_NEAR(stays.y(), pointer.y(), 0.5);

    // Moved by the user, the map keeps its camera when the pins change; framing brings it back.
    const QPointF center = view.center();
    view.setPins({kSydney});
    EXPECT_EQ(view.center(), center);
    view.framePins();
    // Framing uses the pins as they are now: Sydney lands at x = 300, the middle of the 600
    // pixels, although London was framed first.
    EXPECT_NEAR(view.positionOf(kSydney.latitude, kSydney.longitude).x(), 300, 1);

    // Values beyond either end are clamped and not refused. The upper limit is a constant, while
    // the lower one is asked of the view.
    view.setCamera(view.center(), 40);
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);
    view.setCamera(view.center(), -10);
    EXPECT_DOUBLE_EQ(view.zoom(), view.minimumZoom());
}

TEST(MapView, WithoutOutlineDataShowsAPlainPlate)
{
    QTemporaryDir empty;
    // The folder is empty, so there are no outlines to read. The object is shared with the view so
    // that the test can ask it when the attempt has failed.
    auto outlines = std::make_shared<MapOutlines>(empty.path());
    MapView view(nullptr, outlines);
    view.resize(300, 150);
    view.show();
    view.grab();
    ASSERT_TRUE(test::waitUntil(
        [&] { return outlines->isUnavailable(MapView::resolutionForZoom(view.zoom())); }));
    // Taken after the failure is known, so this is the map's lasting look and not a state of
    // loading.
    const QImage plate = view.grab().toImage();
    EXPECT_EQ(view.drawnResolution(), std::nullopt);
    const QColor sea = plate.pixelColor(0, 0);
    // Steps of 7 pixels give 43 by 22 points on the 300 by 150 plate. The assertion stops at the
    // first difference instead of reporting hundreds.
    for (int y = 0; y < plate.height(); y += 7)
        for (int x = 0; x < plate.width(); x += 7)
            ASSERT_EQ(plate.pixelColor(x, y), sea) << x << "," << y;

    // Pins still show.
    view.setPins({kLondon});
    EXPECT_FALSE(redArea(view.grab().toImage()).isEmpty());
}

// The map as a screen shows it, for the gallery: pins over Europe, then a city close up.
TEST(MapView, Gallery)
{
    MapView view;
    view.resize(1280, 900);
    view.setPins({kLondon,
                  {"paris", 48.8566, 2.3522, "Paris"},
                  {"rome", 41.9028, 12.4964, "Rome"},
                  {"reykjavik", 64.1466, -21.9426, "Reykjavík"},
                  {"oslo", 59.9139, 10.7522, "Oslo"}});
    view.show();
    // Reading the detailed outlines takes a while under the sanitizers on a busy machine.
    auto settle = [&] {
        return test::waitUntil(
            [&] {
                // The view is painted again on each try, as outlines that have been read in the
                // meantime show up only in a new painting.
                view.grab();
                // An empty optional is unequal to any resolution, so the wait goes on until
                // something has been drawn.
                return view.drawnResolution() == MapView::resolutionForZoom(view.zoom());
            },
            180'000);
    };
    ASSERT_TRUE(settle());
    test::saveToGallery(view, "map-view");
    // A closer zoom can call for finer outlines, so the wait has to be repeated before the second
    // picture.
    view.setCamera(WebMercator::project(59.91, 10.75), 9);
    ASSERT_TRUE(settle());
    test::saveToGallery(view, "map-view-close");
}

// The exact thresholds are left open: the change from crude to low may lie anywhere above 2.9 and
// up to 4.
TEST(MapView, PicksTheLevelOfDetailByZoom)
{
    EXPECT_EQ(MapView::resolutionForZoom(0), OutlineResolution::crude);
    EXPECT_EQ(MapView::resolutionForZoom(2.9), OutlineResolution::crude);
    EXPECT_EQ(MapView::resolutionForZoom(4), OutlineResolution::low);
    EXPECT_EQ(MapView::resolutionForZoom(MapView::kSinglePinZoom), OutlineResolution::intermediate);
    EXPECT_EQ(MapView::resolutionForZoom(12), OutlineResolution::intermediate);
}

// The label is made from the count, so the two cannot disagree.
MapPin counted(const QString& id, double latitude, double longitude, int count)
{
    return {id, latitude, longitude, QString::number(count), count};
}

// How much of a picture is sea and how much land, and how many colours it has.
struct Census {
    // Shares between 0 and 1. They need not add up to 1, because blended coast pixels, pins and
    // controls match neither colour exactly.
    double sea = 0;
    double land = 0;
    qsizetype colours = 0;
};

Census census(const QImage& image)
{
    QSet<QRgb> colours;
    qsizetype sea = 0;
    qsizetype land = 0;
    qsizetype samples = 0;
    const QRgb seaColour = MapTiles::ocean().rgb();
    const QRgb landColour = MapTiles::land().rgb();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            // The top byte is set to opaque, as it is in the two reference colours, so that the
            // comparison depends on red, green and blue alone.
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            colours.insert(c);
            sea += c == seaColour;
            land += c == landColour;
            ++samples;
        }
    // The shares divide by the number of samples, so the image must have at least one pixel.
    return {double(sea) / samples, double(land) / samples, colours.size()};
}

// Closer in, the outlines' kilometre-spaced points leave only wedges: every way of zooming stops
// at the deepest zoom that still draws a coast, and the map there shows both land and sea.
TEST(MapView, ZoomStopsWhereTheCoastStillDraws)
{
    MapView view;
    view.resize(800, 600);
    view.setPinStyle(MapPinStyle::counted());
    view.setShowsControls(true);
    // Two places 150 m apart on Lisbon's waterfront: one group at any zoom the map allows.
    view.setPins({counted("cais", 38.7077, -9.1365, 12), counted("praca", 38.7083, -9.1350, 4),
                  counted("porto", 41.15, -8.61, 3)});
    view.show();

    // A region of 150 m in a view 600 pixels high asks for about a quarter of a metre per pixel,
    // which is closer than the limit, so the zoom ends on the clamp.
    view.setRegion(38.7077, -9.1365, 150, 150);
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);
    const QPoint middle(400, 300);
    QWheelEvent wheel(middle, view.mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, 1200),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);
    // The button's place is asked of the view, so the click follows the layout of the controls.
    test::click(&view, view.zoomInRect().center().toPoint());
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);

    // From afar, the group's click zooms in no further than the clamp; there, where its places
    // cannot part, a click picks the larger one.
    view.setCamera(WebMercator::project(40, -9), 6);
    QString clicked;
    QObject::connect(&view, &MapView::pinClicked, [&](const QString& id) { clicked = id; });
    test::click(&view, view.positionOf(38.7077, -9.1365).toPoint());
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_GT(view.zoom(), 6);
    EXPECT_LE(view.zoom(), MapView::kMaxZoom);
    // A click either moves closer or reports a pin, so a few tries reach the point where the group
    // cannot part. The position is worked out anew each time because the camera may have moved.
    for (int i = 0; i < 3 && clicked.isEmpty(); ++i)
        test::click(&view, view.positionOf(38.7077, -9.1365).toPoint());
    // This place counts 12 against 4 for its neighbour.
    EXPECT_EQ(clicked, "cais");
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);

    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(middle),
                      view.mapToGlobal(QPointF(middle)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &twice);
    EXPECT_DOUBLE_EQ(view.zoom(), MapView::kMaxZoom);

    ASSERT_TRUE(test::waitUntil(
        [&] {
            view.grab();
            return view.drawnResolution() == MapView::resolutionForZoom(view.zoom());
        },
        180'000));
    const Census seen = census(view.grab().toImage());
    // Pins and controls add colours too, so it takes the shares of sea and land below to show that
    // both sides of a coast were drawn.
    EXPECT_GT(seen.colours, 20);
    EXPECT_GT(seen.sea, 0.05);
    EXPECT_GT(seen.land, 0.05);
}

// ---- Counted pins ----

TEST(MapView, CountedPinsAreSizedByTheirCounts)
{
    const MapPinStyle style = MapPinStyle::counted();
    struct Case {
        int count;
        qreal diameter;
        qreal font;
    };
    // The counts sit on both sides of each step: 9 and 10, then 49 and 50. That gives three sizes,
    // for 1 to 9, 10 to 49, and 50 or more.
    for (const Case c : {Case{1, 28, 10}, Case{9, 28, 10}, Case{10, 34, 11}, Case{49, 34, 11},
                         Case{50, 40, 13}, Case{5000, 40, 13}}) {
        EXPECT_EQ(style.stepFor(c.count).diameter, c.diameter) << c.count;
        EXPECT_EQ(style.stepFor(c.count).fontSize, c.font) << c.count;
    }
    EXPECT_EQ(style.fill, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    // QColor stores its channels as integers, so the alpha is compared with that of another colour
    // and not with 0.35 itself.
    EXPECT_EQ(style.shadow.alphaF(), black(0.35).alphaF());
    EXPECT_EQ(style.shadowOffset, QPointF(0, 2));
}

TEST(MapView, OverlappingPinsDrawAsOneThatZoomsToItsPlaces)
{
    MapView view;
    view.resize(600, 400);
    view.setPinStyle(MapPinStyle::counted());
    // Paris and Versailles, 17 km apart, and Lyon.
    view.setPins({counted("a", 48.80, 2.13, 9), counted("b", 48.86, 2.37, 50),
                  counted("lyon", 45.76, 4.84, 10)});
    view.show();
    view.setCamera(WebMercator::project(47.3, 3.6), 6);
    // A group is a list of pin ids with its anchor first. The second group here is Lyon on its
    // own.
    auto groups = view.visiblePinGroups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups.contains(QStringList{"b", "a"})) << "the larger place anchors the group";

    QString clicked;
    // The signal carries a single pin's id. If the string stays empty after a click, the view has
    // handled the click itself by zooming in on a group.
    QObject::connect(&view, &MapView::pinClicked, [&](const QString& id) { clicked = id; });
    const QPoint lyon = view.positionOf(45.76, 4.84).toPoint();
    test::click(&view, lyon);
    EXPECT_EQ(clicked, "lyon");

    // The group's click frames its two places, which then stand apart.
    clicked.clear();
    test::click(&view, view.positionOf(48.86, 2.37).toPoint());
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_GT(view.zoom(), 8);
    // The earlier list belongs to the old camera, so the groups have to be fetched again.
    groups = view.visiblePinGroups();
    EXPECT_TRUE(groups.contains(QStringList{"a"}));
    EXPECT_TRUE(groups.contains(QStringList{"b"}));
}

TEST(MapView, GroupsMatchMeasuringEveryPair)
{
    // Every group's members lie within a pin's width of its anchor at that level, and no two
    // anchors do; checked over random pins, across ±180° too.
    std::srand(11);
    QList<MapPin> pins;
    for (int i = 0; i < 800; ++i)
        pins.append(counted(QString::number(i), -60 + std::rand() % 12000 / 100.0,
                            175 + std::rand() % 1000 / 100.0 - 5, 1 + std::rand() % 60));
    MapPinGroups groups;
    // The width of 40 pixels given here is the same distance that the checks below measure
    // against.
    groups.setPins(pins, 40);
    for (int level : {0, 3, 6, 9}) {
        const double size = WebMercator::worldSize(level);
        const auto distance = [&](QPointF a, QPointF b) {
            double dx = std::fabs(a.x() - b.x());
            // The world is 1 wide and joins up at its sides: x = 0.99 and x = 0.01 are 0.02 apart,
            // not 0.98. There is no such wrap from north to south.
            dx = std::min(dx, 1 - dx);
            return std::hypot(dx * size, (a.y() - b.y()) * size);
        };
        const QList<MapPinGroup>& all = groups.groups(level);
        qsizetype members = 0;
        int total = 0;
        for (const MapPinGroup& g : all) {
            members += g.members.size();
            total += g.count;
            for (qsizetype m : g.members) {
                // Members are indices into the list given to setPins(), so that list must keep its
                // order while the groups are in use.
                QPointF p = WebMercator::project(pins[m].latitude, pins[m].longitude);
                // Brings x into the range from 0 up to but not including 1, so that 1.02 becomes
                // 0.02 and -0.01 becomes 0.99. The wrap in the distance above relies on that
                // range.
                p.rx() -= std::floor(p.x());
                EXPECT_LT(distance(p, g.world), 40) << level;
            }
        }
        // Compares each pair of anchors once. Two anchors closer than a pin's width would mean
        // overlapping pins.
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype j = i + 1; j < all.size(); ++j)
                EXPECT_GE(distance(all[i].world, all[j].world), 40) << level;
        // A pin that was left out or put into two groups would shift this sum and the total of the
        // counts.
        EXPECT_EQ(members, pins.size());
        int expected = 0;
        for (const MapPin& pin : pins)
            expected += pin.count;
        EXPECT_EQ(total, expected);
    }
}

TEST(MapView, RegionsControlsAndTheHeldCamera)
{
    MapView view;
    view.resize(500, 400);
    view.setShowsControls(true);
    view.setPinStyle(MapPinStyle::counted());
    view.setPins({counted("a", 59.33, 18.06, 3)});
    view.show();
    view.setRegion(59.33, 18.06, 200'000, 200'000);
    EXPECT_FALSE(view.isFramingPins());
    // 200 km fit the shorter side: the view's height spans about 200 km.
    const auto [top, left] = view.coordinateAt(QPointF(250, 0));
    const auto [bottom, right] = view.coordinateAt(QPointF(250, 400));
    // A degree of latitude is about 111,195 m, and the top edge has the larger latitude in the
    // north-up view. The longitudes are not needed.
    const double metres = (top - bottom) * 111'195;
    EXPECT_GT(metres, 190'000);
    // One zoom level doubles the span, so this bound lets the view sit about one level further out
    // than the region needs.
    EXPECT_LT(metres, 420'000);
    const auto [text, length] = view.scaleBar();
    EXPECT_TRUE(text.endsWith(" m") || text.endsWith(" km")) << text.toStdString();
    EXPECT_GT(length, 20);

    const double zoom = view.zoom();
    test::click(&view, view.zoomInRect().center().toPoint());
    EXPECT_NEAR(view.zoom(), zoom + 1, 1e-3);
    test::click(&view, view.zoomOutRect().center().toPoint());
    EXPECT_NEAR(view.zoom(), zoom, 1e-3);

    // New pins leave a held camera alone.
    const QPointF centre = view.center();
    view.setPins({counted("b", -33.9, 151.2, 7)});
    EXPECT_EQ(view.center(), centre);

    // Controls paint without pitch or rotation: a north-up compass beside the stepper.
    EXPECT_FALSE(view.compassRect().isEmpty());
    // The y axis points down, so the compass lies below the zoom-out button.
    EXPECT_GT(view.compassRect().top(), view.zoomOutRect().bottom());
}

} // namespace
} // namespace orvanta
