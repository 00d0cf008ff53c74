/*
 * Converts an organisation plan and its parts to JSON objects and back, and works out two values
 * from them: a move's path below the destination and the bytes freed by removing duplicates.
 * Writing starts at the plan and goes down through its lists to the single records, and reading
 * follows the same shape through one reader per object. Each key is spelled once in a writer and
 * once in the matching reader, so the two must change together or a written plan no longer reads
 * back.
 */
#include "organizer/organization_plan.h"

#include "organizer/organizer_json.h"

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Needs a toJson overload for the element type, picked at compile time. The list's order is kept,
// which matters for moves because sidecars follow their main file. An empty list gives an empty
// array, so its key is still written and a later read finds it.
template <class T>
QJsonArray recordArray(const QList<T>& list)
{
    QJsonArray array;
    for (const T& element : list)
        array.append(toJson(element));
    return array;
}

} // namespace

QString PlannedMove::relativePath() const
{
    // Joining with an empty folder would put a slash in front and make the path look absolute: ""
    // and "a.jpg" must give "a.jpg", while "x/y" and "a.jpg" give "x/y/a.jpg".
    return destinationPath.isEmpty() ? newFilename : destinationPath + u'/' + newFilename;
}

// The kept copy is not counted: with three copies of 4,000 bytes, two stand in the removing list
// and add 8,000. Without duplicates the sum is 0. The count is widened before the multiplication,
// so the product is 64-bit on every platform.
std::int64_t OrganizationPlan::spaceSaved() const
{
    std::int64_t total = 0;
    for (const auto& removal : duplicatesToRemove)
        total += std::int64_t(removal.removing.size()) * removal.fileSize;
    return total;
}

QJsonObject toJson(const PlannedMove& move)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(move.id));
    o.insert(u"sourceURL"_s, json::urlValue(move.sourceURL));
    o.insert(u"destinationPath"_s, move.destinationPath);
    o.insert(u"newFilename"_s, move.newFilename);
    o.insert(u"analysis"_s, toJson(move.analysis));
    o.insert(u"isIncluded"_s, move.isIncluded);
    return o;
}

QJsonObject toJson(const PlannedDuplicateRemoval& removal)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(removal.id));
    o.insert(u"keeping"_s, json::urlValue(removal.keeping));
    o.insert(u"removing"_s, json::arrayOf(removal.removing, json::urlValue));
    // On some platforms std::int64_t is long while qint64 is long long; the cast picks the integer
    // constructor where the call would otherwise be ambiguous.
    o.insert(u"fileSize"_s, QJsonValue(qint64(removal.fileSize)));
    return o;
}

QJsonObject toJson(const PlanConflict& conflict)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(conflict.id));
    o.insert(u"description"_s, conflict.description);
    o.insert(u"affectedFiles"_s, json::arrayOf(conflict.affectedFiles, json::urlValue));
    o.insert(u"resolution"_s, json::enumValue(conflict.resolution));
    return o;
}

QJsonObject toJson(const PlanWarning& warning)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(warning.id));
    o.insert(u"message"_s, warning.message);
    o.insert(u"severity"_s, json::enumValue(warning.severity));
    return o;
}

QJsonObject toJson(const OrganizationPlan& plan)
{
    QJsonObject o;
    o.insert(u"config"_s, toJson(plan.config));
    o.insert(u"moves"_s, recordArray(plan.moves));
    // Plain strings need no record conversion, so this list bypasses recordArray.
    o.insert(u"foldersToCreate"_s, QJsonArray::fromStringList(plan.foldersToCreate));
    o.insert(u"duplicatesToRemove"_s, recordArray(plan.duplicatesToRemove));
    o.insert(u"conflicts"_s, recordArray(plan.conflicts));
    o.insert(u"warnings"_s, recordArray(plan.warnings));
    return o;
}

template <>
Decoded<PlannedMove> fromJson<PlannedMove>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    PlannedMove m;
    m.id = in.required(u"id"_s, json::readUuid);
    m.sourceURL = in.required(u"sourceURL"_s, json::readUrl);
    m.destinationPath = in.required(u"destinationPath"_s, json::readString);
    m.newFilename = in.required(u"newFilename"_s, json::readString);
    m.analysis = in.required(u"analysis"_s, json::readRecord<FileAnalysis>);
    // The struct's default of true does not stand in for a missing key, since this field is
    // required like the others.
    m.isIncluded = in.required(u"isIncluded"_s, json::readBool);
    // One check covers all the reads above, which run on even after one has failed. The
    // half-filled move is then dropped and the reader's error returned in its place.
    if (!in.ok())
        return std::unexpected(in.error());
    return m;
}

template <>
Decoded<PlannedDuplicateRemoval> fromJson<PlannedDuplicateRemoval>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    // The two stamp members keep their empty defaults here. As the defaulted comparison includes
    // them, a removal that carried stamps does not equal its own copy read back from JSON.
    PlannedDuplicateRemoval r;
    r.id = in.required(u"id"_s, json::readUuid);
    r.keeping = in.required(u"keeping"_s, json::readUrl);
    r.removing = in.required(u"removing"_s, json::listOf(json::readUrl));
    r.fileSize = in.required(u"fileSize"_s, json::readInt64);
    if (!in.ok())
        return std::unexpected(in.error());
    return r;
}

template <>
Decoded<PlanConflict> fromJson<PlanConflict>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    PlanConflict c;
    c.id = in.required(u"id"_s, json::readUuid);
    c.description = in.required(u"description"_s, json::readString);
    c.affectedFiles = in.required(u"affectedFiles"_s, json::listOf(json::readUrl));
    // The enum is read by the counterpart of the enumValue call that wrote it.
    c.resolution = in.required(u"resolution"_s, json::readEnum<ConflictResolution>);
    if (!in.ok())
        return std::unexpected(in.error());
    return c;
}

template <>
Decoded<PlanWarning> fromJson<PlanWarning>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    PlanWarning w;
    w.id = in.required(u"id"_s, json::readUuid);
    w.message = in.required(u"message"_s, json::readString);
    w.severity = in.required(u"severity"_s, json::readEnum<WarningSeverity>);
    if (!in.ok())
        return std::unexpected(in.error());
    return w;
}

template <>
Decoded<OrganizationPlan> fromJson<OrganizationPlan>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    OrganizationPlan p;
    p.config = in.required(u"config"_s, json::readRecord<OrganizationConfig>);
    // The record readers build on the fromJson specialisations, which must be declared before this
    // use; the header does that.
    p.moves = in.required(u"moves"_s, json::listOf(json::readRecord<PlannedMove>));
    p.foldersToCreate = in.required(u"foldersToCreate"_s, json::listOf(json::readString));
    p.duplicatesToRemove = in.required(u"duplicatesToRemove"_s,
                                       json::listOf(json::readRecord<PlannedDuplicateRemoval>));
    p.conflicts = in.required(u"conflicts"_s, json::listOf(json::readRecord<PlanConflict>));
    p.warnings = in.required(u"warnings"_s, json::listOf(json::readRecord<PlanWarning>));
    // Lists decoded before an error are discarded with the plan, so a caller gets a whole plan or
    // an error.
    if (!in.ok())
        return std::unexpected(in.error());
    return p;
}

} // namespace orvanta
