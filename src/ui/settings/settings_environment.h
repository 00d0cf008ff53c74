#pragma once

#include "state/session_manager.h"

namespace orvanta {

class SearchIndex;

// What the settings window works on besides AppState. The defaults are the application's own:
// the shared session writer and access registry, and the default search index. The thumbnail
// cache needs nothing here: every cache instance uses the one disk folder, and the window makes
// its own for each measurement or clearing.
struct SettingsEnvironment {
    SessionEnvironment session;
    SearchIndex* searchIndex = nullptr;
};

} // namespace orvanta
