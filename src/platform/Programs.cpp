#include "platform/Programs.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

bool IsExecutableFile(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

QByteArray RunningProgramFile()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

QByteArray ResolveProgram(const QByteArray &program)
{
    if (program.isEmpty())
        return {};
    if (program.contains('/'))
        return IsExecutableFile(program) ? program : QByteArray();
    const char *env = std::getenv("PATH");
    const QByteArray path = env ? QByteArray(env) : QByteArray("/usr/local/bin:/usr/bin:/bin");
    for (const QByteArray &dir : path.split(':')) {
        // An empty element means the current folder, as for the shell.
        const QByteArray candidate = (dir.isEmpty() ? QByteArray(".") : dir) + '/' + program;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

namespace {

void ReportAndExit(int fd, int error)
{
    // Only calls that are safe between fork and exec from here on.
    ssize_t n;
    do
        n = ::write(fd, &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::_exit(127);
}

} // namespace

int StartDetachedProgram(const QByteArray &program, const QList<QByteArray> &arguments)
{
    // Everything the child needs is prepared before the fork: after it, in a process with
    // threads, the child may not allocate.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(program);
    for (const QByteArray &a : arguments)
        storage.push_back(a);
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The pipe closes on a successful exec; a failed one writes its errno into it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        // A session of its own, and a second fork so the program is nobody's child here:
        // it outlives this program and leaves no zombie behind.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            ReportAndExit(report[1], errno);
        if (grandchild > 0)
            ::_exit(0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        // Descriptors of this program stay here (the report pipe closes on exec as well).
        ::close_range(3U, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(argv[0], argv.data());
        ReportAndExit(report[1], errno);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do
        n = ::read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == ssize_t(sizeof error) ? error : 0;
}
