/*
 * Presents a photo list as a table and turns changes of that list into the smallest notice that
 * fits. The list is either AppState's live one or the model's own, and list() picks between them.
 * Beside it the model keeps a snapshot of ids and flags, which is what the views have been told.
 * When the list changes, listChanged compares it with the snapshot, brings the snapshot up to date
 * and sends data changes, an insert or a reset. Row counts and id lookups go by the snapshot,
 * while the texts are read from the list itself.
 */
#include "ui/browse/photo_list_model.h"

#include "common/byte_count_formatter.h"
#include "state/app_state.h"

#include <QLocale>
#include <QSize>

#include <algorithm>

namespace orvanta {

namespace {
// Separate bits, so both flags fit in one byte: a photo both marked and locked gives 3, and one
// comparison notices a change of either.
constexpr quint8 kMarked = 1;
constexpr quint8 kLocked = 2;
// More changed rows than this are announced as one change of everything.
constexpr int kSingleChangesLimit = 256;
} // namespace

PhotoListModel::PhotoListModel(AppState& appState, QObject* parent)
    : QAbstractTableModel(parent)
    , m_appState(appState)
    , m_followsAppState(true)
{
    // Taken at once so that photos already in AppState count as rows without waiting for a signal.
    takeSnapshot();
    // A change of flags in place names its photos first; the photosChanged after it then has
    // nothing left to do.
    connect(&m_appState, &AppState::photoFlagsChanged, this, &PhotoListModel::photosFlagsChanged);
    connect(&m_appState, &AppState::photosChanged, this, [this] {
        if (!m_appState.isFlagsOnlyChange())
            listChanged();
    });
}

// Connects to nothing and starts with no rows; they come with the first setPhotos().
PhotoListModel::PhotoListModel(AppState& appState, OwnList, QObject* parent)
    : QAbstractTableModel(parent)
    , m_appState(appState)
    , m_followsAppState(false)
{
}

void PhotoListModel::setPhotos(QList<PhotoItem> photos)
{
    // A model that follows AppState ignores the call, since list() would never read m_ownList.
    if (m_followsAppState)
        return;
    m_ownList = std::move(photos);
    listChanged();
}

const QList<PhotoItem>& PhotoListModel::list() const
{
    return m_followsAppState ? m_appState.photos() : m_ownList;
}

quint8 PhotoListModel::flagsOf(const PhotoItem& item)
{
    return (item.isMarked ? kMarked : 0) | (item.isLocked ? kLocked : 0);
}

// Sends no signals: once views are attached, it must run inside a model reset. The id lookup is
// only marked stale here and is rebuilt by the next rowOf().
void PhotoListModel::takeSnapshot()
{
    const QList<PhotoItem>& photos = list();
    m_ids.clear();
    m_ids.reserve(photos.size());
    m_flags.clear();
    m_flags.reserve(static_cast<size_t>(photos.size()));
    for (const PhotoItem& item : photos) {
        m_ids.append(item.id);
        m_flags.push_back(flagsOf(item));
    }
    m_rowOfIDValid = false;
}

void PhotoListModel::listChanged()
{
    const QList<PhotoItem>& photos = list();
    const qsizetype before = m_ids.size();
    const qsizetype now = photos.size();
    // The ids the snapshot copied share their text with the list's: comparing where the text
    // lives settles almost every row without reading it.
    const auto sameID = [](const QString& a, const QString& b) {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    };
    // The old ids must be an unchanged prefix of the new list. From a, b, c to a, b, c, d is an
    // append; a removed, moved or replaced photo breaks the prefix and ends in a reset. An empty
    // snapshot counts as a prefix, so a first filling is an insert.
    bool keptOrder = now >= before;
    for (qsizetype i = 0; keptOrder && i < before; ++i)
        keptOrder = sameID(photos[i].id, m_ids[i]);
    if (!keptOrder) {
        beginResetModel();
        takeSnapshot();
        endResetModel();
        return;
    }

    // The same rows in the same order: only flags can have changed.
    std::vector<int> changed;
    for (qsizetype i = 0; i < before; ++i) {
        const quint8 flags = flagsOf(photos[i]);
        if (flags == m_flags[static_cast<size_t>(i)])
            continue;
        // The stored flags are updated before the notices below go out, and a row left stale would
        // be announced again at the next comparison.
        m_flags[static_cast<size_t>(i)] = flags;
        changed.push_back(static_cast<int>(i));
    }
    const int lastColumn = columnCount_ - 1;
    if (static_cast<int>(changed.size()) > kSingleChangesLimit) {
        // Only the rows known before are named; appended ones are not part of the model until the
        // insert below.
        Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(before) - 1, lastColumn));
    } else {
        for (int row : changed)
            Q_EMIT dataChanged(index(row, 0), index(row, lastColumn));
    }

    if (now > before) {
        // The snapshot grows between the begin and end calls because rowCount() reads it. Going
        // from 100 to 130 photos inserts rows 100 to 129.
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(now) - 1);
        for (qsizetype i = before; i < now; ++i) {
            m_ids.append(photos[i].id);
            m_flags.push_back(flagsOf(photos[i]));
            // A lookup already built is extended rather than rebuilt. An id that is present keeps
            // its earlier row, the same rule rowOf() follows.
            if (m_rowOfIDValid && !m_rowOfID.contains(photos[i].id))
                m_rowOfID.insert(photos[i].id, static_cast<int>(i));
        }
        endInsertRows();
    }
}

void PhotoListModel::photosFlagsChanged(const QList<QString>& ids)
{
    const QList<PhotoItem>& photos = list();
    // 256 ids still get a notice each; 257 take the single pass.
    if (ids.size() > kSingleChangesLimit) {
        // Many rows at once: one pass over the flags and one notice for every row is cheaper
        // than a lookup and a notice per row.
        const qsizetype rows = std::min<qsizetype>(m_ids.size(), photos.size());
        // With no rows, the last row below would be -1 and the notice would carry invalid indexes.
        if (rows == 0)
            return;
        for (qsizetype i = 0; i < rows; ++i)
            m_flags[static_cast<size_t>(i)] = flagsOf(photos[i]);
        Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(rows) - 1, columnCount_ - 1));
        return;
    }
    for (const QString& id : ids) {
        const auto row = rowOf(id);
        // Ids without a row are skipped. The row comes from the snapshot, so it is also checked
        // against the list, which may be shorter by now.
        if (!row || *row >= photos.size())
            continue;
        // Keeping the snapshot in step here stops a later listChanged from reporting the same
        // change again.
        m_flags[static_cast<size_t>(*row)] = flagsOf(photos[*row]);
        Q_EMIT dataChanged(index(*row, 0), index(*row, columnCount_ - 1));
    }
}

int PhotoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int PhotoListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

const PhotoItem* PhotoListModel::photoAtRow(int row) const
{
    const QList<PhotoItem>& photos = list();
    // The views are told about a change right after it: until then the rows they know are the
    // snapshot's.
    if (row < 0 || row >= m_ids.size() || row >= photos.size())
        return nullptr;
    // Points into the list itself, so it must not be kept across a change of the photos.
    return &photos[row];
}

std::optional<int> PhotoListModel::rowOf(const QString& id) const
{
    if (!m_rowOfIDValid) {
        m_rowOfID.clear();
        m_rowOfID.reserve(m_ids.size());
        // Filled from the last row to the first, so that for a repeated id the earliest row is
        // written last and wins: an id at rows 2 and 7 answers 2.
        for (qsizetype i = m_ids.size() - 1; i >= 0; --i)
            m_rowOfID.insert(m_ids[i], static_cast<int>(i));
        m_rowOfIDValid = true;
    }
    const auto found = m_rowOfID.constFind(id);
    if (found == m_rowOfID.cend())
        return std::nullopt;
    return *found;
}

QString PhotoListModel::plainToolTip(const QString& text)
{
    // Tooltips read markup when they look like it; an escaped text inside a paragraph shows
    // exactly as it is, spaces included.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString PhotoListModel::dimensionsText(const PhotoItem& item)
{
    return QStringLiteral("%1 × %2").arg(item.pixelWidth).arg(item.pixelHeight);
}

QString PhotoListModel::sizeText(const PhotoItem& item)
{
    return ByteCountFormatter::string(item.fileSize, ByteCountFormatter::Unit::gigabytes);
}

QString PhotoListModel::dateText(const PhotoItem& item)
{
    if (!item.creationDate || !item.creationDate->isValid())
        return QStringLiteral("—");
    // The pattern fixes the order of the parts; the locale supplies the month's name.
    return QLocale().toString(item.creationDate->toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const
{
    const PhotoItem* item = index.isValid() ? photoAtRow(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case nameColumn:
            return item->fileName;
        case dimensionsColumn:
            return dimensionsText(*item);
        case sizeColumn:
            return sizeText(*item);
        case dateColumn:
            return dateText(*item);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return index.column() == nameColumn ? QVariant(plainToolTip(item->fileName)) : QVariant();
    default:
        // Other roles describe the photo as a whole and give the same answer in every column.
        return photoRoleData(*item, role);
    }
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep Qt's defaults, which number the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case nameColumn:
        return QStringLiteral("Name");
    case dimensionsColumn:
        return QStringLiteral("Dimensions");
    case sizeColumn:
        return QStringLiteral("Size");
    case dateColumn:
        return QStringLiteral("Date");
    default:
        return {};
    }
}

} // namespace orvanta
