/*
 * Builds the welcome page, where the user picks an operating mode, sees whether photos can be read
 * and leaves by starting fresh or restoring a session. The mode is held in the page and reaches
 * AppState only in getStarted. Photo access is checked at construction and on each show, and an
 * explicit request blocks those checks until its answer arrives. Both ways out store the launch
 * flag before they emit dismissed, and a cancelled restore leaves the page open.
 */
#include "ui/home/welcome_view.h"

#include "common/user_defaults.h"
#include "common/when_finished.h"
#include "platform/photos/folder_photo_library.h"
#include "platform/photos/photo_authorization.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "state/restore_routine.h"
#include "state/session_manager.h"
#include "ui/kit/action_button.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// A white-tinted rounded card behind each feature.
class FeatureCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(Shapes::continuousRoundedRect(rect(), 12), white(0.07));
    }
};

// A symbol on a rounded tile of its colour.
class IconTile : public QWidget {
public:
    // The size is fixed, so the tile keeps its shape whatever room the card has. The same colour
    // serves twice: at 15 percent for the tile and at full strength for the symbol.
    IconTile(const QString& symbol, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_color(color)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(Shapes::continuousRoundedRect(rect(), 10), withOpacity(m_color, 0.15));
        Symbols::paint(p, rect(), m_symbol, m_color, TextStyles::metrics(TextStyle::title).size);
    }

private:
    QString m_symbol;
    QColor m_color;
};

// The line is the frame's background colour, not a frame style, so its thickness is exactly the
// fixed height.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40); border: none;"));
    return line;
}

} // namespace

// The member widgets are created without a parent in the initializer list, because the page they
// belong to does not exist yet. The body gives them one as it places them; until then nothing owns
// them.
WelcomeView::WelcomeView(AppState& appState, RestoreRoutine& restores, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_restores(restores)
    , m_single(new QRadioButton(QStringLiteral("Single List")))
    , m_sides(new QRadioButton(QStringLiteral("Side to Side")))
    , m_description(
          new TextLabel(QString(), TextStyles::font(TextStyle::caption), Theme::textSecondary()))
    , m_accessSymbol(new SymbolView(QStringLiteral("photo.on.rectangle"),
                                    TextStyles::metrics(TextStyle::title2).size + 4,
                                    Theme::textSecondary()))
    , m_granted(new TextLabel(QStringLiteral("Granted"),
                              TextStyles::font(TextStyle::body, QFont::Medium),
                              Theme::systemGreen()))
    , m_accessProblem(
          new TextLabel(QString(), TextStyles::font(TextStyle::caption), Theme::systemOrange()))
    , m_grantAccess(new ActionButton(QStringLiteral("Grant Access")))
    , m_getStarted(new ActionButton(QStringLiteral("Get Started"),
                                    ActionButton::Style::borderedProminent,
                                    ActionButton::ControlSize::large))
{
    setObjectName(QStringLiteral("welcome"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    // The page has a fixed size and is centred, so a larger window adds margin around it and does
    // not stretch the contents.
    page->setFixedSize(pageWidth, pageHeight);
    outer->addWidget(page, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    column->addSpacing(40);
    column->addWidget(
        new SymbolView(QStringLiteral("photo.badge.checkmark"), 56, rgb(0.55, 0.35, 0.95)), 0,
        Qt::AlignHCenter);
    column->addSpacing(12);
    auto* title =
        new TextLabel(QStringLiteral("Welcome to Orvanta"),
                      TextStyles::font(TextStyle::largeTitle, QFont::Bold), Theme::textPrimary());
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(new TextLabel(QStringLiteral("The most comprehensive photo library cleaner "
                                                   "for your computer"),
                                    TextStyles::font(TextStyle::title3), Theme::textSecondary()),
                      0, Qt::AlignHCenter);
    column->addSpacing(32);

    // Feature cards.
    auto* cards = new QHBoxLayout;
    cards->setContentsMargins(32, 0, 32, 0);
    cards->setSpacing(16);
    cards->addWidget(featureCard(QStringLiteral("doc.on.doc.fill"), Theme::systemBlue(),
                                 QStringLiteral("Find Duplicates"),
                                 QStringLiteral("Detect exact and visually similar duplicates "
                                                "across your entire photo library.")));
    cards->addWidget(featureCard(QStringLiteral("sparkles"), rgb(0.75, 0.35, 0.95),
                                 QStringLiteral("Smart Cleanup"),
                                 QStringLiteral("AI-powered detection of blurry photos, old "
                                                "screenshots, and compressible files.")));
    cards->addWidget(featureCard(QStringLiteral("lock.shield.fill"), Theme::systemGreen(),
                                 QStringLiteral("Privacy First"),
                                 QStringLiteral("All processing happens on this computer. Your "
                                                "photos never leave your device.")));
    column->addLayout(cards);

    column->addSpacing(24);
    column->addWidget(divider(page));
    column->addSpacing(24);

    // Mode choice.
    column->addWidget(new TextLabel(QStringLiteral("Choose Your Mode"),
                                    TextStyles::font(TextStyle::headline), Theme::textPrimary()),
                      0, Qt::AlignHCenter);
    column->addSpacing(12);
    // Makes the two radio buttons exclusive by group, so this does not depend on which widget is
    // their parent.
    auto* group = new QButtonGroup(this);
    auto* radios = new QVBoxLayout;
    radios->setSpacing(6);
    m_single->setIcon(Symbols::icon(u"list.bullet", Theme::textPrimary(), 16));
    m_sides->setIcon(Symbols::icon(u"rectangle.split.2x1", Theme::textPrimary(), 16));
    for (QRadioButton* radio : {m_single, m_sides}) {
        radio->setParent(page);
        group->addButton(radio);
        radios->addWidget(radio, 0, Qt::AlignLeft);
    }
    auto* radioBox = new QWidget(page);
    radioBox->setStyleSheet(Theme::indicatorStyleSheet());
    // Setting the layout moves the radio buttons from the page into this box, so the box's style
    // sheet applies to them.
    radioBox->setLayout(radios);
    radios->setContentsMargins(0, 0, 0, 0);
    column->addWidget(radioBox, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_description->setParent(page);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setFixedWidth(400);
    // Reserves room for two lines, so the parts below do not shift when the text changes between
    // one and two lines. With a line spacing of 15 this is 15 * 2 + 2 = 32.
    m_description->setMinimumHeight(QFontMetrics(m_description->font()).lineSpacing() * 2 + 2);
    column->addWidget(m_description, 0, Qt::AlignHCenter);
    // Checked before the signals are connected, so setSelectedMode does not run while the page is
    // still being built. The description is filled in at the end of the constructor from
    // m_selectedMode, whose initial value has to agree with the button checked here.
    m_single->setChecked(true);
    // A switch makes both buttons emit toggled, one with false and one with true. Only the button
    // turned on sets the mode.
    connect(m_single, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setSelectedMode(OperatingMode::singleList);
    });
    connect(m_sides, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setSelectedMode(OperatingMode::sideToSide);
    });

    column->addSpacing(24);
    column->addWidget(divider(page));
    column->addSpacing(24);

    // Photo library access.
    auto* access = new QHBoxLayout;
    access->setContentsMargins(32, 0, 32, 0);
    access->setSpacing(12);
    m_accessSymbol->setParent(page);
    access->addWidget(m_accessSymbol);
    auto* accessText = new QVBoxLayout;
    accessText->setSpacing(2);
    accessText->addWidget(new TextLabel(QStringLiteral("Photo Library Access"),
                                        TextStyles::font(TextStyle::body, QFont::Medium),
                                        Theme::textPrimary(), page));
    accessText->addWidget(new TextLabel(QStringLiteral("Required to scan and manage your photos"),
                                        TextStyles::font(TextStyle::caption),
                                        Theme::textSecondary(), page));
    access->addLayout(accessText);
    access->addStretch(1);
    // The label and the button share one place in the row: showPhotoAccess shows one and hides the
    // other.
    m_granted->setParent(page);
    m_grantAccess->setParent(page);
    access->addWidget(m_granted);
    access->addWidget(m_grantAccess);
    m_granted->hide();
    column->addLayout(access);
    m_accessProblem->setParent(page);
    m_accessProblem->setObjectName(QStringLiteral("photoAccessProblem"));
    m_accessProblem->setWordWrap(true);
    // Lines the problem text up with the access texts above: the row's left margin of 32, the
    // symbol's width and the row's spacing of 12. A symbol 24 wide gives 32 + 24 + 12 = 68.
    m_accessProblem->setContentsMargins(32 + m_accessSymbol->sizeHint().width() + 12, 6, 32, 0);
    m_accessProblem->hide();
    column->addWidget(m_accessProblem);
    connect(m_grantAccess, &QAbstractButton::clicked, this, &WelcomeView::grantAccess);

    column->addStretch(1);

    // Ways out.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(32, 32, 32, 32);
    // The file is looked for once, while the page is built. A session saved later does not add the
    // button to a page that already exists.
    if (QFile::exists(SessionManager::sessionFilePath())) {
        m_restore =
            new ActionButton(QStringLiteral("Restore Last Session"), ActionButton::Style::bordered,
                             ActionButton::ControlSize::regular, page);
        buttons->addWidget(m_restore);
        connect(m_restore, &QAbstractButton::clicked, this, &WelcomeView::restoreLastSession);
    }
    // Keeps Get Started at the right edge, with or without the restore button at the left.
    buttons->addStretch(1);
    m_getStarted->setParent(page);
    buttons->addWidget(m_getStarted);
    column->addLayout(buttons);
    connect(m_getStarted, &QAbstractButton::clicked, this, &WelcomeView::getStarted);

    m_description->setText(description(m_selectedMode));
    // Replaces the placeholder state of the access row with the real one. It comes last because it
    // sets the symbol, label, button and problem text, which have to be in place.
    refreshPhotoAccess();
}

// Checks again on each show, because the library folder may have been created or removed while the
// page was out of view.
void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshPhotoAccess();
}

QWidget* WelcomeView::featureCard(const QString& symbol, const QColor& color, const QString& title,
                                  const QString& text)
{
    // The card starts as a child of this view and moves to the page when the constructor adds the
    // row of cards to the page's layout.
    auto* card = new FeatureCard(this);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* icon = new IconTile(symbol, color, card);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading =
        new TextLabel(title, TextStyles::font(TextStyle::headline), Theme::textPrimary(), card);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* body =
        new TextLabel(text, TextStyles::font(TextStyle::caption), Theme::textSecondary(), card);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(body);
    // Pushes the contents to the top, so icons and headings line up across cards whose texts
    // differ in length.
    column->addStretch(1);
    return card;
}

QString WelcomeView::description(OperatingMode mode)
{
    // Any mode other than sideToSide gets the single-list text, and modeButton falls back the same
    // way, so the button and its description stay paired.
    return mode == OperatingMode::sideToSide
               ? QStringLiteral("Compare two separate groups of photos against each other. Best "
                                "for finding duplicates between two folders or albums.")
               : QStringLiteral("Add photos to a single list and compare all against each other. "
                                "Best for finding duplicates within one collection.");
}

QString WelcomeView::modeDescription() const
{
    return m_description->text();
}

QRadioButton* WelcomeView::modeButton(OperatingMode mode) const
{
    return mode == OperatingMode::sideToSide ? m_sides : m_single;
}

// Serves both callers in code and the radio buttons. Checking a button that was off emits toggled,
// which calls this method once more with the same mode; in that inner call the button is already
// checked, so nothing is emitted and the recursion ends there.
void WelcomeView::setSelectedMode(OperatingMode mode)
{
    m_selectedMode = mode;
    modeButton(mode)->setChecked(true);
    m_description->setText(description(mode));
}

// Passes on the chosen mode and stores the launch flags before dismissed is emitted, so whoever
// handles the signal already finds the new values, even if it removes this page.
void WelcomeView::getStarted()
{
    m_appState.setOperatingMode(m_selectedMode);
    UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
    UserDefaults::setValue(QStringLiteral("isFirstLaunch"), false);
    Q_EMIT dismissed();
}

void WelcomeView::restoreLastSession()
{
    // The callback can come after the page has been destroyed, so it holds a QPointer, which turns
    // null by then, and not a bare this.
    QPointer<WelcomeView> self(this);
    m_restores.restoreSavedSession([self](bool restored) {
        if (!restored)
            return; // folder choice cancelled: the page stays
        // Stored outside the check on self: the restore succeeded, so the flag counts even if the
        // page is gone. Only the signal needs a living page.
        UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
        if (self)
            Q_EMIT self->dismissed();
    });
}

// Asks for access and shows the answer when it comes. The request runs on after this method
// returns, so the button is disabled and the flag set until then.
void WelcomeView::grantAccess()
{
    // Disabling the button stops clicks, but grantAccess can also be called directly; the flag
    // keeps a second request from starting beside the first.
    if (m_isRequestingAccess)
        return;
    setRequestingAccess(true);
    auto service = std::make_shared<PhotoLibraryService>();
    // The callback captures the service as well, although it does not use it, so the service lives
    // at least as long as the callback and is not destroyed when this method returns.
    whenFinished(service->requestAuthorization(), this,
                 [this, service](PhotoAuthorizationStatus status) {
                     // The result is shown before the button is enabled again. On success the
                     // button is hidden by then, so it does not flash up as usable.
                     showPhotoAccess(status);
                     setRequestingAccess(false);
                 });
}

void WelcomeView::refreshPhotoAccess()
{
    // During a request the answer is still open, and a status read now could overwrite the display
    // in between. The request's own callback brings it up to date.
    if (!m_isRequestingAccess)
        showPhotoAccess(PhotoAuthorization(FolderPhotoLibrary::defaultLibraryRoot()).status());
}

// Gives a text for the restricted status only; the empty string for the others tells
// showPhotoAccess to hide the label. The path is shown with the platform's own separators, such as
// backslashes on Windows.
QString WelcomeView::accessProblemText(PhotoAuthorizationStatus status, const QString& libraryRoot)
{
    // The library folder is missing: a silent button would leave the user guessing.
    if (status != PhotoAuthorizationStatus::restricted)
        return {};
    return QStringLiteral("There is no Pictures folder at %1. Create it and put your photos in "
                          "it, then choose Grant Access again.")
        .arg(QDir::toNativeSeparators(libraryRoot));
}

QString WelcomeView::accessProblem() const
{
    // isHidden tells whether the label itself was hidden, while isVisible would also be false when
    // the page around it is not on screen. So the answer holds before the page is first shown.
    return m_accessProblem->isHidden() ? QString() : m_accessProblem->text();
}

// The one place that turns a status into what the access row shows, used by both the silent check
// and the request. Limited access counts as granted. All parts are set on every call, so the row
// can go back from granted to not granted, for instance when the folder disappears.
void WelcomeView::showPhotoAccess(PhotoAuthorizationStatus status)
{
    const bool granted = status == PhotoAuthorizationStatus::authorized ||
                         status == PhotoAuthorizationStatus::limited;
    m_photoAccess = granted;
    m_accessSymbol->setName(granted ? QStringLiteral("checkmark.circle.fill")
                                    : QStringLiteral("photo.on.rectangle"));
    m_accessSymbol->setColor(granted ? Theme::systemGreen() : Theme::textSecondary());
    m_granted->setVisible(granted);
    m_grantAccess->setVisible(!granted);
    const QString problem = accessProblemText(status, FolderPhotoLibrary::defaultLibraryRoot());
    m_accessProblem->setText(problem);
    m_accessProblem->setVisible(!problem.isEmpty());
}

// Sets the flag and the button's enabled state together, so they cannot disagree.
void WelcomeView::setRequestingAccess(bool requesting)
{
    m_isRequestingAccess = requesting;
    m_grantAccess->setEnabled(!requesting);
}

} // namespace orvanta
