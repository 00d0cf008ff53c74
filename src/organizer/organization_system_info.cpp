/*
 * Gives each organisation system its fixed texts, its symbol name and its starting folder
 * template. The four lookups are independent and share no state, so a new system needs a case in
 * each of them. The template is more than display text: after a successful scan the wizard writes
 * it into its settings, replacing the pattern held there.
 */
#include "organizer/organization_system_info.h"

using namespace Qt::StringLiterals;

namespace orvanta {

QString displayName(OrganizationSystem system)
{
    // There is no default label, so compilers can warn when an enumerator has no case.
    switch (system) {
    case OrganizationSystem::chronological:
        return u"Chronological"_s;
    case OrganizationSystem::eventBased:
        return u"Event-Based"_s;
    case OrganizationSystem::cameraFirst:
        return u"Camera-First"_s;
    case OrganizationSystem::flatChronological:
        return u"Flat Chronological"_s;
    case OrganizationSystem::custom:
        return u"Custom"_s;
    }
    // Reached only by a value outside the cases above, such as one cast from an integer; the
    // result is then a null string.
    return {};
}

QString iconName(OrganizationSystem system)
{
    switch (system) {
    case OrganizationSystem::chronological:
        return u"calendar"_s;
    case OrganizationSystem::eventBased:
        return u"party.popper"_s;
    case OrganizationSystem::cameraFirst:
        return u"camera"_s;
    case OrganizationSystem::flatChronological:
        return u"folder"_s;
    case OrganizationSystem::custom:
        return u"slider.horizontal.3"_s;
    }
    return {};
}

QString defaultFolderTemplate(OrganizationSystem system)
{
    switch (system) {
    case OrganizationSystem::chronological:
    case OrganizationSystem::custom:
        // A custom system starts from the same pattern as the chronological one.
        return u"{year}/{year}-{month}"_s;
    case OrganizationSystem::eventBased:
        return u"{year}/{year}-{month}/{date}_{event}"_s;
    case OrganizationSystem::cameraFirst:
        return u"{camera_short}/{year}/{year}-{month}"_s;
    case OrganizationSystem::flatChronological:
        // Without a slash the pattern names a single level, unlike the nested ones above.
        return u"{date}"_s;
    }
    return {};
}

QString summary(OrganizationSystem system)
{
    switch (system) {
    case OrganizationSystem::chronological:
        // The adjacent literals are joined before the suffix applies, so the space after
        // "multiple" is what keeps the words apart.
        return u"Organizes photos by year and month. Best for large libraries with multiple "
               u"cameras."_s;
    case OrganizationSystem::eventBased:
        return u"Groups photos into auto-detected events based on time and location gaps."_s;
    case OrganizationSystem::cameraFirst:
        return u"Top-level folders by camera model, then chronological underneath."_s;
    case OrganizationSystem::flatChronological:
        return u"Simple date folders. One folder per day with photos inside."_s;
    case OrganizationSystem::custom:
        return u"Define your own folder and file naming templates using tokens."_s;
    }
    return {};
}

} // namespace orvanta
