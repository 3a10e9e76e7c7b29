#include "vfs/atomic_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "precarga.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

using Folder = std::map<std::string, std::string>;  // every entry by name, with its bytes

Folder folder(const std::string& path) {
  Folder f;
  for (const auto& e : fs::directory_iterator(path)) f[e.path().filename().string()] = read_file(e.path().string());
  return f;
}

// The old set has no ".cpg": the new one adds it.
const Folder kOld = {{"Vias.dbf", "old dbf"}, {"Vias.shp", "old shp"}, {"Vias.shx", "old shx"}};
const Folder kNew = {
    {"Vias.cpg", "UTF-8"}, {"Vias.dbf", "new dbf"}, {"Vias.shp", "new shp"}, {"Vias.shx", "new shx"}};
// Journal written, three old files given their aside names, four new ones
// renamed in (every new file is in from then on), three asides removed,
// journal removed.
constexpr int kAllIn = 1 + 3 + 4;
constexpr int kSteps = kAllIn + 3 + 1;

int stop_at;
void (*at_stop)();
unsigned pause_us;  // how long each step lasts

// Commits the new set into `dir`; at step `stop` (0: none) at_stop runs.
int commit_new(const std::string& dir, int stop = 0, void (*action)() = nullptr) {
  std::vector<std::unique_ptr<vfs::AtomicFile>> files;
  std::vector<vfs::AtomicFile*> set;
  for (const auto& [name, bytes] : kNew) {
    files.push_back(std::make_unique<vfs::AtomicFile>(dir + "/" + name));
    if (!files.back()->write(bytes)) return 1;
    set.push_back(files.back().get());
  }
  stop_at = stop;
  at_stop = action;
  vfs::commit_set_step = [](int step) {
    if (pause_us > 0) ::usleep(pause_us);
    if (step == stop_at) at_stop();
  };
  const vfs::SetCommit done = vfs::commit_set(set);
  vfs::commit_set_step = nullptr;
  return done.status == vfs::SetStatus::committed ? 0 : done.status == vfs::SetStatus::in_use ? 3 : 2;
}

void die() { ::kill(::getpid(), SIGKILL); }

void put(const std::string& dir, const Folder& contents) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, bytes] : contents) write_file(dir + "/" + name, bytes);
}

TEST(FileSet, CommitReplacesTheSetAndLeavesNothingElse) {
  TempDir dir;
  put(dir.path(), kOld);
  EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir.path()); }), 0);
  EXPECT_EQ(folder(dir.path()), kNew);
}

// Killed after every step, the job folder then left in place, renamed, or
// copied (with cp -a, which keeps hard links, or file by file, which does
// not): the next run's recovery in the folder it is given puts back the
// old set or the new one, whole, with nothing else left (no aside, no
// temporary, no journal), and never touches the folder it was copied from.
// Up to the last rename in the old set comes back; from then on the new one.
// A rewrite of one of the targets by another program before the recovery
// never takes a temporary the journal still needs when it sweeps stale
// ones: it settles the set first.
TEST(FileSet, AKillAfterAnyStepIsRecoveredInTheFolderWhereverItWent) {
  enum class Then { stays, renamed, copied, copied_file_by_file, rewritten };
  TempDir root;
  const std::string job = root.file("job"), moved = root.file("moved");
  for (const Then then : {Then::stays, Then::renamed, Then::copied, Then::copied_file_by_file, Then::rewritten}) {
    for (int stop = 1; stop <= kSteps; ++stop) {
      SCOPED_TRACE("killed after step " + std::to_string(stop) + ", folder " + std::to_string(static_cast<int>(then)));
      put(job, kOld);
      fs::remove_all(moved);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(job, stop, die); }), -1);
      std::string where = job;
      if (then == Then::renamed) fs::rename(job, where = moved);
      if (then == Then::copied) {
        ASSERT_EQ(std::system(("cp -a " + job + " " + moved).c_str()), 0);
      }
      if (then == Then::copied_file_by_file) fs::copy(job, moved, fs::copy_options::recursive);
      if (then == Then::copied || then == Then::copied_file_by_file) where = moved;
      const Folder original = then == Then::renamed ? Folder{} : folder(job);
      const Folder& whole = stop < kAllIn ? kOld : kNew;
      if (then == Then::rewritten) {
        vfs::AtomicFile other(where + "/Vias.shx");  // the last one renamed in
        ASSERT_TRUE(other.ok());
      }
      vfs::recover_sets(where);
      EXPECT_EQ(folder(where), whole);
      // Recovering again changes nothing, and the next commit goes through.
      vfs::recover_sets(where);
      EXPECT_EQ(folder(where), whole);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(where); }), 0);
      EXPECT_EQ(folder(where), kNew);
      if (where != job && then != Then::renamed) {
        EXPECT_EQ(folder(job), original);
      }
    }
  }
}

// A recovery killed after any of its own steps (the commit before it killed
// after any step that leaves a journal) leaves a journal that the next
// recovery still settles to the same whole set.
TEST(FileSet, ARecoveryKilledAfterAnyStepIsFinishedByTheNext) {
  TempDir dir;
  for (int stop = 1; stop < kSteps; ++stop) {
    bool ended = false;
    for (int settle_stop = 1; !ended; ++settle_stop) {
      SCOPED_TRACE("commit killed after step " + std::to_string(stop) + ", recovery after step " +
                   std::to_string(settle_stop));
      put(dir.path(), kOld);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir.path(), stop, die); }), -1);
      const int recovered = testsupport::run_in_child([&] {
        stop_at = settle_stop;
        vfs::settle_set_step = [](int step) {
          if (step == stop_at) die();
        };
        vfs::recover_sets(dir.path());
        return 0;
      });
      ended = recovered == 0;
      vfs::recover_sets(dir.path());
      EXPECT_EQ(folder(dir.path()), stop < kAllIn ? kOld : kNew);
      ASSERT_LT(settle_stop, 20);
    }
  }
}

std::string hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// Files that are no whole, valid journal of a set of their own folder, and
// what a journal names outside the folder or outside the set's temporary
// names: recovery leaves them all as they are, and a commit of the set whose
// journal name a foreign file holds is refused, naming it.
TEST(FileSet, RecoveryTouchesNothingButItsOwnSetsFiles) {
  TempDir root;
  const std::string dir = root.file("job"), elsewhere = root.file("elsewhere");
  struct Case {
    const char* name;
    std::string journal, text;
    bool blocks_vias;  // holds the Vias set's journal name
  };
  const std::string informe = elsewhere + "/informe.txt";
  const Case cases[] = {
      {"empty", ".sync.set", "", false},
      {"a word", ".sync.set", "fi", false},
      {"journal head only", ".sync.set", "file set 2\n", false},
      {"absolute paths of the old form", ".Vias.shp.set",
       "file set 1\n" + hex(dir + "/Vias.prj") + " " + hex(dir + "/.Vias.shp.abcdefghijkl") + " " + hex(informe) +
           " 1 1\nend\n",
       true},
      {"a target in another folder", ".Vias.shp.set",
       "file set 2\n" + hex("../elsewhere/informe.txt") + " " + hex(".informe.txt.abcdefghijkl") + " 1\nend\n", true},
      {"a temporary that is no temporary name", ".Vias.shp.set",
       "file set 2\n" + hex("Vias.shp") + " " + hex("Vias.shx") + " 1\nend\n", true},
      {"a journal named for another set", ".sync.set",
       "file set 2\n" + hex("Vias.shp") + " " + hex(".Vias.shp.abcdefghijkl") + " 1\nend\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(dir, kOld);
    put(elsewhere, {{"informe.txt", "someone else's"}, {".informe.txt.abcdefghijkl", "someone else's too"}});
    write_file(dir + "/" + c.journal, c.text);
    write_file(dir + "/.Vias.shx.abcdefghijkl", "a temporary of another set");
    Folder expected = kOld;
    expected[c.journal] = c.text;
    expected[".Vias.shx.abcdefghijkl"] = "a temporary of another set";
    const Folder other = folder(elsewhere);
    vfs::recover_sets(dir);
    EXPECT_EQ(folder(dir), expected);
    EXPECT_EQ(folder(elsewhere), other);
    // A commit of the set: its files' sweeps go through recovery too.
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> set;
    for (const char* name : {"Vias.shp", "Vias.dbf"}) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir + "/" + name));
      ASSERT_TRUE(files.back()->write("new"));
      set.push_back(files.back().get());
    }
    const vfs::SetCommit done = vfs::commit_set(set);
    files.clear();
    EXPECT_EQ(folder(elsewhere), other);
    if (c.blocks_vias) {
      EXPECT_EQ(done.status, vfs::SetStatus::failed);
      EXPECT_EQ(vfs::commit_failure_line(done),
                "ERROR: No se pudo confirmar el juego del diario " + dir + "/.Vias.shp.set\n");
    } else {
      EXPECT_EQ(done.status, vfs::SetStatus::committed);
      expected["Vias.shp"] = expected["Vias.dbf"] = "new";
    }
    EXPECT_EQ(folder(dir), expected);
  }
}

// A file system without locks (flock preloaded to fail with ENOLCK): a
// commit killed after any step is recovered all the same by the next run,
// which says so on the console, and a temporary a killed rewrite left is
// removed by the next rewrite of its target, with a warning.
TEST(FileSet, WithoutALockServiceAKilledCommitIsRecoveredWithAWarning) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  for (int stop = 1; stop <= kSteps; ++stop) {
    SCOPED_TRACE("killed after step " + std::to_string(stop));
    put(dir, kOld);
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, stop, die); }), -1);
    testing::internal::CaptureStdout();
    vfs::recover_sets(dir);
    const std::string console = testing::internal::GetCapturedStdout();
    if (stop < kSteps) {
      EXPECT_EQ(console, "AVISO: No se puede bloquear el diario " + dir + "/.Vias.cpg.set; se recupera sin bloqueo\n");
    }
    EXPECT_EQ(folder(dir), stop < kAllIn ? kOld : kNew);
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir); }), 0);
    EXPECT_EQ(folder(dir), kNew);
  }
  write_file(dir + "/.Vias.shp.abcdefghijkl", "left by a killed rewrite");
  testing::internal::CaptureStdout();
  { vfs::AtomicFile next(dir + "/Vias.shp"); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "AVISO: No se puede bloquear el temporal " + dir + "/.Vias.shp.abcdefghijkl; se borra sin bloqueo\n");
  EXPECT_EQ(folder(dir), kNew);
}

// A commit stopped (SIGSTOP) at a step up to its end (the journal written,
// an aside made, the first and the last rename, an aside removed, the last
// one removed) holds the set:
// another run's recovery leaves it alone, and another commit of the set is
// refused as in use within a few seconds, touching nothing; once the
// stopped one goes on, it ends its commit.
TEST(FileSet, ACommitStoppedAtAnyStepIsRefusedAsInUseAtOnce) {
  TempDir root;
  const std::string dir = root.file("job");
  for (const int stop : {1, 2, kAllIn - 3, kAllIn, kAllIn + 1, kSteps - 1}) {
    SCOPED_TRACE("stopped after step " + std::to_string(stop));
    put(dir, kOld);
    const pid_t holder = ::fork();
    if (holder == 0) {
      ::alarm(20);
      ::_exit(commit_new(dir, stop, [] { ::raise(SIGSTOP); }));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    const Folder stopped = folder(dir);
    vfs::recover_sets(dir);
    EXPECT_EQ(folder(dir), stopped);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir); }, false, 5), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(folder(dir), stopped);
    ::kill(holder, SIGCONT);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder(dir), kNew);
  }
}

std::atomic<bool> reading;

// A reader opening every target again and again through 20 whole commits
// (each step of each commit lasting a little, so that a gap between two
// renames would be seen) never finds one missing.
TEST(FileSet, AReaderAtOnceWithCommitsNeverFindsATargetMissing) {
  TempDir dir;
  put(dir.path(), kNew);
  std::atomic<long> misses = 0, reads = 0;
  reading = true;
  std::thread reader([&] {
    while (reading) {
      for (const auto& [name, bytes] : kNew) {
        struct stat st;
        if (::stat(dir.file(name).c_str(), &st) != 0) ++misses;
        ++reads;
      }
    }
  });
  pause_us = 300;
  for (int run = 0; run < 20; ++run) EXPECT_EQ(commit_new(dir.path()), 0);
  pause_us = 0;
  reading = false;
  reader.join();
  EXPECT_EQ(misses, 0) << "of " << reads << " reads";
  EXPECT_EQ(folder(dir.path()), kNew);
}

}  // namespace
