#pragma once

#include <QWidget>

class QAbstractButton;

namespace orvanta {

class TextLabel;
class UpdateManager;

// The row above the screen that announces a newer version while the update wrapper has one:
// "Update Now" asks for the update check, the cross hides the row for the rest of the run.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(UpdateManager& updateManager, QWidget* parent = nullptr);

    QString text() const;
    QAbstractButton* updateNowButton() const { return m_updateNow; }
    QAbstractButton* closeButton() const { return m_close; }

    static QString text(const std::optional<QString>& latestVersion);

Q_SIGNALS:
    // "Update Now": the application asks its updater to check.
    void updateRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    UpdateManager& m_updateManager;
    TextLabel* m_text;
    QAbstractButton* m_updateNow;
    QAbstractButton* m_close;
};

} // namespace orvanta
