/*
 * Lays out one row with an icon, a sentence, an update button and a dismiss button over a painted
 * gradient. The sentence is built from the manager's latest version, once at construction and
 * again on each change signal. The update button only re-emits its click for the owner to act on,
 * while the dismiss button calls the manager directly. Nothing here shows or hides the row itself.
 */
#include "ui/shell/update_banner.h"

#include "state/update_manager.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace orvanta {

UpdateBanner::UpdateBanner(UpdateManager& updateManager, QWidget* parent)
    : QWidget(parent)
    , m_updateManager(updateManager)
    , m_text(new TextLabel(QString(), TextStyles::systemFont(12, QFont::Medium), Qt::white, this))
{
    setObjectName(QStringLiteral("updateBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("arrow.down.circle.fill"), 16, Qt::white, this));
    row->addWidget(m_text);
    // The stretch takes the spare width, keeping the text at the left and both buttons at the
    // right.
    row->addStretch(1);

    auto* updateNow = new ActionButton(QStringLiteral("Update Now"), ActionButton::Style::bordered,
                                       ActionButton::ControlSize::small, this);
    updateNow->setTextColor(Qt::white);
    m_updateNow = updateNow;
    row->addWidget(updateNow);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeBanner"));
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon(u"xmark", white(0.7), 10));
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setCursor(Qt::PointingHandCursor);
    m_close = close;
    row->addWidget(close);

    connect(m_updateNow, &QAbstractButton::clicked, this, &UpdateBanner::updateRequested);
    connect(m_close, &QAbstractButton::clicked, this,
            [this] { m_updateManager.dismissUpdateBanner(); });
    connect(&updateManager, &UpdateManager::latestVersionChanged, this, &UpdateBanner::refresh);
    // The signal covers later changes only; this call fills the label, which was created empty.
    refresh();
}

QString UpdateBanner::text(const std::optional<QString>& latestVersion)
{
    // A version of 2.1 gives "Orvanta 2.1 is available"; without one it reads "Orvanta update is
    // available".
    return QStringLiteral("Orvanta ") + latestVersion.value_or(QStringLiteral("update")) +
           QStringLiteral(" is available");
}

QString UpdateBanner::text() const
{
    return m_text->text();
}

void UpdateBanner::refresh()
{
    m_text->setText(text(m_updateManager.latestVersion()));
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Built from the current rect on each paint, so the colours span the full width after a
    // resize.
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, rgb(0.35, 0.25, 0.75));
    gradient.setColorAt(1, rgb(0.55, 0.35, 0.95));
    p.fillRect(rect(), gradient);
}

} // namespace orvanta
