#pragma once

#include "common/new_file.h"

#include <QString>

#include <optional>

namespace orvanta {

class TrashService;

// Clears the name a verified copy is about to take. Nothing proves that a file at that name is
// ours, so it goes to the Trash, never deleted. Returns the error that stops the publishing
// when the Trash refuses it; nothing when the name is free.
std::optional<NewFileError> trashFileInTheWay(TrashService& trash, const QString& path);

} // namespace orvanta
