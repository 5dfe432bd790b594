#include "platform/process/program_launcher.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace process {
namespace {

// Closes a descriptor once, whatever path leaves the scope.
class Fd {
  public:
    Fd() = default;
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// Writes all of `bytes`; false on an error. A child that exited before reading has closed its
// end: the write then fails with EPIPE, and the SIGPIPE it raises is blocked on this thread and
// taken back, so it never ends this process whatever the process's own signal settings.
bool writeAll(int fd, const std::string& bytes) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) {
                const timespec noWait{};
                while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
                }
            }
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Waits for the child in the background so that it does not stay a zombie after it exits.
void reapLater(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

LaunchResult launchProgram(const LaunchRequest& request) {
    LaunchResult result;
    Fd readEnd;
    Fd writeEnd;
    if (request.standardInput) {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            result.errorNumber = errno;
            return result;
        }
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
    }

    posix_spawn_file_actions_t actions;
    if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
        result.errorNumber = rc;
        return result;
    }
    int rc = 0;
    // dup2 clears close-on-exec on the new descriptor 0; every descriptor from 3 up is closed,
    // the pipe's ends included.
    if (readEnd.get() >= 0) rc = posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::vector<std::string> argv_storage;
    argv_storage.reserve(request.arguments.size() + 1);
    argv_storage.push_back(request.program.string());
    argv_storage.insert(argv_storage.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    argv.reserve(argv_storage.size() + 1);
    for (std::string& item : argv_storage) argv.push_back(item.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (rc == 0)
        rc = ::posix_spawn(&pid, argv_storage.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.errorNumber = rc;
        return result;
    }
    result.started = true;
    result.pid = pid;
    reapLater(pid);

    // The child holds its copy of the read end; the text goes in and the pipe closes, so the
    // child reads its bytes and then end of file. A text of a few hundred bytes fits the pipe's
    // buffer, so this never waits on the child.
    readEnd.reset();
    if (writeEnd.get() >= 0) {
        writeAll(writeEnd.get(), *request.standardInput);
        writeEnd.reset();
    }
    return result;
}

bool isExecutableFile(const std::filesystem::path& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(program.c_str(), X_OK) == 0;
}

}  // namespace process
