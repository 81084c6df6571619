// qvdump against the floor (floor.h: inflating with minizip the XML parts
// that qvdump's walk reads and parsing each with pugixml), per package kind,
// both measured in the same run so that a busy machine slows both alike:
//   qvdump_vs_floor/KIND       in process: qvdump's work (the package opened,
//                              its document properties and every shape the
//                              package drivers reach, printed to /dev/null)
//                              and the floor work, package by package;
//   process_vs_floor/KIND      one process per package, start-up included:
//                              qvdump FILE against qv_floor FILE, the CPU time
//                              (user and system) of each child;
//   startup_vs_floor           qvdump --version against qv_floor --version,
//                              a program that links pugixml and minizip only.
// `ratio` is qvdump's CPU time over the floor's; --benchmark_repetitions=3
// gives medians. Packages: ../shared/corpus when present (the encrypted and
// damaged ones left out), else samples/ and tests/data.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dump_props.h"
#include "dump_shapes.h"
#include "floor.h"
#include "host_recorder.h"
#include "qvdump_package.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string kindOf(const fs::path &path) {
  const std::string ext = path.extension().string();
  return ext.size() > 1 ? ext.substr(1) : "";
}

// The paths of the packages of each kind that open (an encrypted or damaged one does not).
std::map<std::string, std::vector<std::string>> &packages() {
  static std::map<std::string, std::vector<std::string>> byKind = [] {
    std::map<std::string, std::vector<std::string>> found;
    std::vector<fs::path> roots;
    if (fs::is_directory(QV_CORPUS)) {
      roots = {QV_CORPUS};
    } else {
      roots = {fs::path(QV_SOURCE_DIR) / "samples", fs::path(QV_SOURCE_DIR) / "tests" / "data"};
    }
    for (const fs::path &root : roots) {
      for (const auto &file : fs::recursive_directory_iterator(root)) {
        const std::string kind = kindOf(file.path());
        if (kind != "pptx" && kind != "xlsx" && kind != "docx") continue;
        QvPackage opened;
        std::string why;
        if (!qvOpenPackage(file.path().c_str(), nullptr, &opened, &why)) continue;
        qvClosePackage(&opened);
        found[kind].push_back(file.path().string());
      }
    }
    for (auto &kind : found) std::sort(kind.second.begin(), kind.second.end());
    return found;
  }();
  return byKind;
}

FILE *nullSink() {
  static FILE *sink = std::fopen("/dev/null", "w");
  return sink;
}

// What qvdump FILE does between its start-up and its exit.
void qvdumpWork(const std::string &path) {
  QvPackage package;
  std::string why;
  if (!qvOpenPackage(path.c_str(), nullptr, &package, &why)) return;
  HostRecorder host;
  dumpDocProps(package.root, host.table(), host.word1(), host.word2(), false, nullSink());
  dumpShapes(package.root, host, false, false, nullSink());
  qvClosePackage(&package);
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval &t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs the program with one argument, its output to /dev/null; the CPU time
// (user and system) the child took, or a negative number when it failed.
double childCpuSeconds(const char *program, const std::string &argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char *argv[] = {const_cast<char *>(program), const_cast<char *>(argument.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void report(benchmark::State &state, size_t packages, double qvdump, double floor) {
  const double n = static_cast<double>(state.iterations());
  state.counters["packages"] = static_cast<double>(packages);
  state.counters["qvdump_ms"] = qvdump / n * 1e3;
  state.counters["floor_ms"] = floor / n * 1e3;
  state.counters["ratio"] = floor > 0 ? qvdump / floor : 0;
}

void BM_InProcess(benchmark::State &state, std::string kind) {
  const std::vector<std::string> &list = packages()[kind];
  double qvdump = 0, floor = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string &path : list) {
      const double start = threadCpuSeconds();
      qvdumpWork(path);
      const double middle = threadCpuSeconds();
      bytes = floorWork(path, kind);
      benchmark::DoNotOptimize(bytes);
      qvdump += middle - start;
      floor += threadCpuSeconds() - middle;
    }
  }
  report(state, list.size(), qvdump, floor);
}

void BM_Process(benchmark::State &state, std::string kind) {
  const std::vector<std::string> &list = packages()[kind];
  double qvdump = 0, floor = 0;
  for (auto _ : state) {
    for (const std::string &path : list) {
      const double ours = childCpuSeconds(QVDUMP_PATH, path), theirs = childCpuSeconds(QV_FLOOR_PATH, path);
      if (ours < 0 || theirs < 0) {
        state.SkipWithError(("cannot run on " + path).c_str());
        return;
      }
      qvdump += ours;
      floor += theirs;
    }
  }
  report(state, list.size(), qvdump, floor);
}

void BM_StartUp(benchmark::State &state) {
  double qvdump = 0, floor = 0;
  for (auto _ : state) {
    const double ours = childCpuSeconds(QVDUMP_PATH, "--version"), theirs = childCpuSeconds(QV_FLOOR_PATH, "--version");
    if (ours < 0 || theirs < 0) {
      state.SkipWithError("cannot run --version");
      return;
    }
    qvdump += ours;
    floor += theirs;
  }
  report(state, 0, qvdump, floor);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  for (const auto &[kind, list] : packages()) {
    benchmark::RegisterBenchmark(("qvdump_vs_floor/" + kind).c_str(), BM_InProcess, kind)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto &[kind, list] : packages()) {
    // Processes vary more from run to run than work in process: more of them.
    benchmark::RegisterBenchmark(("process_vs_floor/" + kind).c_str(), BM_Process, kind)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2);
  }
  benchmark::RegisterBenchmark("startup_vs_floor", BM_StartUp)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
