/*
 * Runs the swipe review: keys, buttons and drags end in the same mark, keep and skip steps, which
 * flash a colour, fly the card off and, after a timer, advance to the next entry of the flat list.
 * The position in that list decides everything shown; a position past its end is the done state.
 * Mark and keep record the old mark before they change it, so undo can restore it. Pictures come
 * from two loaders, one for the current card and one working a card ahead. State changes end in
 * refresh, which hands the card area a fresh snapshot.
 */
#include "ui/review/swipe_mode_view.h"

#include "common/plural.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/review_texts.h"
#include "ui/review/review_widgets.h"
#include "ui/review/swipe_card_area.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanta {

namespace {

// Longer than the 0.2 s flight of flyOff, so the card has left before the next one takes its
// place.
constexpr int kAdvanceMs = 250;
// Counted from the start of the flash, so with a 0.1 s rise the colour stays full for about 0.2 s.
// It outlasts kAdvanceMs, so the fade runs over the next card.
constexpr int kFlashHoldMs = 300;

QFont symbolFont()
{
    return TextStyles::font(TextStyle::title3);
}

} // namespace

SwipeButton::SwipeButton(const QString& title, const QString& symbol, const QColor& color,
                         const QString& shortcutText, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_shortcutText(shortcutText)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Keyboard shortcut: ") + shortcutText);
    // A click must not take the focus from the review, or the arrow keys and Space would stop
    // reaching its keyPressEvent.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// The sums here must match the steps of paintEvent: symbol, gap of 4, title, gap of 4, then the
// shortcut plate, which is 4 higher and 12 wider than its text. A change to one of them without
// the other cuts off the plate or leaves a gap.
QSize SwipeButton::sizeHint() const
{
    const QFontMetricsF caption(TextStyles::font(TextStyle::caption));
    const QFontMetricsF caption2(TextStyles::font(TextStyle::caption2));
    const qreal symbol = QFontMetricsF(symbolFont()).height();
    const qreal width = std::max(
        {48.0, caption.horizontalAdvance(text()), caption2.horizontalAdvance(m_shortcutText) + 12});
    const qreal height = symbol + 4 + caption.height() + 4 + caption2.height() + 4;
    return QSizeF(width, height).toSize();
}

void SwipeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Being disabled wins over being pressed, so a disabled button stays at 0.35.
    const qreal opacity = isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.35;
    painter.setOpacity(opacity);
    const QFontMetricsF caption(TextStyles::font(TextStyle::caption));
    const QFont caption2Font = TextStyles::font(TextStyle::caption2);
    const QFontMetricsF caption2(caption2Font);
    // The symbol's square has the line height of the symbol font as its side, the same measure
    // sizeHint reserves for it.
    const qreal symbol = QFontMetricsF(symbolFont()).height();
    qreal y = 0;
    Symbols::paint(painter, QRectF((width() - symbol) / 2, y, symbol, symbol), m_symbol, m_color,
                   symbol);
    y += symbol + 4;
    painter.setFont(TextStyles::font(TextStyle::caption));
    painter.setPen(Theme::textSecondary());
    painter.drawText(QRectF(0, y, width(), caption.height()), Qt::AlignCenter, text());
    y += caption.height() + 4;
    const qreal plateWidth = caption2.horizontalAdvance(m_shortcutText) + 12;
    const QRectF plate((width() - plateWidth) / 2, y, plateWidth, caption2.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.07));
    painter.drawPath(Shapes::continuousRoundedRect(plate, 4));
    painter.setFont(caption2Font);
    painter.setPen(Theme::textSecondary());
    painter.drawText(plate, Qt::AlignCenter, m_shortcutText);
}

SwipeModeView::SwipeModeView(AppState& appState, QWidget* parent, PreviewFetcher fetcher)
    : ReviewModeView(appState, nullptr, parent)
{
    PreviewLoader::Options options{.filePixelSize = 1200,
                                   .withMetadata = false,
                                   .cache = &reviewServices::cardImageCache(),
                                   .library = &reviewServices::cardImageLibrary()};
    // Both loaders get the same options and therefore the same cache. The preloader's result is
    // not connected to anything: its work pays off when m_cardLoader later asks for the same photo
    // and finds the picture ready.
    m_cardLoader = new PreviewLoader(options, fetcher, this);
    m_preloader = new PreviewLoader(options, fetcher, this);
    connect(m_cardLoader, &PreviewLoader::loaded, this, &SwipeModeView::cardLoaded);

    m_offsetAnimation = new QVariantAnimation(this);
    // Each step of the animation writes m_offset and repaints through refresh, so whoever sets
    // m_offset directly has to stop the animation first.
    connect(m_offsetAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toPointF();
        refresh();
    });
    m_flashAnimation = new QVariantAnimation(this);
    connect(m_flashAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_flashOpacity = v.toDouble();
        refresh();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    m_photoLabel = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                                 Theme::textSecondary(), m_header);
    auto* dot = new TextLabel(QStringLiteral("·"), TextStyles::font(TextStyle::subheadline),
                              Theme::textTertiary(), m_header);
    m_groupLabel = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                                 Theme::textTertiary(), m_header);
    m_bestLabel = new TextLabel(QStringLiteral("★ ") + reviewText::bestShot(),
                                TextStyles::font(TextStyle::caption, QFont::Medium),
                                Theme::systemYellow(), m_header);
    m_undoButton = new ActionButton(QStringLiteral("Undo"), ActionButton::Style::bordered,
                                    ActionButton::ControlSize::small, m_header);
    m_undoButton->setSymbol(QStringLiteral("arrow.uturn.backward"));
    connect(m_undoButton, &ActionButton::clicked, this, &SwipeModeView::undo);
    headerRow->addWidget(m_photoLabel);
    headerRow->addWidget(dot);
    headerRow->addWidget(m_groupLabel);
    headerRow->addWidget(m_bestLabel);
    headerRow->addStretch();
    headerRow->addWidget(m_undoButton);
    // Fixed at the button's height plus the margins of 8 above and below, so the card does not
    // jump when refresh hides the Undo button.
    m_header->setFixedHeight(m_undoButton->sizeHint().height() + 16);
    column->addWidget(m_header);
    column->addWidget(reviewDivider(this));

    // Ctrl+Z undoes while the Undo button shows, and only then.
    m_undoAction = new QAction(QStringLiteral("Undo"), this);
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_undoAction->setShortcutContext(Qt::WindowShortcut);
    m_undoAction->setEnabled(false);
    connect(m_undoAction, &QAction::triggered, this, &SwipeModeView::undo);
    addAction(m_undoAction);

    m_pages = new QStackedLayout;
    m_deck = new QWidget(this);
    auto* deck = new QVBoxLayout(m_deck);
    deck->setContentsMargins(0, 0, 0, 16);
    deck->setSpacing(0);
    m_area = new SwipeCardArea(m_deck);
    deck->addWidget(m_area, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(32);
    m_markButton = new SwipeButton(QStringLiteral("Mark"), reviewText::markSymbol(),
                                   Theme::systemRed(), QStringLiteral("←"), m_deck);
    m_skipButton = new SwipeButton(QStringLiteral("Skip"), QStringLiteral("arrow.down"),
                                   Theme::systemGray(), QStringLiteral("↓"), m_deck);
    m_keepButton = new SwipeButton(QStringLiteral("Keep"), QStringLiteral("arrow.right"),
                                   Theme::systemGreen(), QStringLiteral("→"), m_deck);
    m_infoButton = new SwipeButton(QStringLiteral("Info"), QStringLiteral("info.circle"),
                                   Theme::systemBlue(), QStringLiteral("Space"), m_deck);
    buttonRow->addStretch();
    // The four buttons must exist by now, since buttons() just returns the member pointers; its
    // order is their order from left to right.
    for (SwipeButton* button : buttons())
        buttonRow->addWidget(button);
    buttonRow->addStretch();
    deck->addLayout(buttonRow);
    connect(m_markButton, &SwipeButton::clicked, this, &SwipeModeView::mark);
    connect(m_skipButton, &SwipeButton::clicked, this, &SwipeModeView::skip);
    connect(m_keepButton, &SwipeButton::clicked, this, &SwipeModeView::keep);
    connect(m_infoButton, &SwipeButton::clicked, this, &SwipeModeView::toggleInfo);
    connect(m_area, &SwipeCardArea::cardPressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(m_area, &SwipeCardArea::dragChanged, this, [this](QPointF translation) {
        // A spring back may still be running when the card is grabbed again; its next step would
        // overwrite the drag's offset.
        m_offsetAnimation->stop();
        m_offset = translation;
        refresh();
    });
    connect(m_area, &SwipeCardArea::dragEnded, this, &SwipeModeView::release);
    connect(m_area, &SwipeCardArea::faceSizeChanged, this, &SwipeModeView::faceSizeChanged);

    m_donePage = new QWidget(this);
    auto* doneLayout = new QVBoxLayout(m_donePage);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_deck);
    m_pages->addWidget(m_donePage);
    column->addLayout(m_pages, 1);

    m_notice = new ReviewNotice(m_area);

    // The flat list comes before loadCard, which finds its photo through it. While the card area
    // has no size yet the loaders have no shape, so loadCard requests nothing and faceSizeChanged
    // does the first load.
    m_flat = flatList(m_appState.groups());
    connect(&m_appState, &AppState::groupsChanged, this, &SwipeModeView::groupsChanged);
    connect(&m_appState, &AppState::photosChanged, this, &SwipeModeView::refresh);
    loadCard();
    refresh();
}

SwipeModeView::~SwipeModeView() = default;

QList<SwipeButton*> SwipeModeView::buttons() const
{
    return {m_markButton, m_skipButton, m_keepButton, m_infoButton};
}

// Null stands for the done state, and also for an entry whose group or photo is gone because the
// groups shrank before m_flat was rebuilt. The pointer leads into the app state's groups, so
// callers copy the id before they change anything there.
const PhotoItem* SwipeModeView::currentItem() const
{
    if (m_flatIndex < 0 || m_flatIndex >= m_flat.size())
        return nullptr;
    const FlatEntry& entry = m_flat.at(m_flatIndex);
    const GroupList& groups = m_appState.groups();
    if (entry.groupIdx >= groups.size() ||
        entry.photoIdx >= groups.at(entry.groupIdx).photos.size())
        return nullptr;
    return &groups.at(entry.groupIdx).photos.at(entry.photoIdx);
}

bool SwipeModeView::showsDoneState() const
{
    return m_pages->currentWidget() == m_donePage;
}

// The id is compared as well as the image, so a face loaded for another photo is not shown on this
// card.
bool SwipeModeView::hasCardImage() const
{
    const PhotoItem* item = currentItem();
    return item && m_cardID == item->id && !m_cardImage.isNull();
}

// The item inside a group and the one found by id can differ in their flags; a lock on either of
// them counts.
bool SwipeModeView::isLockedNow(const PhotoItem& photo) const
{
    if (photo.isLocked)
        return true;
    const PhotoItem* listed = m_appState.photoWithID(photo.id);
    return listed && listed->isLocked;
}

// Gives nothing until the background fetch begun in appeared has delivered; pictures are then
// requested without an asset.
std::optional<PhotoAsset> SwipeModeView::assetFor(const PhotoItem& photo) const
{
    const auto found = m_assetCache.constFind(photo.assetIdentifier.value_or(QString()));
    if (found == m_assetCache.cend())
        return std::nullopt;
    return *found;
}

// Preloading does not wait for the assets. When they arrive they replace the whole cache and serve
// later loads; the requests already made are not repeated.
void SwipeModeView::appeared()
{
    preloadNext();
    prefetchAssetsInBackground(
        m_appState.groups(), reviewServices::swipeAssetLibrary(), this,
        [this](QHash<QString, PhotoAsset> assets) { m_assetCache = std::move(assets); });
}

// The unchecked at() calls rely on currentItem having tested both positions just before.
std::optional<QString> SwipeModeView::shownGroupID() const
{
    if (!currentItem())
        return std::nullopt;
    return m_appState.groups().at(m_flat.at(m_flatIndex).groupIdx).id;
}

void SwipeModeView::stepGroup(bool forward)
{
    // To the first card of the neighbouring group; from the done state, back is the last group.
    const qsizetype current = currentItem() ? m_flat.at(m_flatIndex).groupIdx : -1;
    std::optional<qsizetype> target;
    if (forward) {
        // The done state lies behind the last group, so there is nothing further forward.
        if (current < 0)
            return;
        for (qsizetype i = m_flatIndex + 1; i < m_flat.size() && !target; ++i)
            if (m_flat.at(i).groupIdx != current)
                target = i;
    } else {
        // With cards of groups 0, 0, 2, 2, 2 and the fourth one shown, the walk passes the rest of
        // group 2 and ends on card 0. From the done state it starts at 5, goes back through group
        // 2 and stops at the change to group 0, which leaves card 2 as the target.
        const qsizetype from = current < 0 ? m_flat.size() : m_flatIndex;
        std::optional<qsizetype> previousGroup;
        for (qsizetype i = from - 1; i >= 0; --i) {
            const qsizetype group = m_flat.at(i).groupIdx;
            if (group == current)
                continue;
            // A second change of group means that the neighbouring group has been walked through;
            // target then holds its first card.
            if (previousGroup && group != *previousGroup)
                break;
            previousGroup = group;
            target = i;
        }
    }
    if (!target)
        return;
    // The new card has to start centred: a running animation or a leftover offset would carry over
    // to it.
    m_offsetAnimation->stop();
    m_offset = QPointF();
    m_showInfo = false;
    setFlatIndex(*target);
    refresh();
}

// Unlike mark, this stays on the card and records nothing for undo.
void SwipeModeView::toggleMarkOfShownPhoto()
{
    if (const PhotoItem* item = markableItem())
        m_appState.toggleMark(item->id);
}

void SwipeModeView::toggleLockOfShownPhoto()
{
    if (const PhotoItem* item = currentItem())
        m_appState.toggleLock(item->id);
}

void SwipeModeView::sayLocked()
{
    m_notice->showMessage(reviewText::lockedCannotBeMarked(), QStringLiteral("lock.fill"));
}

// The common gate for marking: null means do nothing, and if a lock is the reason, the notice has
// been shown already. With no current card it stays silent.
const PhotoItem* SwipeModeView::markableItem()
{
    const PhotoItem* item = currentItem();
    if (item && isLockedNow(*item)) {
        sayLocked();
        return nullptr;
    }
    return item;
}

void SwipeModeView::groupsChanged()
{
    // A change of flags leaves the photos in their places, so the flat list, the undo entries and
    // the loaded face remain valid and a refresh is enough.
    if (!m_appState.isFlagsOnlyChange()) {
        // The cards are other cards now: undo entries would name places that moved.
        m_flat = flatList(m_appState.groups());
        m_undo.clear();
        delete m_done; // its counts are made afresh
        m_done = nullptr;
        const PhotoItem* item = currentItem();
        // m_flatIndex is kept, so another photo may now stand at that position. If it is still the
        // same one, its face stays and the card does not fall back to loading.
        if (!item || m_cardID != item->id)
            loadCard();
        preloadNext();
    }
    refresh();
}

void SwipeModeView::mark()
{
    const PhotoItem* item = markableItem();
    if (!item)
        return;
    // Copied because toggleMark changes the app state that item points into, and the id is still
    // needed.
    const QString id = item->id;
    const PhotoItem* listed = m_appState.photoWithID(id);
    // The old mark is recorded before the toggle. For a photo already marked the entry says true
    // and nothing is toggled; undo then finds the mark unchanged and just returns to the card.
    m_undo.push({m_flatIndex, id, listed ? listed->isMarked : item->isMarked});
    // toggleMark flips the flag, so calling it on a marked photo would clear the mark that this
    // decision is meant to set.
    if (listed && !listed->isMarked)
        m_appState.toggleMark(id);
    flashCard(Theme::systemRed());
    flyOff(Direction::left);
}

// The mirror of mark: it clears an existing mark and flies right. No lock test is needed, because
// it never sets a mark.
void SwipeModeView::keep()
{
    const PhotoItem* item = currentItem();
    if (!item)
        return;
    const QString id = item->id;
    const PhotoItem* listed = m_appState.photoWithID(id);
    m_undo.push({m_flatIndex, id, listed ? listed->isMarked : item->isMarked});
    if (listed && listed->isMarked)
        m_appState.toggleMark(id);
    flashCard(Theme::systemGreen());
    flyOff(Direction::right);
}

// A skip changes no mark and leaves no undo entry, so a later undo goes back past it to the last
// keep or mark.
void SwipeModeView::skip()
{
    if (!currentItem())
        return;
    flashCard(Theme::systemGray());
    flyOff(Direction::down);
}

void SwipeModeView::undo()
{
    const auto entry = m_undo.pop();
    if (!entry)
        return;
    // If no card shows the photo any more, the recorded position is used instead.
    setFlatIndex(undoTarget(*entry, m_flat, m_appState.groups()).value_or(entry->index));
    const PhotoItem* listed = m_appState.photoWithID(entry->photoID);
    // Toggled just when the mark differs from the recorded one, since a blind toggle would reverse
    // a mark that is already right.
    if (listed && listed->isMarked != entry->wasMarked)
        m_appState.toggleMark(entry->photoID);
    refresh();
}

void SwipeModeView::toggleInfo()
{
    m_showInfo = !m_showInfo;
    refresh();
}

void SwipeModeView::release(QPointF translation)
{
    const PhotoItem* item = currentItem();
    // The lock is asked at the moment of release, so a change during the drag counts. Without a
    // current card the decision falls as for an unlocked photo, and the called step then returns
    // at once.
    switch (decideRelease(translation, item && isLockedNow(*item))) {
    case ReleaseDecision::keep:
        keep();
        return;
    case ReleaseDecision::mark:
        mark();
        return;
    case ReleaseDecision::skip:
        skip();
        return;
    case ReleaseDecision::springBack:
        // Thrown to the left, a locked photo comes back: the review says why.
        if (translation.x() < -100)
            sayLocked();
        animateOffset(QPointF(), Animations::durationMs(0.3), true);
        return;
    }
}

void SwipeModeView::flashCard(const QColor& color)
{
    // Marks this flash as the newest one. If a second decision comes 200 ms after the first, the
    // first timer fires at 300 ms, sees the higher number and leaves the colour alone; the second
    // starts the fade at 500 ms.
    const int generation = ++m_flashGeneration;
    m_flashColor = color;
    m_flashAnimation->stop();
    // Starts from the present opacity, so a flash that interrupts a fading one does not drop to
    // zero first.
    m_flashAnimation->setStartValue(m_flashOpacity);
    m_flashAnimation->setEndValue(1.0);
    m_flashAnimation->setEasingCurve(QEasingCurve::InQuad);
    m_flashAnimation->setDuration(Animations::durationMs(0.1));
    // With a duration of zero the end value is set by hand and no animation is started; the fade
    // below does the same.
    if (m_flashAnimation->duration() > 0)
        m_flashAnimation->start();
    else
        m_flashOpacity = 1;
    refresh();
    QTimer::singleShot(kFlashHoldMs, this, [this, generation] {
        if (generation != m_flashGeneration)
            return; // a later flash took over
        m_flashAnimation->stop();
        m_flashAnimation->setStartValue(m_flashOpacity);
        m_flashAnimation->setEndValue(0.0);
        m_flashAnimation->setEasingCurve(QEasingCurve::OutQuad);
        m_flashAnimation->setDuration(Animations::durationMs(0.2));
        if (m_flashAnimation->duration() > 0) {
            m_flashAnimation->start();
        } else {
            m_flashOpacity = 0;
            m_flashColor.reset();
        }
        refresh();
    });
}

// The timer brings the next card, not the end of the animation, so the review also moves on when
// the flight has no duration.
void SwipeModeView::flyOff(Direction direction)
{
    const QPointF target = direction == Direction::left    ? QPointF(-600, 0)
                           : direction == Direction::right ? QPointF(600, 0)
                                                           : QPointF(0, 400);
    animateOffset(target, Animations::durationMs(0.2), false);
    QTimer::singleShot(kAdvanceMs, this, &SwipeModeView::advance);
}

// After the last card the index equals the size of the list: with 5 cards it goes from 4 to 5,
// currentItem turns null and refresh shows the done page.
void SwipeModeView::advance()
{
    m_offsetAnimation->stop();
    m_offset = QPointF();
    m_showInfo = false;
    setFlatIndex(m_flatIndex + 1);
    refresh();
}

void SwipeModeView::setFlatIndex(qsizetype index)
{
    // Without this return, loadCard would throw away a face that is already shown. Callers refresh
    // on their own, as this method does not.
    if (index == m_flatIndex)
        return;
    m_flatIndex = index;
    loadCard();
    preloadNext();
}

void SwipeModeView::animateOffset(QPointF to, int durationMs, bool spring)
{
    m_offsetAnimation->stop();
    if (durationMs <= 0) {
        m_offset = to;
        refresh();
        return;
    }
    // Begins where the card is now, so after a drag it goes on from the release point.
    m_offsetAnimation->setStartValue(m_offset);
    m_offsetAnimation->setEndValue(to);
    m_offsetAnimation->setDuration(durationMs);
    // OutBack runs a little past its end before settling, which gives the spring; InQuad speeds up
    // as the card leaves.
    m_offsetAnimation->setEasingCurve(spring ? QEasingCurve::OutBack : QEasingCurve::InQuad);
    m_offsetAnimation->start();
}

void SwipeModeView::faceSizeChanged()
{
    // Pictures are loaded as faces of the card's size, composed on the loader's worker; until
    // the card has a size there is nothing to load them for.
    const QSizeF card = m_area->cardRect().size();
    const qreal dpr = m_area->devicePixelRatioF();
    // The size and the pixel ratio are captured by value because the function runs on a worker,
    // where the widget must not be touched. Both loaders get the same shape, so a face made ahead
    // fits the card later.
    const PreviewLoader::Shape shape{m_area->facePixels(), [card, dpr](const QImage& picture) {
                                         return SwipeCardArea::composeFace(picture, card, dpr);
                                     }};
    m_cardLoader->setShape(shape);
    m_preloader->setShape(shape);
    // The face shown stays, stretched, until the one of the new size arrives.
    if (const PhotoItem* item = currentItem()) {
        if (auto image = m_cardLoader->load(*item, assetFor(*item))) {
            m_cardID = item->id;
            m_cardImage = *image;
        }
    }
    // Before appeared there is no preloading; that method starts it.
    if (hasAppeared())
        preloadNext();
    refresh();
}

void SwipeModeView::loadCard()
{
    const PhotoItem* item = currentItem();
    // Cleared before the request, so the old photo's face cannot stand in for the new one while it
    // loads.
    m_cardID.reset();
    m_cardImage = {};
    if (!item || !m_cardLoader->shape()) {
        m_cardLoader->cancel();
        return;
    }
    // A picture that is ready comes back at once; otherwise both members stay empty and cardLoaded
    // fills them later.
    if (auto image = m_cardLoader->load(*item, assetFor(*item))) {
        m_cardID = item->id;
        m_cardImage = *image;
    }
}

void SwipeModeView::preloadNext()
{
    const qsizetype next = m_flatIndex + 1;
    // On the last card and in the done state there is no next one, so a request still running for
    // an earlier position is cancelled.
    if (next >= m_flat.size() || !m_preloader->shape()) {
        m_preloader->cancel();
        return;
    }
    const FlatEntry& entry = m_flat.at(next);
    const GroupList& groups = m_appState.groups();
    if (entry.groupIdx >= groups.size() ||
        entry.photoIdx >= groups.at(entry.groupIdx).photos.size())
        return;
    const PhotoItem& photo = groups.at(entry.groupIdx).photos.at(entry.photoIdx);
    m_preloader->load(photo, assetFor(photo));
}

void SwipeModeView::cardLoaded(const PreviewResult& result)
{
    const PhotoItem* item = currentItem();
    // A result can arrive after the review has moved on, so one for another photo is dropped. A
    // null image leaves the card as it is.
    if (!item || item->id != result.photoID || result.image.isNull())
        return;
    m_cardID = result.photoID;
    m_cardImage = result.image;
    refresh();
}

bool SwipeModeView::event(QEvent* event)
{
    // Its arrows and Space, not the menu commands of the same keys (Down is Next Group there).
    if (claimReviewKey(event, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space}))
        return true;
    return QWidget::event(event);
}

void SwipeModeView::keyPressEvent(QKeyEvent* event)
{
    // Keys not handled here go to the base class, which ignores them so that they can travel on to
    // the parent.
    if (!isPlainKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        mark();
        break;
    case Qt::Key_Right:
        keep();
        break;
    case Qt::Key_Down:
        skip();
        break;
    case Qt::Key_Space:
        toggleInfo();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Brings the widgets in line with the members and the app state. It runs on every step of both
// animations and on every drag move, so work added here is repeated many times a second.
void SwipeModeView::refresh()
{
    const PhotoItem* item = currentItem();
    // Undo needs a current card as well as an entry, so on the done page both the button and
    // Ctrl+Z are off.
    const bool undoShown = item && !m_undo.isEmpty();
    m_undoButton->setVisible(undoShown);
    m_undoAction->setEnabled(undoShown);
    if (!item) {
        m_header->setVisible(false);
        if (!m_done) {
            m_done = new EmptyStateView(
                QStringLiteral("checkmark.circle"), QStringLiteral("All Reviewed!"),
                QStringLiteral("You've reviewed all %1 across %2.")
                    .arg(counted(m_flat.size(), u"photo", u"photos"),
                         counted(m_appState.groups().size(), u"group", u"groups")),
                std::nullopt, {}, std::nullopt, {}, m_donePage);
            m_donePage->layout()->addWidget(m_done);
        }
        m_pages->setCurrentWidget(m_donePage);
        return;
    }
    if (m_done) {
        delete m_done; // its counts are made afresh when the done state comes back
        m_done = nullptr;
    }
    m_header->setVisible(true);
    m_pages->setCurrentWidget(m_deck);
    const FlatEntry& entry = m_flat.at(m_flatIndex);
    const PhotoGroup& group = m_appState.groups().at(entry.groupIdx);
    m_photoLabel->setText(QStringLiteral("Photo %1 of %2").arg(m_flatIndex + 1).arg(m_flat.size()));
    m_groupLabel->setText(QStringLiteral("Group %1 — %2 of %3")
                              .arg(entry.groupIdx + 1)
                              .arg(entry.photoIdx + 1)
                              .arg(group.photos.size()));
    const bool best = group.bestPhotoID == item->id;
    m_bestLabel->setVisible(best);
    // This stops just the button; the left arrow and a drag still lead to the lock test and its
    // notice.
    m_markButton->setEnabled(!isLockedNow(*item));

    SwipeCardState state;
    // With 5 cards and index 3 one card is left behind this one; at index 4 there is none, and
    // further back the count stops at 2.
    state.cardsBehind = static_cast<int>(std::min<qsizetype>(2, m_flat.size() - m_flatIndex - 1));
    if (hasCardImage())
        state.face = m_cardImage;
    state.bestShot = best;
    state.marked = item->isMarked;
    state.locked = isLockedNow(*item);
    state.side = reviewText::sideText(*item);
    state.showInfo = m_showInfo;
    state.fileName = item->fileName;
    // The rows are built just while the panel is open, which spares that work during drags and
    // animations.
    if (m_showInfo)
        state.infoRows = swipeInfoRows(*item, m_appState.blurScores());
    state.offset = m_offset;
    state.flash = m_flashColor;
    state.flashOpacity = m_flashColor ? m_flashOpacity : 0;
    m_area->setState(state);
}

} // namespace orvanta
