#include "vfs/atomic_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

using Folder = std::map<std::string, std::string>;  // every entry by name, with its bytes

Folder folder(const TempDir& dir) {
  Folder f;
  for (const auto& e : fs::directory_iterator(dir.path()))
    f[e.path().filename().string()] = read_file(e.path().string());
  return f;
}

// The old set has no ".cpg": the new one adds it.
const Folder kOld = {{"Vias.dbf", "old dbf"}, {"Vias.shp", "old shp"}, {"Vias.shx", "old shx"}};
const Folder kNew = {
    {"Vias.cpg", "UTF-8"}, {"Vias.dbf", "new dbf"}, {"Vias.shp", "new shp"}, {"Vias.shx", "new shx"}};
// Journal written, three old files aside, four new ones in, journal removed.
constexpr int kSteps = 1 + 3 + 4 + 1;

int stop_at;

// Commits the new set, stopped for good at step `stop` (0: not stopped).
int commit_new(const TempDir& dir, int stop) {
  std::vector<std::unique_ptr<vfs::AtomicFile>> files;
  std::vector<vfs::AtomicFile*> set;
  for (const auto& [name, bytes] : kNew) {
    files.push_back(std::make_unique<vfs::AtomicFile>(dir.file(name)));
    if (!files.back()->write(bytes)) return 1;
    set.push_back(files.back().get());
  }
  stop_at = stop;
  vfs::commit_set_step = [](int step) {
    if (step == stop_at) ::kill(::getpid(), SIGKILL);
  };
  return vfs::commit_set(set) ? 0 : 2;
}

void put(const TempDir& dir, const Folder& contents) {
  fs::remove_all(dir.path());
  fs::create_directory(dir.path());
  for (const auto& [name, bytes] : contents) write_file(dir.file(name), bytes);
}

TEST(FileSet, CommitReplacesTheSetAndLeavesNothingElse) {
  TempDir dir;
  put(dir, kOld);
  EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, 0); }), 0);
  EXPECT_EQ(folder(dir), kNew);
}

// Killed after every step: the folder holds the old set or the new one, or,
// once the next run has recovered it, one of them and nothing else. Up to
// the journal the old set stays; from the last rename in, the new one.
TEST(FileSet, AKillAfterAnyStepLeavesOneWholeSetOnceRecovered) {
  TempDir dir;
  for (int stop = 1; stop <= kSteps; ++stop) {
    SCOPED_TRACE("killed after step " + std::to_string(stop));
    put(dir, kOld);
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, stop); }), -1);
    const Folder left = folder(dir);
    if (stop == kSteps) {
      EXPECT_EQ(left, kNew);
    }
    vfs::recover_sets(dir.path());
    EXPECT_EQ(folder(dir), stop < 1 + 3 + 4 ? kOld : kNew);
    // Recovering again changes nothing, and the next commit goes through.
    vfs::recover_sets(dir.path());
    EXPECT_EQ(folder(dir), stop < 1 + 3 + 4 ? kOld : kNew);
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, 0); }), 0);
    EXPECT_EQ(folder(dir), kNew);
  }
}

// A commit still running holds its journal: another run's recovery leaves
// its files alone, and a second commit of the same set waits for it.
TEST(FileSet, ACommitStillRunningIsLeftAlone) {
  TempDir dir;
  put(dir, kOld);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  static int signal_fd;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    signal_fd = pipe_fds[1];
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> set;
    for (const auto& [name, bytes] : kNew) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir.file(name)));
      if (!files.back()->write(bytes)) ::_exit(1);
      set.push_back(files.back().get());
    }
    vfs::commit_set_step = [](int step) {
      if (step != 3) return;  // two old files aside
      if (::write(signal_fd, "x", 1) != 1) ::_exit(3);
      ::pause();
    };
    ::_exit(vfs::commit_set(set) ? 0 : 2);
  }
  ::close(pipe_fds[1]);
  char c = 0;
  ASSERT_EQ(::read(pipe_fds[0], &c, 1), 1);
  ::close(pipe_fds[0]);
  const Folder stopped = folder(dir);
  vfs::recover_sets(dir.path());
  EXPECT_EQ(folder(dir), stopped);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  vfs::recover_sets(dir.path());
  EXPECT_EQ(folder(dir), kOld);
}

}  // namespace
