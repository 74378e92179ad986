// The video stream's descriptor through the C runtime: a pipe or a file open for writing. The
// runtime cannot tell how a descriptor was opened, so a read-only one fails at its first write;
// a reader that went away fails the write (EPIPE) with no signal to hold back.
#include "platform/host/video_descriptor.h"

#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace pc {

std::string unusableVideoDescriptor(int descriptor) {
    struct _stat64 status {};
    if (_fstat64(descriptor, &status) != 0) {
        return "DEMO_VIDEO_FD: descriptor " + std::to_string(descriptor) + " is not open";
    }
    if ((status.st_mode & _S_IFIFO) == 0 && (status.st_mode & _S_IFREG) == 0) {
        return "DEMO_VIDEO_FD: descriptor " + std::to_string(descriptor) +
               " is not a pipe, FIFO or file";
    }
    return {};
}

int writeAllTo(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const unsigned int chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
        const int wrote = _write(descriptor, bytes, chunk);
        if (wrote <= 0) {
            return wrote == 0 ? ENOSPC : errno;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace pc
