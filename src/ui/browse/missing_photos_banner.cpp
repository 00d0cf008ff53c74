/*
 * Shows a tinted strip with the number of missing photos and a button that removes them from the
 * list. The state object's signals and the removal's start and end all lead to refresh, which
 * derives the text, the button state and the visibility afresh. The strip therefore keeps no count
 * of its own, only the flag that a removal is running.
 */
#include "ui/browse/missing_photos_banner.h"

#include "common/plural.h"
#include "common/when_finished.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvanta {

MissingPhotosBanner::MissingPhotosBanner(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_text(new TextLabel({}, TextStyles::font(TextStyle::callout), Theme::textPrimary(), this))
    , m_remove(new ActionButton(QStringLiteral("Remove Missing Photos"),
                                ActionButton::Style::bordered, ActionButton::ControlSize::small,
                                this))
{
    setObjectName(QStringLiteral("missingPhotosBanner"));
    m_text->setObjectName(QStringLiteral("missingPhotosText"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 15,
                                  Theme::systemYellow(), this));
    row->addWidget(m_text, 1);
    row->addWidget(m_remove);
    connect(m_remove, &QAbstractButton::clicked, this, &MissingPhotosBanner::removeMissing);
    // Both signals share one signature, which lets one loop connect them.
    for (auto signal : {&AppState::missingPhotoIDsChanged, &AppState::photosChanged})
        connect(&m_appState, signal, this, &MissingPhotosBanner::refresh);
    refresh();
}

// Noun and verb phrase are both chosen by the same count, so they agree in number.
QString MissingPhotosBanner::text(qsizetype count)
{
    return counted(count, u"photo", u"photos") +
           nounFor(count, u" is missing from its folder", u" are missing from their folders");
}

void MissingPhotosBanner::removeMissing()
{
    if (m_removing)
        return;
    // Set before the removal starts, so a refresh triggered while it runs keeps the button
    // disabled.
    m_removing = true;
    refresh();
    // The result number is unused; refresh reads the remaining count from the state, and the strip
    // hides itself if that is zero.
    whenFinished(m_appState.removeMissingPhotos(), this, [this](int) {
        m_removing = false;
        refresh();
    });
}

void MissingPhotosBanner::refresh()
{
    const qsizetype count = m_appState.listedMissingCount();
    m_text->setText(text(count));
    m_remove->setEnabled(!m_removing);
    setVisible(count > 0);
}

void MissingPhotosBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor tint = Theme::systemYellow();
    tint.setAlphaF(0.12);
    painter.fillRect(rect(), tint);
}

} // namespace orvanta
