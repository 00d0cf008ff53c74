#pragma once

#include "ui/shell/screen_context.h"

#include <QWidget>

namespace orvanta {

// The separate settings window; its content is the settings view the factory builds.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvanta
