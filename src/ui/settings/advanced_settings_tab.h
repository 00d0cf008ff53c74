#pragma once

#include "ui/settings/settings_environment.h"

#include <QWidget>

#include <cstdint>

namespace orvanta {

class ActionButton;
class AppState;
class SwitchToggle;
class TextLabel;

// The "Advanced" tab: whether a saved session exists, with "Clear Session" and "Save Current
// Session"; the thumbnail cache's size with "Clear Thumbnail Cache" and "Clear All Caches" (the
// cache folder and the application's search-index domain); the switch "Skip groups containing
// only locked photos" (user default "skipLockedOnlyGroups", stored only); the privacy note and
// the version.
//
// The session status is read from the disk whenever the tab is shown or its window becomes
// active (the main window saves the session when it loses the focus). The cache size is
// measured off the GUI thread each time the tab is shown and after each clearing; a result that
// arrives after the tab is gone is dropped.
class AdvancedSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSettingsTab(AppState& state, SettingsEnvironment environment = {},
                                 QWidget* parent = nullptr);

    // Reads again whether "session.json" exists and shows it.
    void refreshSessionStatus();
    bool hasSavedSession() const { return m_hasSavedSession; }

    void clearSession();
    void saveCurrentSession();
    void clearThumbnailCache();
    void clearAllCaches();

    TextLabel* sessionStatusText() const { return m_sessionStatus; }
    ActionButton* clearSessionButton() const { return m_clearSession; }
    ActionButton* saveSessionButton() const { return m_saveSession; }
    TextLabel* cacheSizeText() const { return m_cacheSize; }
    ActionButton* clearThumbnailCacheButton() const { return m_clearThumbnails; }
    ActionButton* clearAllCachesButton() const { return m_clearAll; }
    SwitchToggle* skipLockedOnlySwitch() const { return m_skipLockedOnly; }

Q_SIGNALS:
    // A size measurement has been shown.
    void cacheSizeShown();
    // The session status has been read again after a save ended.
    void sessionSaved();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshCacheSize();
    void showCacheSize(std::int64_t bytes);

    AppState& m_state;
    SettingsEnvironment m_environment;
    bool m_hasSavedSession = false;
    TextLabel* m_sessionStatus;
    ActionButton* m_clearSession;
    ActionButton* m_saveSession;
    TextLabel* m_cacheSize;
    ActionButton* m_clearThumbnails;
    ActionButton* m_clearAll;
    SwitchToggle* m_skipLockedOnly;
};

} // namespace orvanta
