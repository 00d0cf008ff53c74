#pragma once

#include <functional>
#include <memory>
#include <sys/types.h>

namespace orvanta {

class TrashService;

// What a compression service writes through and trashes with.
struct CompressionEnvironment {
    std::shared_ptr<TrashService> trash; // the system's Trash when null
    // The write call of every copy; tests make the disk fill up through it.
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
};

} // namespace orvanta
