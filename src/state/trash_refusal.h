#pragma once

#include "platform/trash.h"

#include <QList>
#include <QString>

namespace orvanta {

// A file that a move to the Trash left where it was, and why.
struct TrashRefusal {
    QString photoID;
    QString path; // the local path it was asked to move
    TrashFailure failure;

    QString fileName() const;
    // Why, in a few words after the file's name: "changed since it was compared", "no longer
    // exists", "no permission", "on a volume without a Trash", or the system's own text.
    QString reasonText() const;
};

using TrashRefusals = QList<TrashRefusal>;

} // namespace orvanta
