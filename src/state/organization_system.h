/*
 * Names the library layouts and pairs each with a text equal to its enumerator name, which
 * enumTexts() hands out as a span.
 */
#pragma once

#include "common/raw_enum.h"

#include <span>

namespace orvanta {

// The ways the organiser can lay out a library.
enum class OrganizationSystem { chronological, eventBased, cameraFirst, flatChronological, custom };

inline constexpr EnumText<OrganizationSystem> kOrganizationSystemTexts[] = {
    {OrganizationSystem::chronological, u"chronological"},
    {OrganizationSystem::eventBased, u"eventBased"},
    {OrganizationSystem::cameraFirst, u"cameraFirst"},
    {OrganizationSystem::flatChronological, u"flatChronological"},
    {OrganizationSystem::custom, u"custom"},
};
constexpr std::span<const EnumText<OrganizationSystem>> enumTexts(OrganizationSystem)
{
    // The unnamed parameter only selects this overload by its type; its value is never read.
    return kOrganizationSystemTexts;
}

} // namespace orvanta
