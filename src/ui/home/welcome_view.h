#pragma once

#include "model/operating_mode.h"
#include "platform/photos/photo_library_types.h"

#include <QWidget>

class QRadioButton;

namespace orvanta {

class ActionButton;
class AppState;
class RestoreRoutine;
class SymbolView;
class TextLabel;

// The onboarding page: what the application does, the choice of one list or two, access to the
// photo library, and the ways out ("Get Started", and "Restore Last Session" while a saved
// session exists). Shown as a sheet on the first launch and as the `welcome` screen.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageWidth = 680;
    static constexpr int pageHeight = 700;

    WelcomeView(AppState& appState, RestoreRoutine& restores, QWidget* parent = nullptr);

    OperatingMode selectedMode() const { return m_selectedMode; }
    void setSelectedMode(OperatingMode mode);
    bool photoAccess() const { return m_photoAccess; }
    bool isRequestingAccess() const { return m_isRequestingAccess; }

    QString modeDescription() const;
    ActionButton* getStartedButton() const { return m_getStarted; }
    // Null while no saved session exists.
    ActionButton* restoreButton() const { return m_restore; }
    ActionButton* grantAccessButton() const { return m_grantAccess; }
    // Why access cannot be granted (there is no library folder); empty otherwise.
    QString accessProblem() const;
    QRadioButton* modeButton(OperatingMode mode) const;

    void getStarted();
    void restoreLastSession();
    void grantAccess();
    // Shows the library's answer as it stands (it may have been given elsewhere meanwhile).
    void refreshPhotoAccess();

    static QString description(OperatingMode mode);

    // What the page says for a status of the library at `libraryRoot`; empty when there is
    // nothing to explain.
    static QString accessProblemText(PhotoAuthorizationStatus status, const QString& libraryRoot);

Q_SIGNALS:
    // The page asks to be closed (the sheet's isPresented becomes false).
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* featureCard(const QString& symbol, const QColor& color, const QString& title,
                         const QString& text);
    void showPhotoAccess(PhotoAuthorizationStatus status);
    void setRequestingAccess(bool requesting);

    AppState& m_appState;
    RestoreRoutine& m_restores;
    OperatingMode m_selectedMode = OperatingMode::singleList;
    bool m_photoAccess = false;
    bool m_isRequestingAccess = false;

    QRadioButton* m_single;
    QRadioButton* m_sides;
    TextLabel* m_description;
    SymbolView* m_accessSymbol;
    TextLabel* m_granted;
    TextLabel* m_accessProblem;
    ActionButton* m_grantAccess;
    ActionButton* m_getStarted;
    ActionButton* m_restore = nullptr;
};

} // namespace orvanta
