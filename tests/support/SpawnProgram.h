#pragma once
// Runs a program for a test and collects its output.
//
// Tests start programs through posix_spawn, not QProcess: Qt's QProcess forks with a raw
// clone(CLONE_VM | CLONE_VFORK) that ThreadSanitizer's fork interceptors never see, and the
// child's calls between the clone and exec then run on the parent's sanitizer state in the
// shared address space. Every later mutex in the test process is forgotten by the sanitizer,
// which reports data races on accesses both sides make under the same lock. glibc's
// posix_spawn child calls nothing the sanitizer intercepts, so the engine tests stay usable
// under ThreadSanitizer as one process.
#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

struct TSpawnResult {
    int exitCode = -1; // -1: not started, or ended by a signal
    QByteArray out;
    QByteArray err;
};

// args[0] is the program (searched in PATH when it holds no '/'); every argument keeps its bytes.
inline TSpawnResult SpawnProgram(const QList<QByteArray> &args)
{
    QList<QByteArray> all = args;
    std::vector<char *> argv;
    for (QByteArray &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Standard error goes into a file, so that neither pipe can fill up while the other is read.
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    FILE *err = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(err), 2);
    pid_t pid = 0;
    TSpawnResult r;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    EXPECT_EQ(spawned, 0) << argv[0];
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        r.out.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    std::rewind(err);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
        r.err.append(buffer, qsizetype(n));
    std::fclose(err);
    return r;
}
