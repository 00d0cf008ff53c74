/*
 * Builds the header bar shown over a photo library and fills it with figures handed in from
 * outside. The constructor lays out a title column, a column of two figures and three buttons,
 * then setContent writes the texts and decides which buttons can be pressed. Clicks leave as
 * signals and change nothing here, so the owner must act on them and call setContent again for the
 * figures to follow. The header keeps no copy of the content; the labels and buttons hold the
 * state.
 */
#include "ui/compression/video_library_header.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace orvanta {

VideoLibraryHeader::VideoLibraryHeader(QWidget* parent)
    : QWidget(parent)
{
    // With the Ignored policy the parent layout disregards the width hint, so the long texts and
    // the buttons do not hold the window at a large minimum width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(16);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(new TextLabel(QStringLiteral("Largest videos first"),
                                  TextStyles::font(TextStyle::headline), Theme::textPrimary(),
                                  this));
    auto* explanation = new TextLabel(
        QStringLiteral("Review videos in your Photos Library and mark the ones you want to "
                       "delete. Compression is unavailable for library-managed files."),
        TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), this);
    // Without wrapping, the two sentences would ask for the width of a single line.
    explanation->setWordWrap(true);
    left->addWidget(explanation);
    // The stretch gives spare width to this column; the figures and buttons keep their natural
    // width at the right.
    row->addLayout(left, 1);
    row->addSpacing(16);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_count = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                            Theme::textSecondary(), this);
    m_marked = new TextLabel(QString(), TextStyles::font(TextStyle::caption),
                             Theme::textSecondary(), this);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_marked->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(m_count);
    figures->addWidget(m_marked);
    row->addLayout(figures);

    auto* group = new QHBoxLayout;
    group->setSpacing(0);
    m_selectAll = new ActionButton(QStringLiteral("Select All"), ActionButton::Style::bordered,
                                   ActionButton::ControlSize::regular, this);
    m_clear = new ActionButton(QStringLiteral("Clear"), ActionButton::Style::bordered,
                               ActionButton::ControlSize::regular, this);
    group->addWidget(m_selectAll);
    group->addSpacing(2);
    group->addWidget(m_clear);
    row->addLayout(group);
    m_review =
        new ActionButton(QStringLiteral("Review Marked"), ActionButton::Style::borderedProminent,
                         ActionButton::ControlSize::regular, this);
    m_review->setSymbol(QStringLiteral("trash"));
    m_review->setTint(Theme::systemRed());
    row->addWidget(m_review);

    connect(m_selectAll, &QAbstractButton::clicked, this, &VideoLibraryHeader::markAllRequested);
    connect(m_clear, &QAbstractButton::clicked, this, &VideoLibraryHeader::unmarkAllRequested);
    connect(m_review, &QAbstractButton::clicked, this, &VideoLibraryHeader::reviewMarkedRequested);
    // Starts from zero counts, so the three buttons are disabled until the owner supplies real
    // figures.
    setContent(Content{});
}

void VideoLibraryHeader::setContent(const Content& content)
{
    const QLocale locale;
    m_count->setText(
        QStringLiteral("%1 · %2").arg(counted(content.videoCount, u"video", u"videos", true),
                                      ByteCountFormatter::string(content.videosSize)));
    // Both branches set text, font and colour, because one label serves both states: without the
    // resets, the bold primary look of "3 marked" would stay after the marks are cleared.
    if (content.markedCount > 0) {
        m_marked->setText(QStringLiteral("%1 marked · %2")
                              .arg(locale.toString(qint64(content.markedCount)),
                                   ByteCountFormatter::string(content.markedSize)));
        m_marked->setFont(TextStyles::font(TextStyle::caption, QFont::DemiBold));
        m_marked->setColor(Theme::textPrimary());
    } else {
        m_marked->setText(QStringLiteral("No videos marked"));
        m_marked->setFont(TextStyles::font(TextStyle::caption));
        m_marked->setColor(Theme::textSecondary());
    }
    // Marking all depends on the caller's flag alone, while the other two buttons follow the
    // marked count, so they go dead together when it is zero.
    m_selectAll->setEnabled(content.canMarkAll);
    m_clear->setEnabled(content.markedCount > 0);
    m_review->setEnabled(content.markedCount > 0);
}

QString VideoLibraryHeader::countText() const
{
    return m_count->text();
}

QString VideoLibraryHeader::markedText() const
{
    return m_marked->text();
}

} // namespace orvanta
