#include "platform/host/video_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace pc {

std::string unusableVideoDescriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return "DEMO_VIDEO_FD: descriptor " + std::to_string(descriptor) + " is not open";
    }
    const int access = fcntl(descriptor, F_GETFL) & O_ACCMODE;
    if (!S_ISFIFO(status.st_mode) && !S_ISREG(status.st_mode) && !S_ISSOCK(status.st_mode)) {
        return "DEMO_VIDEO_FD: descriptor " + std::to_string(descriptor) +
               " is not a pipe, FIFO or file";
    }
    if (access != O_WRONLY && access != O_RDWR) {
        return "DEMO_VIDEO_FD: descriptor " + std::to_string(descriptor) +
               " is not open for writing";
    }
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return {};
}

// SIGPIPE is held back for the write and a pending one taken.
int writeAllTo(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    int error = 0;
    while (size > 0) {
        const ssize_t wrote = write(descriptor, bytes, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = wrote == 0 ? ENOSPC : errno;
            break;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    if (error == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

}  // namespace pc
