#pragma once

#include <QWidget>

#include <cstdint>

namespace orvanta {

class ActionButton;
class TextLabel;

// The header of the video compression screen over the Photos library, where videos are only
// reviewed: the videos' count and size, the marked ones, marking all or none, and the way to the
// marked-photos screen.
class VideoLibraryHeader : public QWidget {
    Q_OBJECT
public:
    struct Content {
        qsizetype videoCount = 0;
        std::int64_t videosSize = 0;
        qsizetype markedCount = 0;
        std::int64_t markedSize = 0;
        bool canMarkAll = false;
    };

    explicit VideoLibraryHeader(QWidget* parent = nullptr);

    void setContent(const Content& content);

    ActionButton* selectAllButton() const { return m_selectAll; }
    ActionButton* clearButton() const { return m_clear; }
    ActionButton* reviewButton() const { return m_review; }
    QString countText() const;
    QString markedText() const;

Q_SIGNALS:
    void markAllRequested();
    void unmarkAllRequested();
    void reviewMarkedRequested();

private:
    TextLabel* m_count;
    TextLabel* m_marked;
    ActionButton* m_selectAll;
    ActionButton* m_clear;
    ActionButton* m_review;
};

} // namespace orvanta
