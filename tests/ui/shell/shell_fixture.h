/*
 * Holds the set-up shared by the shell tests: the state, the routines working on it and a window
 * built on request.
 */
#pragma once

#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/restore_routine.h"
#include "state/update_manager.h"
#include "support/scripted_dialogs.h"
#include "ui/kit/animations.h"
#include "ui/kit/theme.h"
#include "ui/shell/main_window.h"
#include "ui/shell/screen_context.h"

#include <QApplication>

#include <memory>

namespace orvanta::test {

// One main window over its own state, with a dialog service that answers at once.
struct ShellFixture {
    explicit ShellFixture(int answer = -1)
        : dialogs(answer)
    {
        // Needs a running QApplication, as the theme is applied to qApp.
        Animations::setSpeedFactor(0);
        Theme::apply(*qApp);
    }

    MainWindow& window()
    {
        // Built on first call, so a test can fill the state beforehand.
        if (!m_window)
            m_window = std::make_unique<MainWindow>(context());
        return *m_window;
    }
    ScreenContext context() { return {state, imports, restores, updates, dialogs}; }

    ScriptedDialogs dialogs;
    AppState state;
    ImportRoutine imports{state};
    RestoreRoutine restores{state};
    UpdateManager updates;

private:
    // Declared last, so it is destroyed before the state and routines it uses.
    std::unique_ptr<MainWindow> m_window;
};

} // namespace orvanta::test
