#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace orvanta {

// Pages on top of each other, one shown at a time. A switch fades the page that goes out while
// the page that comes in fades in, optionally growing from a little below its size; with
// animations off (`Animations`) the switch is immediate.
class TransitionStack : public QWidget {
    Q_OBJECT
public:
    enum class Entrance { fade, scaleAndFade };

    explicit TransitionStack(QWidget* parent = nullptr);

    // Adds a page (taking ownership) and returns its index; the first page added is shown.
    int addPage(QWidget* page, Entrance entrance = Entrance::fade);

    // Shows the page at once as far as state goes; the animation only changes how it is drawn.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QWidget* currentWidget() const;
    int count() const { return int(m_pages.size()); }
    bool isAnimating() const { return m_animation != nullptr; }

    static constexpr double durationSeconds = 0.4;
    static constexpr double entranceScale = 0.97;

private:
    struct Page {
        QWidget* widget;
        Entrance entrance;
    };

    void finishTransition();

    QGridLayout* m_layout;
    std::vector<Page> m_pages;
    int m_current = -1;
    int m_leaving = -1;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace orvanta
