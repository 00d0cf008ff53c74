#pragma once

#include "model/photo_item.h"

#include <QList>

#include <vector>

namespace orvanta {

// For each photo of the list, whether an earlier photo is the same item: the same file (same
// device and inode, or the same canonical path while the file cannot be read) or the same
// library asset. Such a repeat counts once, so a file is never grouped with itself. Reads the
// file system; call it off the GUI thread.
std::vector<bool> repeatedPhotos(const QList<PhotoItem>& photos);

} // namespace orvanta
