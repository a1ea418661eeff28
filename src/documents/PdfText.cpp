#include "documents/PdfText.h"

#include "documents/ArchiveReader.h"
#include "documents/DocumentLimits.h"

#include <QElapsedTimer>
#include <QMutex>

#include <atomic>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QMutex programLock;
QByteArray &ProgramSetting()
{
    static QByteArray program = "pdftotext";
    return program;
}

// A missing pdftotext is said once, naming the package that brings it; every PDF after that is
// passed over without a line of its own.
std::atomic<bool> missingTold{false};

const QString &MissingText()
{
    static const QString text = QStringLiteral("pdftotext nicht gefunden (Paket poppler-utils installieren)");
    return text;
}

// Logs a PDF's failure; a missing pdftotext only the first time.
void LogFailure(const QByteArray &where, const QString &failure)
{
    if (failure == MissingText() && missingTold.exchange(true))
        return;
    TArchiveReader::LogSkipped(where, failure);
}

struct TFd {
    int fd = -1;
    ~TFd() { Close(); }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// One run of pdftotext: its input is the file (input is its path) or the member fed to its
// standard input (member set, input "-").
// With test, the lines are tested as they come instead of collected: at the first that passes,
// passed is set and pdftotext is stopped, as the rest of its text is not needed.
bool RunPdfToText(const QByteArray &input, TArchiveReader *member, const QByteArray &where,
                  const TDocumentLimits &limits, TDocumentLines &lines, const TPdfLineTest *test = nullptr,
                  bool *passed = nullptr)
{
    TFd outRead, outWrite, inParent, inChild;
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) {
        TArchiveReader::LogSkipped(where, QStringLiteral("pdftotext nicht startbar (%1)").arg(strerror(errno)));
        return false;
    }
    outRead.fd = p[0];
    outWrite.fd = p[1];
    if (member) {
        // A socket, not a pipe, so that a write after pdftotext ended fails with an error
        // (MSG_NOSIGNAL) instead of a SIGPIPE for the whole program.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, p) != 0) {
            TArchiveReader::LogSkipped(where, QStringLiteral("pdftotext nicht startbar (%1)").arg(strerror(errno)));
            return false;
        }
        inParent.fd = p[0];
        inChild.fd = p[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (member)
        posix_spawn_file_actions_adddup2(&actions, inChild.fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that a stop reaches whatever it started too; default signal
    // handling, whatever this program changed.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = PdfToTextProgram();
    // A path that starts with "-" would be read as an option.
    const QByteArray file = input.startsWith('-') && input != "-" ? "./" + input : input;
    const char *argv[] = {program.constData(), "-q", "-enc", "UTF-8", "-eol", "unix", file.constData(), "-", nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, program.constData(), &actions, &attr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    outWrite.Close();
    inChild.Close();
    if (spawned != 0) {
        LogFailure(where, spawned == ENOENT ? MissingText()
                                            : QStringLiteral("pdftotext nicht startbar (%1)").arg(strerror(spawned)));
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = qint64(limits.pdfSeconds) * 1000;
    QByteArray text;
    QByteArray pending; // member data not yet taken by pdftotext
    qsizetype pendingAt = 0;
    bool memberEnded = !member;
    QString failure;
    qsizetype tested = 0;  // with test: where the first untested line begins
    qsizetype scanned = 0; // how far line ends were looked for
    bool found = false;
    // Tests the lines that ended since the last call (the last one too once the text ended),
    // split as SplitPdfText splits them.
    auto testLines = [&](bool ended) {
        for (; scanned <= text.size() && !found; ++scanned) {
            const bool atEnd = scanned == text.size();
            const char c = atEnd ? '\n' : text[scanned];
            if (c != '\n' && c != '\f')
                continue;
            if (atEnd && (!ended || scanned == tested))
                break;
            if (c == '\n' || scanned > tested)
                found = (*test)(QString::fromUtf8(QByteArrayView(text).sliced(tested, scanned - tested)));
            tested = scanned + 1;
        }
    };
    char buffer[65536];
    while (outRead.fd >= 0 && !found) {
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            failure = QStringLiteral("pdftotext brauchte länger als %1 s").arg(limits.pdfSeconds);
            break;
        }
        pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {inParent.fd, POLLOUT, 0}};
        const int n = ::poll(fds, inParent.fd >= 0 ? 2 : 1, int(std::min<qint64>(left, 1000)));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        if (fds[0].revents) {
            const ssize_t got = ::read(outRead.fd, buffer, sizeof buffer);
            if (got > 0) {
                text.append(buffer, got);
                if (text.size() > limits.textBytes) {
                    failure = QStringLiteral("Text größer als %1 Bytes").arg(limits.textBytes);
                    break;
                }
                if (test)
                    testLines(false);
            } else if (got == 0 || errno != EINTR) {
                outRead.Close();
            }
        }
        if (inParent.fd >= 0 && fds[1].revents) {
            if (fds[1].revents & (POLLERR | POLLHUP)) {
                inParent.Close();
                continue;
            }
            if (pendingAt == pending.size() && !memberEnded) {
                pending.resize(65536);
                const qint64 got = member->Read(pending.data(), pending.size());
                pending.resize(std::max<qint64>(got, 0));
                pendingAt = 0;
                if (got <= 0) {
                    memberEnded = true;
                    if (got < 0) {
                        failure = QStringLiteral("PDF nicht vollständig lesbar");
                        break;
                    }
                }
            }
            if (pendingAt < pending.size()) {
                const ssize_t put =
                    ::send(inParent.fd, pending.constData() + pendingAt, size_t(pending.size() - pendingAt),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
                if (put > 0)
                    pendingAt += put;
                else if (put < 0 && errno != EAGAIN && errno != EINTR)
                    inParent.Close();
            } else if (memberEnded) {
                inParent.Close(); // the end of the PDF for pdftotext
            }
        }
    }
    inParent.Close();

    // The text is all read, or given up: then the process (and whatever it started) is ended
    // at once; else it gets what is left of its time to end by itself.
    int status = 0;
    auto stop = [&]() {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    };
    if (!failure.isEmpty() || found)
        stop();
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, failure.isEmpty() && !found ? WNOHANG : 0);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0 && clock.elapsed() >= deadline) {
            failure = QStringLiteral("pdftotext brauchte länger als %1 s").arg(limits.pdfSeconds);
            stop();
        } else if (done == 0) {
            ::usleep(2000);
        }
    }
    if (found) {
        *passed = true;
        return true;
    }
    if (failure.isEmpty()) {
        if (WIFSIGNALED(status))
            failure = QStringLiteral("pdftotext abgestürzt (Signal %1)").arg(WTERMSIG(status));
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && text.isEmpty())
            failure = MissingText();
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failure = QStringLiteral("pdftotext meldet Fehler %1").arg(WEXITSTATUS(status));
    }
    if (!failure.isEmpty()) {
        LogFailure(where, failure);
        return false;
    }
    if (test) {
        testLines(true);
        *passed = found;
        return true;
    }
    SplitPdfText(text, lines);
    return true;
}

} // namespace

void SetPdfToTextProgram(const QByteArray &program)
{
    QMutexLocker lock(&programLock);
    ProgramSetting() = program;
    missingTold = false;
}

void ResetPdfNotices()
{
    missingTold = false;
}

QByteArray PdfToTextProgram()
{
    QMutexLocker lock(&programLock);
    return ProgramSetting();
}

void SplitPdfText(QByteArrayView text, TDocumentLines &lines)
{
    int page = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char c = end ? '\n' : text[i];
        if (c != '\n' && c != '\f')
            continue;
        if (!(end && start == i))
            if (c == '\n' || i > start)
                lines.push_back({QString::fromUtf8(text.sliced(start, i - start)), page});
        if (c == '\f')
            ++page;
        start = i + 1;
    }
}

namespace {
// A PDF the program may not read is said so, not as pdftotext's exit code.
bool Readable(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    TArchiveReader::LogSkipped(path, errno == EACCES ? QStringLiteral("Keine Berechtigung")
                                                     : QStringLiteral("nicht lesbar (%1)").arg(strerror(errno)));
    return false;
}
} // namespace

bool ReadPdfLines(const QByteArray &path, const TDocumentLimits &limits, TDocumentLines &lines)
{
    return Readable(path) && RunPdfToText(path, nullptr, path, limits, lines);
}

bool ReadPdfMemberLines(TArchiveReader &member, const QByteArray &where, const TDocumentLimits &limits,
                        TDocumentLines &lines)
{
    return RunPdfToText("-", &member, where, limits, lines);
}

bool PdfHasLine(const QByteArray &path, const TDocumentLimits &limits, const TPdfLineTest &test)
{
    TDocumentLines unused;
    bool passed = false;
    if (Readable(path))
        RunPdfToText(path, nullptr, path, limits, unused, &test, &passed);
    return passed;
}

bool PdfMemberHasLine(TArchiveReader &member, const QByteArray &where, const TDocumentLimits &limits,
                      const TPdfLineTest &test)
{
    TDocumentLines unused;
    bool passed = false;
    RunPdfToText("-", &member, where, limits, unused, &test, &passed);
    return passed;
}
