#pragma once

#include "state/organization_system.h"

#include <QString>

namespace orvanta {

// What the screens show of each organisation system, and the folder template it starts from.
QString displayName(OrganizationSystem system);
// The symbol name of the system's icon.
QString iconName(OrganizationSystem system);
// The folder template the wizard writes into the settings when the system is chosen.
QString defaultFolderTemplate(OrganizationSystem system);
// The one-line description of the system picker.
QString summary(OrganizationSystem system);

} // namespace orvanta
