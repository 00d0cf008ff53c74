#pragma once

#include <QWidget>

namespace orvanta {

// A one-pixel line across at white 0.1, between a header and what lies under it.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvanta
