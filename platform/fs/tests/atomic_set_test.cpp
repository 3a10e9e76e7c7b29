#include "vfs/atomic_set.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ficheros_prueba.h"
#include "set_journal/codec.h"
#include "vfs/file_identity.h"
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
std::string failure_line;  // of the last commit_set_of that failed
std::string commit_notices;  // the lines the last commit_set_of had for a log

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// Settles the sets a killed run left in `dir`; the lines it had for a log.
std::string recover(const std::string& dir) {
  vfs::Notices notices;
  vfs::recover_sets(dir, notices);
  return joined(notices.lines);
}

// Commits `contents` into `dir`; at step `stop` (0: none) at_stop runs, and
// `before` right before the commit.
int commit_set_of(const std::string& dir, const Folder& contents, int stop = 0, void (*action)() = nullptr,
                  const std::function<void()>& before = {}) {
  std::vector<std::unique_ptr<vfs::AtomicFile>> files;
  std::vector<vfs::AtomicFile*> set;
  for (const auto& [name, bytes] : contents) {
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
  if (before) before();
  vfs::Notices notices;
  const vfs::SetCommit done = vfs::commit_set(set, notices);
  commit_notices = joined(notices.lines);
  vfs::commit_set_step = nullptr;
  failure_line = done.status == vfs::SetStatus::committed ? "" : vfs::commit_failure_line(done);
  return done.status == vfs::SetStatus::committed ? 0 : done.status == vfs::SetStatus::in_use ? 3 : 2;
}

// Commits the new set into `dir`; at step `stop` (0: none) at_stop runs.
int commit_new(const std::string& dir, int stop = 0, void (*action)() = nullptr) {
  return commit_set_of(dir, kNew, stop, action);
}

// Whole-file rewrites of files of one folder, each written, for one commit.
struct Rewrites {
  std::vector<std::unique_ptr<vfs::AtomicFile>> files;
  std::vector<vfs::AtomicFile*> set;
  bool start(const std::string& dir, std::initializer_list<const char*> names, std::string_view bytes) {
    for (const char* name : names) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir + "/" + name));
      if (!files.back()->write(bytes)) return false;
      set.push_back(files.back().get());
    }
    return true;
  }
};

void die() { ::kill(::getpid(), SIGKILL); }

// The files of `f` without the names a set's journal, temporaries or asides
// have (they start with a dot), nor the old files a recovery kept (they
// end in ".old").
Folder visible(const Folder& f) {
  Folder out;
  for (const auto& [name, bytes] : f) {
    if (name[0] != '.' && !name.ends_with(".old")) out[name] = bytes;
  }
  return out;
}

// The old files a recovery kept in `f` ("<target>.<12 letters>.old"), by
// the target whose old file each holds.
Folder asides_of(const Folder& f) {
  Folder out;
  for (const auto& [name, bytes] : f) {
    if (name[0] != '.' && name.ends_with(".old")) out[name.substr(0, name.size() - 1 - 12 - 4)] = bytes;
  }
  return out;
}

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
// In a copy, the targets already renamed in cannot be told from files of
// the user's (a copy keeps no identity): they are left as found, their old
// files kept aside (see RecoveryActsOnlyOnFilesItCanTellAreTheSets).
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
      Folder whole = stop < kAllIn ? kOld : kNew, kept;
      const bool copied = then == Then::copied || then == Then::copied_file_by_file;
      if (copied && stop > kAllIn - 4 && stop < kAllIn) {
        // The first targets (in name order) renamed in are left as found.
        int renamed = stop - (kAllIn - 4);
        for (const auto& [name, bytes] : kNew) {
          if (renamed-- <= 0) break;
          whole[name] = bytes;
          if (kOld.count(name) != 0) kept[name] = kOld.at(name);
        }
      }
      if (then == Then::rewritten) {
        vfs::AtomicFile other(where + "/Vias.shx");  // the last one renamed in
        ASSERT_TRUE(other.ok());
      }
      testing::internal::CaptureStdout();
      recover(where);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(visible(folder(where)), whole);
      EXPECT_EQ(asides_of(folder(where)), kept);
      EXPECT_EQ(folder(where).size(), whole.size() + kept.size());
      // Recovering again changes nothing, and the next commit goes through.
      recover(where);
      EXPECT_EQ(visible(folder(where)), whole);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(where); }), 0);
      EXPECT_EQ(visible(folder(where)), kNew);
      EXPECT_EQ(asides_of(folder(where)), kept);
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
        recover(dir.path());
        return 0;
      });
      ended = recovered == 0;
      recover(dir.path());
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
    const char* why;  // when it holds the Vias set's journal name, the cause logged
  };
  const std::string informe = elsewhere + "/informe.txt";
  const char* kOtherVersion =
      ": es un diario de otra version que no se puede leer entero (sus nombres no son de esta carpeta); compruebe "
      "los ficheros del juego, borrelo y repita";
  const char* kForeign =
      ": el fichero no es un diario de juego de este programa (sera de otro programa, o esta danado); si ningun "
      "programa lo usa, borrelo y repita";
  const Case cases[] = {
      {"empty", ".sync.set", "", nullptr},
      {"a word", ".sync.set", "fi", nullptr},
      {"journal head only", ".sync.set", "file set 2\n", nullptr},
      {"absolute paths of the old form", ".Vias.shp.set",
       "file set 1\n" + hex(dir + "/Vias.prj") + " " + hex(dir + "/.Vias.shp.abcdefghijkl") + " " + hex(informe) +
           " 1 1\nend\n",
       kOtherVersion},
      {"a target in another folder", ".Vias.shp.set",
       "file set 2\n" + hex("../elsewhere/informe.txt") + " " + hex(".informe.txt.abcdefghijkl") + " 1\nend\n",
       kOtherVersion},
      {"a temporary that is no temporary name", ".Vias.shp.set",
       "file set 2\n" + hex("Vias.shp") + " " + hex("Vias.shx") + " 1\nend\n", kOtherVersion},
      {"a file of another program", ".Vias.shp.set", "[sync]\nremote=archivo\n", kForeign},
      {"a journal named for another set", ".sync.set",
       "file set 2\n" + hex("Vias.shp") + " " + hex(".Vias.shp.abcdefghijkl") + " 1\nend\n", nullptr},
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
    recover(dir);
    EXPECT_EQ(folder(dir), expected);
    EXPECT_EQ(folder(elsewhere), other);
    // A commit of the set: its files' sweeps go through recovery too.
    Rewrites rewrites;
    ASSERT_TRUE(rewrites.start(dir, {"Vias.shp", "Vias.dbf"}, "new"));
    vfs::Notices notices;
    const vfs::SetCommit done = vfs::commit_set(rewrites.set, notices);
    rewrites = {};
    EXPECT_EQ(folder(elsewhere), other);
    if (c.why != nullptr) {
      EXPECT_EQ(done.status, vfs::SetStatus::failed);
      EXPECT_EQ(vfs::commit_failure_line(done),
                "ERROR: No se pudo confirmar el juego del diario " + dir + "/.Vias.shp.set" + c.why + "\n");
    } else {
      EXPECT_EQ(done.status, vfs::SetStatus::committed);
      expected["Vias.shp"] = expected["Vias.dbf"] = "new";
    }
    EXPECT_EQ(folder(dir), expected);
  }
}

// The names and sizes of a folder's files, for a failure's message.
std::string names(const Folder& f) {
  std::string out;
  for (const auto& [name, bytes] : f) out += name + " (" + std::to_string(bytes.size()) + ") ";
  return out;
}

// A set left as found by a recovery that could not tell its files: each
// target old or new, every old file a new one replaced kept aside, and
// nothing else.
bool left_as_found(const Folder& after, const Folder& old, const Folder& made) {
  const Folder shown = visible(after), kept = asides_of(after);
  std::size_t temporaries = 0;
  for (const auto& [name, bytes] : after) temporaries += name[0] == '.';
  for (const auto& [name, bytes] : shown) {
    const bool is_old = old.count(name) != 0 && old.at(name) == bytes;
    if (!is_old && (made.count(name) == 0 || made.at(name) != bytes)) return false;
    if (!is_old && old.count(name) != 0 && (kept.count(name) == 0 || kept.at(name) != old.at(name))) return false;
  }
  for (const auto& [name, bytes] : old) {
    if (shown.count(name) == 0) return false;
  }
  return temporaries == 0 && kept.size() <= old.size();
}

// An old set whose ".shp" takes several writes to copy.
Folder big_old() {
  Folder f = kOld;
  std::string shp(150000, '\0');
  for (std::size_t i = 0; i < shp.size(); ++i) shp[i] = static_cast<char>('a' + i * 7 % 26);
  f["Vias.shp"] = shp;
  return f;
}

// The interposer numbers every call of a commit that changes a file (each
// create, write, sync, link, rename and removal, the writes of a copy
// aside one by one) and kills the process right before any of them and
// right after it, on folders with and without hard links, unnamed files,
// renameat2, modes (FAT through FUSE: fchmod fails) and a lock service
// (flock_prueba preloaded beside it, failing with EOPNOTSUPP or ENOLCK:
// the journal's exclusive creation is then the lock, its owner gone with
// the killed run); the folder is then left, renamed,
// copied with cp -a or copied file by file (in turn) before the next run.
// Its recovery leaves the old set or the new one, whole (never a file cut
// short), with nothing else left; once a kill leaves the new set every
// later one does; the next commit goes through. A journal cut short while
// it was made with none of those means nothing was done: the next commit
// removes it, or, without locks, is refused saying so.
TEST(FileSet, AKillBeforeOrAfterAnyFileCallOfACommitIsSettledOnAnyFolder) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO ":" FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "real"}})) return;
  using namespace testsupport;
  const struct {
    const char* name;
    int lacks;
    const char* locks;  // FLOCK_PRUEBA
  } folders[] = {
      {"every feature", kConTodo, "real"},
      {"no hard links", kSinEnlaces, "real"},
      {"no unnamed files or locks", kSinTmpfile, "sin_servicio"},
      {"no lock service (ENOLCK)", kConTodo, "averia"},
      {"no links, unnamed files or renameat2", kSinEnlaces | kSinTmpfile | kSinRenameat2, "real"},
      {"no links or modes (FAT through FUSE)", kSinEnlaces | kSinModos, "real"},
      {"none of them", kSinEnlaces | kSinTmpfile | kSinRenameat2 | kSinModos, "averia"},
  };
  TempDir root;
  const std::string job = root.file("job"), moved = root.file("moved");
  const Folder old = big_old();
  for (const auto& f : folders) {
    ficheros_prueba_arma(f.lacks, 0);
    ::setenv("FLOCK_PRUEBA", f.locks, 1);
    const bool lockless = std::string(f.locks) != "real";
    put(job, old);
    const int calls = run_in_child([&] {
      const int status = commit_set_of(job, kNew, 0, nullptr, [&] { ficheros_prueba_arma(f.lacks, 0); });
      return status == 0 ? static_cast<int>(ficheros_prueba_cuenta()) : 0;
    });
    ASSERT_EQ(folder(job), kNew) << f.name;
    ASSERT_GT(calls, 10) << f.name;
    bool was_new = false;
    for (int cut = 2; cut < 2 * calls + 2; ++cut) {
      const int kill = cut / 2;
      const CortePrueba how = cut % 2 == 0 ? kMataAntes : kMataDespues;
      SCOPED_TRACE(std::string(f.name) + ", killed " + (how == kMataAntes ? "before" : "after") + " call " +
                   std::to_string(kill));
      put(job, old);
      fs::remove_all(moved);
      ASSERT_EQ(run_in_child([&] {
                  return commit_set_of(job, kNew, 0, nullptr, [&] { ficheros_prueba_arma(f.lacks, kill, how); });
                }),
                -1);
      std::string where = job;
      switch (kill % 4) {
        case 1: fs::rename(job, where = moved); break;
        case 2: ASSERT_EQ(std::system(("cp -a " + job + " " + (where = moved)).c_str()), 0); break;
        case 3:
          // Copied by a tool of another file system, which keeps modes.
          ficheros_prueba_arma(kConTodo, 0);
          fs::copy(job, where = moved, fs::copy_options::recursive);
          ficheros_prueba_arma(f.lacks, 0);
          break;
      }
      testing::internal::CaptureStdout();
      recover(where);
      testing::internal::GetCapturedStdout();
      const Folder after = folder(where);
      const std::string journal = where + "/.Vias.cpg.set";
      const bool cut_short = after.count(".Vias.cpg.set") != 0;
      if (cut_short) {
        EXPECT_EQ(f.lacks & kSinRenameat2, kSinRenameat2);
        EXPECT_FALSE(after.at(".Vias.cpg.set").ends_with("end\n"));
      }
      // Temporaries a kill left before the journal had its name are the
      // next rewrites' to sweep.
      const bool is_new = visible(after) == kNew;
      // In a copy, targets renamed in are left as found, their old files
      // kept aside (a copy keeps no identity to tell them by).
      const Folder kept = asides_of(after);
      EXPECT_TRUE(visible(after) == old || is_new || (kill % 4 >= 2 && left_as_found(after, old, kNew)))
          << names(after);
      EXPECT_TRUE(is_new || !was_new);
      was_new = was_new || is_new;
      testing::internal::CaptureStdout();
      const int next = commit_new(where);
      testing::internal::GetCapturedStdout();
      if (cut_short && lockless) {
        EXPECT_EQ(next, 2);
        fs::remove(journal);
        EXPECT_EQ(commit_new(where), 0);
      } else {
        EXPECT_EQ(next, 0);
      }
      EXPECT_EQ(visible(folder(where)), kNew) << names(folder(where));
      EXPECT_EQ(asides_of(folder(where)), kept) << names(folder(where));
      EXPECT_EQ(folder(where).size(), kNew.size() + kept.size()) << names(folder(where));
    }
    EXPECT_TRUE(was_new) << f.name;
  }
}

// A file system without a lock service (flock preloaded to fail with
// EOPNOTSUPP, ENOLCK or ENOSYS): a commit killed after any step is
// recovered all the same by the next run (its journal's owner is gone), and
// a temporary a killed rewrite left is removed by the next rewrite of its
// target. Each recovery that meets a journal there says once, in its own
// notices, that the folder offers no locks; the console stays empty.
TEST(FileSet, WithoutALockServiceAKilledCommitIsRecoveredWithAWarning) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  for (const auto& [service, cause] : {std::pair{"sin_servicio", EOPNOTSUPP}, {"averia", ENOLCK}, {"sin_llamada", ENOSYS}}) {
    ::setenv("FLOCK_PRUEBA", service, 1);
    for (int stop = 1; stop <= kSteps; ++stop) {
      SCOPED_TRACE(std::string(service) + ", killed after step " + std::to_string(stop));
      put(dir, kOld);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, stop, die); }), -1);
      testing::internal::CaptureStdout();
      const std::string said = recover(dir);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      // The last step removed the journal: nothing for a recovery to lock.
      EXPECT_EQ(said, stop == kSteps ? "" : "AVISO: La carpeta " + dir + "/ no ofrece bloqueos (" +
                                                std::strerror(cause) + "): se trabaja en ella sin bloqueos\n");
      EXPECT_EQ(folder(dir), stop < kAllIn ? kOld : kNew);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir); }), 0);
      EXPECT_EQ(folder(dir), kNew);
    }
  }
  // A journal cut short before its owner: no live run can be told from a
  // killed one.
  write_file(dir + "/.Vias.cpg.set", "file set 3\n");
  EXPECT_EQ(commit_new(dir), 2);
  EXPECT_EQ(failure_line, "ERROR: No se pudo confirmar el juego del diario " + dir +
                              "/.Vias.cpg.set: esta a medio escribir y la carpeta no ofrece bloqueos; si ningun otro "
                              "proceso escribe en ella, borrelo y repita\n");
  fs::remove(dir + "/.Vias.cpg.set");
  write_file(dir + "/.Vias.shp.abcdefghijkl", "left by a killed rewrite");
  testing::internal::CaptureStdout();
  { vfs::AtomicFile next(dir + "/Vias.shp"); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(folder(dir), kNew);
}

// The line a run's log gets for a folder without locks (FLOCK_PRUEBA=averia).
std::string without_locks_line(const std::string& dir) {
  return "AVISO: La carpeta " + dir + "/ no ofrece bloqueos (" + std::strerror(ENOLCK) +
         "): se trabaja en ella sin bloqueos\n";
}

// Each way the library meets a folder without a lock service, in `dir`
// (which exists), for the run whose notices are `run`.
struct LocklessCaller {
  const char* name;
  std::function<void(const std::string& dir, vfs::Notices& run)> meets;
};
const LocklessCaller kLocklessCallers[] = {
    {"a drawing opened",
     [](const std::string& dir, vfs::Notices& run) {
       write_file(dir + "/hoja.bin", "hoja");
       const int fd = vfs::open_drawing(dir + "/hoja.bin", vfs::Access::ReadShared, run);
       EXPECT_GE(fd, 0);
       ::close(fd);
     }},
    {"a killed rewrite's temporary swept",
     [](const std::string& dir, vfs::Notices& run) {
       write_file(dir + "/.Vias.shp.abcdefghijkl", "left by a killed rewrite");
       vfs::FolderNames listed(&run);
       vfs::AtomicFile rewrite(dir + "/Vias.shp", &listed);
       EXPECT_TRUE(rewrite.ok());
       EXPECT_FALSE(fs::exists(dir + "/.Vias.shp.abcdefghijkl"));
     }},
    {"a file created under its lock",
     [](const std::string& dir, vfs::Notices& run) {
       fs::remove(dir + "/mapa.bloqueo");
       const int fd = vfs::create_locked(dir + "/mapa.bloqueo", 0644, "owner", nullptr, nullptr, &run);
       EXPECT_GE(fd, 0);
       ::close(fd);
     }},
    {"a killed run's set recovered",
     [](const std::string& dir, vfs::Notices& run) {
       put(dir, kOld);
       EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, 2, die); }), -1);
       vfs::recover_sets(dir, run);
       EXPECT_EQ(folder(dir), kOld);
     }},
};

// On a folder without a lock service each caller says so in the notices of
// the run that called it (for its log), once a file system for that run
// however often and in however many folders it meets it, never on the
// console; another run says it again in its own.
TEST(FileSet, WithoutALockServiceEachRunSaysItOnceInItsOwnLog) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  const std::string a = root.file("a"), b = root.file("b");  // two folders of one file system
  for (const LocklessCaller& caller : kLocklessCallers) {
    SCOPED_TRACE(caller.name);
    fs::create_directories(a);
    fs::create_directories(b);
    vfs::Notices run, next_run;
    testing::internal::CaptureStdout();
    caller.meets(a, run);
    caller.meets(a, run);
    caller.meets(b, run);
    caller.meets(b, next_run);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(run.lines, std::vector<std::string>{without_locks_line(a)});
    EXPECT_EQ(next_run.lines, std::vector<std::string>{without_locks_line(b)});
    EXPECT_FALSE(run.left_to_user || next_run.left_to_user);
    fs::remove_all(a);
    fs::remove_all(b);
  }
}

// Runs at once on a folder without a lock service, each in a folder of its
// own on one file system, each opening its drawing and rewriting a file
// there several times: each run's notices hold the line for its folder,
// once, whichever run met the file system first.
TEST(FileSetHilos, RunsAtOnceWithoutALockServiceEachSayItInTheirOwnLog) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  constexpr int kRuns = 4;
  std::vector<std::string> dirs;
  std::vector<vfs::Notices> runs(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    dirs.push_back(root.file("run" + std::to_string(i)));
    fs::create_directories(dirs.back());
    write_file(dirs.back() + "/hoja.bin", "hoja");
  }
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      // Started together, as far as a bounded spin gets them.
      ++ready;
      for (int spin = 0; ready.load() < kRuns && spin < 1000000; ++spin) std::this_thread::yield();
      for (int round = 0; round < 3; ++round) {
        const int fd = vfs::open_drawing(dirs[i] + "/hoja.bin", vfs::Access::ReadShared, runs[i]);
        if (fd >= 0) ::close(fd);
        vfs::FolderNames listed(&runs[i]);
        vfs::AtomicFile rewrite(dirs[i] + "/Vias.shp", &listed);
        if (rewrite.write("new shp")) rewrite.commit();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(runs[i].lines, std::vector<std::string>{without_locks_line(dirs[i])});
    EXPECT_EQ(read_file(dirs[i] + "/Vias.shp"), "new shp");
  }
}

// On a folder without a lock service a rewrite's temporary carries its
// run's mark: another run's rewrite of the same target leaves a live run's
// temporary (which then goes in), and removes, with its mark, one whose run
// was killed.
TEST(FileSet, WithoutALockServiceALiveRunsTemporarySurvivesAnotherRunsSweep) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the run killed" : "the run alive");
    put(dir, kOld);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t run = ::fork();
    if (run == 0) {
      ::alarm(testsupport::kWaitSeconds);
      ::close(go[1]);
      vfs::AtomicFile f(dir + "/Vias.shp");
      if (!f.write("live shp") || ::write(ready[1], "r", 1) != 1) ::_exit(1);
      if (killed) ::_exit(0);  // its temporary and mark stay
      if (!testsupport::read_byte(go[0])) ::_exit(2);
      ::_exit(f.commit() ? 0 : 3);
    }
    ::close(ready[1]);
    ::close(go[0]);
    ASSERT_TRUE(testsupport::read_byte(ready[0]));
    // A killed run is gone once reaped.
    std::optional<int> status = killed ? testsupport::wait_child(run) : std::nullopt;
    testing::internal::CaptureStdout();
    { vfs::AtomicFile other(dir + "/Vias.shp"); }
    testing::internal::GetCapturedStdout();
    if (!killed) {
      EXPECT_EQ(::write(go[1], "g", 1), 1);
      status = testsupport::wait_child(run);
    }
    ::close(go[1]);
    ::close(ready[0]);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << status.value_or(-1);
    Folder expected = kOld;
    if (!killed) expected["Vias.shp"] = "live shp";
    EXPECT_EQ(folder(dir), expected) << names(folder(dir));
  }
}

std::string owner_line(const std::string& host, const std::string& boot, long pid, unsigned long long start) {
  return "owner " + hex(host) + " " + hex(boot) + " " + std::to_string(pid) + " " + std::to_string(start) + "\n";
}

// This process's start time, boot id and host name, as a journal records
// its owner.
unsigned long long start_of(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 21; ++i) fields >> field;
  unsigned long long start = 0;
  fields >> start;
  return start;
}

std::string boot_id() {
  std::string id = read_file("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

std::string host_name() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// The id of a process that ran and ended.
pid_t ended_process() {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  testsupport::wait_child(gone);
  return gone;
}

// The line of a commit in `dir` refused because the process `pid` of
// `host` holds the set, running on this host or (`here` false) another.
std::string in_use_line(const std::string& dir, long pid, const std::string& host, bool here = true) {
  return "ERROR: El juego del diario " + dir + "/.Vias.cpg.set esta en uso: lo tiene el proceso " +
         std::to_string(pid) + " de " + host +
         (here ? ", que sigue en marcha; repita cuando acabe\n"
               : " (otra maquina); si alli ya no se ejecuta, repita desde " + host + ", que recupera el juego\n");
}

// Recovers `dir`, then commits the new set there: with `line` empty both
// go through; else the commit is refused with `line` and the folder stays
// as it was (`held`) throughout.
void expect_recovered_or_refused(const std::string& dir, const std::string& line, const Folder& held) {
  testing::internal::CaptureStdout();
  recover(dir);
  const Folder recovered = folder(dir);
  const int status = commit_new(dir);
  testing::internal::GetCapturedStdout();
  if (line.empty()) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder(dir), kNew);
    return;
  }
  EXPECT_EQ(recovered, held);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(failure_line, line);
  EXPECT_EQ(folder(dir), held);
}

// On a folder without a lock service the journal is the set's lock for as
// long as the owner it records runs: a journal of this host's live process,
// or of a process of another host, is refused as in use (the line names the
// journal, its owner and the way out) and nothing is touched; one whose
// owner is gone (its process ended, or its id taken by a later process, or
// a boot before) is recovered and the commit goes through.
TEST(FileSet, WithoutALockServiceAJournalIsHeldWhileItsOwnerRuns) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  const std::string host = host_name(), boot = boot_id();
  const pid_t gone = ended_process();
  const struct {
    const char* name;
    std::string owner;
    std::string line;  // empty: recovered
  } cases[] = {
      {"this host's live process", owner_line(host, boot, ::getpid(), start_of(::getpid())),
       in_use_line(dir, ::getpid(), host)},
      {"another host's", owner_line("otra-maquina", boot, ::getpid(), 1),
       in_use_line(dir, ::getpid(), "otra-maquina", false)},
      {"ended", owner_line(host, boot, gone, 1), ""},
      {"its id taken by a later process", owner_line(host, boot, ::getpid(), start_of(::getpid()) + 1), ""},
      {"of a boot before", owner_line(host, "un-arranque-anterior", ::getpid(), start_of(::getpid())), ""},
  };
  for (const auto& c : cases) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (whole ? "" : ", cut short"));
      put(dir, kOld);
      std::string text = "file set 4\n" + c.owner;
      if (whole) text += hex("Vias.cpg") + " " + hex(".Vias.cpg.abcdefghijkl") + " 0 1 2 5 - 1.0\nend\n";
      write_file(dir + "/.Vias.cpg.set", text);
      expect_recovered_or_refused(dir, c.line, folder(dir));
    }
  }
}

int settle_report = -1;  // a pipe each settling's first step writes to

// On a folder without a lock service, two recoveries run at once over a
// commit killed half way (its journal's owner gone): exactly one settles
// the set, the other finds it in use or settled; the old set is back
// whole and nothing else is left. Each settling step lasts a little, so
// that the two overlap.
TEST(FileSet, WithoutALockServiceTwoRecoveriesAtOnceSettleASetOnce) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    put(dir, kOld);
    ASSERT_EQ(testsupport::run_in_child([&] { return commit_new(dir, kAllIn - 2, die); }), -1);
    int go[2], report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    settle_report = report[1];
    pid_t recoveries[2];
    for (pid_t& child : recoveries) {
      child = ::fork();
      if (child == 0) {
        ::alarm(testsupport::kWaitSeconds);
        ::close(report[0]);
        if (!testsupport::read_byte(go[0])) ::_exit(90);
        vfs::settle_set_step = [](int step) {
          if (step == 1 && ::write(settle_report, "s", 1) != 1) ::_exit(91);
          ::usleep(3000);
        };
        testing::internal::CaptureStdout();
        recover(dir);
        testing::internal::GetCapturedStdout();
        ::_exit(0);
      }
    }
    ::close(report[1]);
    EXPECT_EQ(::write(go[1], "gg", 2), 2);
    for (const pid_t child : recoveries) {
      const std::optional<int> status = testsupport::wait_child(child);
      EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    std::string settled;
    EXPECT_TRUE(testsupport::read_to_end(report[0], settled));
    for (const int fd : {go[0], go[1], report[0]}) ::close(fd);
    EXPECT_EQ(settled, "s");
    EXPECT_EQ(folder(dir), kOld) << names(folder(dir));
  }
}

// The claim a recovery leaves on a set while it settles it, on a folder
// without a lock service: one of a live process, or of another host, keeps
// the set from a second recovery (a commit of the set is refused as in
// use, naming the claimer, and nothing is touched); one of a process gone
// is removed, and the set settled.
TEST(FileSet, WithoutALockServiceAClaimOnASetIsHeldWhileItsRecoveryRuns) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  const pid_t gone = ended_process();
  const pid_t live = ::getppid();
  const std::string host = host_name(), boot = boot_id();
  const struct {
    const char* name;
    set_journal::Owner claimer;
    std::string line;  // empty: settled
  } cases[] = {
      {"a live process's", {host, boot, static_cast<std::uint64_t>(live), start_of(live)}, in_use_line(dir, live, host)},
      {"another host's", {"otra-maquina", boot, static_cast<std::uint64_t>(live), 1},
       in_use_line(dir, live, "otra-maquina", false)},
      {"a gone process's", {host, boot, static_cast<std::uint64_t>(gone), 1}, ""},
      {"a process's of a boot before", {host, "un-arranque-anterior", static_cast<std::uint64_t>(live), start_of(live)},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(dir, kOld);
    ASSERT_EQ(testsupport::run_in_child([&] { return commit_new(dir, kAllIn - 2, die); }), -1);
    const std::string claim = set_journal::claim_name(".Vias.cpg.set", set_journal::claim_of(c.claimer));
    write_file(dir + "/" + claim, "");
    // The marks the killed run left on its temporaries go in any case.
    Folder held = folder(dir);
    std::erase_if(held, [](const auto& entry) {
      std::string of;
      set_journal::Claim mark;
      return set_journal::claim_in_name(entry.first, of, mark) && !set_journal::is_journal_name(of);
    });
    expect_recovered_or_refused(dir, c.line, held);
  }
  // A claim of a gone process whose journal is gone too (its recovery was
  // killed right after removing it) is removed by the next recovery.
  put(dir, kOld);
  const std::string orphan =
      set_journal::claim_name(".Vias.cpg.set", set_journal::claim_of({host, boot, static_cast<std::uint64_t>(gone), 1}));
  write_file(dir + "/" + orphan, "");
  recover(dir);
  EXPECT_EQ(folder(dir), kOld);
}

// A commit stopped (SIGSTOP) at a step up to its end (the journal written,
// an aside made, the first and the last rename, an aside removed, the last
// one removed) holds the set, on a folder with locks and on one without a
// lock service (flock preloaded to fail with ENOLCK: its journal's owner
// still runs): another run's recovery leaves it alone, and another commit
// of the set is refused as in use without waiting for it, touching nothing,
// its line naming the journal, the stopped process and the way out; once
// the stopped one goes on, it ends its commit.
TEST(FileSet, ACommitStoppedAtAnyStepIsRefusedAsInUseAtOnce) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "real"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  for (const char* service : {"real", "averia"}) {
    ::setenv("FLOCK_PRUEBA", service, 1);
    for (const int stop : {1, 2, kAllIn - 3, kAllIn, kAllIn + 1, kSteps - 1}) {
      SCOPED_TRACE(std::string(service) + ", stopped after step " + std::to_string(stop));
      put(dir, kOld);
      const pid_t holder = ::fork();
      if (holder == 0) {
        ::alarm(testsupport::kWaitSeconds);
        ::_exit(commit_new(dir, stop, [] { ::raise(SIGSTOP); }));
      }
      const std::optional<int> stop_status = testsupport::wait_child(holder, WUNTRACED);
      ASSERT_TRUE(stop_status && WIFSTOPPED(*stop_status)) << "holder's wait status " << stop_status.value_or(-1);
      const Folder stopped = folder(dir);
      testing::internal::CaptureStdout();
      recover(dir);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(folder(dir), stopped);
      const std::string line = in_use_line(dir, holder, host_name());
      // 3: in use, with that line; a second run that waited for the
      // stopped one would be ended by its bound (-1).
      EXPECT_EQ(testsupport::run_in_child(
                    [&] {
                      const int r = commit_new(dir);
                      if (r != 3 || failure_line != line) std::fprintf(stderr, "second run: %d, %s", r, failure_line.c_str());
                      return r == 3 && failure_line == line ? 3 : 4;
                    },
                    false, 60),
                3);
      // The holder held the set all along: had it gone on or ended
      // meanwhile, the second run's result would say nothing of the lock.
      EXPECT_TRUE(testsupport::is_stopped(holder)) << "the holder went on, or ended, during the second run";
      EXPECT_EQ(folder(dir), stopped);
      ::kill(holder, SIGCONT);
      const std::optional<int> status = testsupport::wait_child(holder);
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "holder's wait status " << *status;
      EXPECT_EQ(folder(dir), kNew);
    }
  }
}

std::atomic<bool> reading;

// A reader opening every target again and again through 20 whole commits
// (each step of each commit lasting a little, so that a gap between two
// renames would be seen) never finds one missing.
TEST(FileSetHilos, AReaderAtOnceWithCommitsNeverFindsATargetMissing) {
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


// Two runs commit the same set into one folder, the first holding its
// journal a little at its first step: the second waits, and is killed
// after any step of its own. The next run's recovery leaves the first
// run's set or the second's, whole: never the first's taken apart (its
// files were there when the second wrote its journal, so they are kept
// aside).
TEST(FileSet, TwoRunsAtOnceOneKilledNeverTakeTheOthersSetApart) {
  TempDir root;
  const std::string dir = root.file("job");
  const Folder first = {{"Vias.cpg", "1252"}, {"Vias.dbf", "first dbf"}, {"Vias.shp", "first shp"}, {"Vias.shx", "first shx"}};
  // The second's steps: its journal, four asides, four renames, four asides
  // removed, its journal removed.
  constexpr int kSecondSteps = 1 + 4 + 4 + 4 + 1;
  // The holder says when its journal is written and goes on a moment after
  // the second says it commits: the second meets a live journal, however
  // loaded the machine.
  static int journal_written, second_commits;
  for (int stop = 1; stop <= kSecondSteps + 1; ++stop) {
    SCOPED_TRACE("the second killed after its step " + std::to_string(stop));
    put(dir, {});
    int written[2], commits[2];
    ASSERT_EQ(::pipe(written), 0);
    ASSERT_EQ(::pipe(commits), 0);
    journal_written = written[1];
    second_commits = commits[0];
    const pid_t holder = ::fork();
    if (holder == 0) {
      ::alarm(testsupport::kWaitSeconds);
      ::close(written[0]);
      ::close(commits[1]);
      ::_exit(commit_set_of(dir, first, 1, [] {
        if (::write(journal_written, "j", 1) != 1 || !testsupport::read_byte(second_commits)) ::_exit(90);
        // The second meets the journal within its wait of a second.
        ::usleep(20000);
      }));
    }
    ::close(written[1]);
    ::close(commits[0]);
    const bool holds = testsupport::read_byte(written[0]);
    const int second = holds ? testsupport::run_in_child([&] {
      return commit_set_of(dir, kNew, stop, die, [&] {
        if (::write(commits[1], "s", 1) != 1) ::_exit(91);
      });
    }) : -2;
    ::close(written[0]);
    ::close(commits[1]);
    const std::optional<int> status = testsupport::wait_child(holder);
    ASSERT_TRUE(holds);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(second, stop <= kSecondSteps ? -1 : 0);
    recover(dir);
    const Folder after = folder(dir);
    EXPECT_TRUE(after == first || after == kNew) << testing::PrintToString(after);
  }
}

// A commit killed after any step, then a single whole-file rewrite of one
// target (by an AtomicFile, which settles the folder's sets first, or by
// another program's rename, which does not), then the next recovery: the
// rewritten file stays, and the rest of the set is whole.
TEST(FileSet, ARecoveryNeverPutsAnOldFileBackOverALaterRewrite) {
  TempDir root;
  const std::string dir = root.file("job");
  for (const bool by_atomic_file : {true, false}) {
    for (int stop = 1; stop < kSteps; ++stop) {
      SCOPED_TRACE(std::string(by_atomic_file ? "AtomicFile" : "rename") + ", killed after step " + std::to_string(stop));
      put(dir, kOld);
      EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, stop, die); }), -1);
      if (by_atomic_file) {
        vfs::AtomicFile newest(dir + "/Vias.shp");
        ASSERT_TRUE(newest.write("NEWEST") && newest.commit());
      } else {
        write_file(dir + "/otro.tmp", "NEWEST");
        fs::rename(dir + "/otro.tmp", dir + "/Vias.shp");
      }
      recover(dir);
      Folder after = folder(dir);
      EXPECT_EQ(after["Vias.shp"], "NEWEST");
      Folder whole = by_atomic_file && stop < kAllIn ? kOld : kNew;
      whole["Vias.shp"] = "NEWEST";
      // A rename behind the set's back while it was half in: the rest of
      // the set goes back, the rewrite stays; once the set had renamed its
      // own file in there, the old file is kept aside too (the rewrite is
      // another file).
      if (!by_atomic_file && stop < kAllIn) whole = {{"Vias.dbf", "old dbf"}, {"Vias.shp", "NEWEST"}, {"Vias.shx", "old shx"}};
      const Folder kept = !by_atomic_file && stop == kAllIn - 1 ? Folder{{"Vias.shp", "old shp"}} : Folder{};
      EXPECT_EQ(visible(after), whole);
      EXPECT_EQ(asides_of(after), kept);
      EXPECT_EQ(after.size(), whole.size() + kept.size());
    }
  }
}

// A commit does not sync its folder after it removes its asides and its
// journal: a power loss once it returned can bring back what a kill after
// any step from its last rename on leaves (the journal, some asides, no
// temporary). Whatever the user did with the targets meanwhile, or after
// the folder was copied, the next run's recovery removes those names alone:
// every target stays as the user left it, nothing else is left and nothing
// is said.
TEST(FileSet, WhatAPowerLossBringsBackOfACommitThatReturnedTouchesNothingOfTheUsers) {
  TempDir root;
  const std::string dir = root.file("job"), copy = root.file("copy");
  struct Then {
    const char* what;
    void (*act)(const std::string& dir);
  };
  const Then thens[] = {
      {"nothing", [](const std::string&) {}},
      {"a target written in place", [](const std::string& d) { write_file(d + "/Vias.shp", "del usuario"); }},
      // ext4 gives the new file the freed inode.
      {"a target removed and made again",
       [](const std::string& d) {
         fs::remove(d + "/Vias.dbf");
         write_file(d + "/Vias.dbf", "del usuario");
       }},
      {"a target replaced by a rename",
       [](const std::string& d) {
         write_file(d + "/otro", "del usuario");
         fs::rename(d + "/otro", d + "/Vias.shx");
       }},
      {"the target without an old file removed", [](const std::string& d) { fs::remove(d + "/Vias.cpg"); }},
  };
  for (int stop = kAllIn; stop < kSteps; ++stop) {
    for (const Then& then : thens) {
      for (const bool copied : {false, true}) {
        SCOPED_TRACE("killed after step " + std::to_string(stop) + ", then " + then.what +
                     (copied ? " in a cp -a copy" : ""));
        put(dir, kOld);
        fs::remove_all(copy);
        EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, stop, die); }), -1);
        std::string where = dir;
        if (copied) {
          ASSERT_EQ(std::system(("cp -a " + dir + " " + (where = copy)).c_str()), 0);
        }
        then.act(where);
        const Folder users = visible(folder(where));
        vfs::Notices notices;
        vfs::recover_sets(where, notices);
        EXPECT_EQ(folder(where), users);
        EXPECT_TRUE(notices.lines.empty()) << notices.lines.front();
      }
    }
  }
}

// A journal naming a file with no old file, beside another entry's
// temporary (so the set is put back): a file the set did not rename in
// (another identity, or a journal of the version before, which recorded
// none) is never removed.
TEST(FileSet, RecoveryRemovesOnlyFilesTheSetRenamedIn) {
  TempDir root;
  const std::string dir = root.file("job");
  const std::string temp_a = ".Vias.shp.abcdefghijkl", temp_b = ".informe.txt.abcdefghijkl";
  // Another file's identity: a file kept outside the folder for the whole
  // test, so that no file made in the folder can take its inode.
  const std::string otro = root.file("otro.txt");
  write_file(otro, "del usuario");
  struct stat informe;
  ASSERT_EQ(::stat(otro.c_str(), &informe), 0);
  for (const int version : {2, 3}) {
    SCOPED_TRACE("file set " + std::to_string(version));
    put(dir, {{"Vias.shp", "old shp"}, {"informe.txt", "del usuario"}, {temp_a, "new shp"}});
    // The folder is made anew by put: its identity is taken after it.
    struct stat folder_st;
    ASSERT_EQ(::stat(dir.c_str(), &folder_st), 0);
    std::string text;
    if (version == 2) {
      text = "file set 2\n" + hex("Vias.shp") + " " + hex(temp_a) + " 0\n" + hex("informe.txt") + " " + hex(temp_b) +
             " 0\nend\n";
    } else {
      text = "file set 3\nfolder " + std::to_string(folder_st.st_dev) + " " + std::to_string(folder_st.st_ino) +
             "\n" + hex("Vias.shp") + " " + hex(temp_a) + " 0 1 2 7\n" + hex("informe.txt") + " " + hex(temp_b) +
             " 0 " + std::to_string(informe.st_dev) + " " + std::to_string(informe.st_ino) + " 11\nend\n";
    }
    write_file(dir + "/.Vias.shp.set", text);
    recover(dir);
    EXPECT_EQ(folder(dir), (Folder{{"Vias.shp", "old shp"}, {"informe.txt", "del usuario"}}));
  }
}

// What an early version left when killed after each step of its
// commit (journal "file set 1" of absolute paths; each old file renamed to
// its aside, its target missing meanwhile; each new file renamed in; the
// asides removed; the journal removed), found in place or in the folder
// renamed: the next run settles it to the old set or the new one, whole,
// but for the targets it cannot tell (below);
// and a rewrite of a target before that never sweeps away a temporary the
// journal names, maybe the only copy of a new file.
TEST(FileSet, AJournalOfThePreviousFormIsSettled) {
  TempDir root;
  const std::string job = root.file("job"), moved = root.file("moved");
  const Folder old = {{"C.dbf", "old dbf"}, {"C.shp", "old shp"}};
  const Folder made = {{"C.dbf", "new dbf"}, {"C.prj", "new prj"}, {"C.shp", "new shp"}};
  const std::vector<std::string> targets = {"C.shp", "C.dbf", "C.prj"};
  constexpr int kOldSteps = 1 + 2 + 3 + 2 + 1;
  for (const bool rename_folder : {false, true}) {
    for (int stop = 1; stop <= kOldSteps; ++stop) {
      SCOPED_TRACE("killed after step " + std::to_string(stop) + (rename_folder ? ", folder renamed" : ""));
      put(job, old);
      fs::remove_all(moved);
      std::string text = "file set 1\n";
      std::vector<std::string> temps, asides;
      for (const std::string& t : targets) {
        temps.push_back("." + t + ".abcdefghijk" + t[2]);
        write_file(job + "/" + temps.back(), made.at(t));
        struct stat st;
        ASSERT_EQ(::stat((job + "/" + temps.back()).c_str(), &st), 0);
        asides.push_back(old.count(t) != 0 ? temps.back() + ".old" : "");
        text += hex(job + "/" + t) + " " + hex(job + "/" + temps.back()) + " " +
                (asides.back().empty() ? "-" : hex(job + "/" + asides.back())) + " " + std::to_string(st.st_dev) +
                " " + std::to_string(st.st_ino) + "\n";
      }
      text += "end\n";
      std::vector<std::function<void()>> steps = {[&] { write_file(job + "/.C.shp.set", text); }};
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!asides[i].empty()) steps.push_back([&, i] { fs::rename(job + "/" + targets[i], job + "/" + asides[i]); });
      }
      for (std::size_t i = 0; i < targets.size(); ++i) {
        steps.push_back([&, i] { fs::rename(job + "/" + temps[i], job + "/" + targets[i]); });
      }
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!asides[i].empty()) steps.push_back([&, i] { fs::remove(job + "/" + asides[i]); });
      }
      steps.push_back([&] { fs::remove(job + "/.C.shp.set"); });
      ASSERT_EQ(steps.size(), static_cast<std::size_t>(kOldSteps));
      for (int i = 0; i < stop; ++i) steps[i]();
      std::string where = job;
      if (rename_folder) fs::rename(job, where = moved);
      { vfs::AtomicFile unrelated(where + "/C.shp"); }  // its sweep comes first
      recover(where);
      const Folder after = folder(where);
      // Its journal recorded no birth time: a target it had renamed in
      // cannot be told from a file made since, and is left with its old
      // file kept aside; every target still missing is put back.
      Folder whole = stop < 1 + 2 + 3 ? old : made, kept;
      for (int i = 0; i < stop - (1 + 2) && stop < 1 + 2 + 3; ++i) {
        whole[targets[i]] = made.at(targets[i]);
        kept[targets[i]] = old.at(targets[i]);
      }
      EXPECT_EQ(visible(after), whole);
      EXPECT_EQ(asides_of(after), kept);
      EXPECT_EQ(after.size(), whole.size() + kept.size());
    }
  }
}


// A lock service that fails (flock preloaded to give EIO) is no folder
// without locks: a recovery leaves a
// killed commit's journal and files as they are (a live commit may hold
// them), a rewrite is refused and keeps the stale temporaries, and a
// commit fails naming the cause and the way out.
TEST(FileSet, AFailingLockIsNoFolderWithoutLocks) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "real"}})) return;
  TempDir root;
  const std::string dir = root.file("job");
  put(dir, kOld);
  Rewrites rewrites;
  ASSERT_TRUE(rewrites.start(dir, {"Otro.shp", "Otro.dbf"}, "nuevo"));
  EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir, 3, die); }), -1);
  write_file(dir + "/.Vias.prj.abcdefghijkl", "left by a killed rewrite");
  Folder before = folder(dir);
  ::setenv("FLOCK_PRUEBA", "fallo", 1);
  recover(dir);
  EXPECT_EQ(folder(dir), before);
  {
    vfs::AtomicFile rewrite(dir + "/Vias.prj");
    EXPECT_FALSE(rewrite.ok());
    EXPECT_EQ(errno, EIO);
  }
  EXPECT_EQ(folder(dir), before);
  vfs::Notices notices;
  const vfs::SetCommit done = vfs::commit_set(rewrites.set, notices);
  EXPECT_EQ(done.status, vfs::SetStatus::failed);
  EXPECT_EQ(vfs::commit_failure_line(done), "ERROR: No se pudo confirmar el juego del diario " + dir +
                                                "/.Otro.shp.set: no se pudo bloquear (" + std::strerror(EIO) +
                                                "); la carpeta ofrece bloqueos pero fallan: repita cuando respondan\n");
  rewrites = {};  // their temporaries go
  std::erase_if(before, [](const auto& entry) { return entry.first.starts_with(".Otro"); });
  EXPECT_EQ(folder(dir), before);
  ::setenv("FLOCK_PRUEBA", "real", 1);
  recover(dir);
  EXPECT_EQ(visible(folder(dir)), kOld);
}

std::string full_disk_trigger;

// A step of a commit that fails says which step and the system's cause: on
// a folder without links, the old file copied aside onto a disk that
// filled up once the journal was written (disco_lleno preloaded). The set
// stays the old one.
TEST(FileSet, AFailedStepOfACommitSaysItsCause) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO ":" DISCO_LLENO_PRUEBA_SO, {})) return;
  TempDir root;
  const std::string dir = root.file("job");
  put(dir, kOld);
  full_disk_trigger = dir + "/lleno";
  ::setenv("DISCO_LLENO", "lleno", 1);
  testsupport::ficheros_prueba_arma(testsupport::kSinEnlaces, 0);
  EXPECT_EQ(commit_set_of(dir, kNew, 1, [] { write_file(full_disk_trigger, "the disk is full now"); }), 2);
  EXPECT_EQ(failure_line, "ERROR: No se pudo confirmar el juego del diario " + dir +
                              "/.Vias.cpg.set: no se pudo guardar aparte el fichero Vias.dbf (" +
                              std::strerror(ENOSPC) + ")\n");
  ::unsetenv("DISCO_LLENO");
  Folder after = visible(folder(dir));
  after.erase("lleno");
  EXPECT_EQ(after, kOld);
}

// A journal cut short while it was written (where the folder has neither
// unnamed files nor a way to link a scratch name in, it is created, then
// filled): it is synced whole before any aside or rename, so nothing was
// done under it. A recovery leaves it (it could be another program's
// file); the next commit of its set, which holds its name, removes it and
// goes through.
TEST(FileSet, AJournalCutShortIsRemovedByTheNextCommitOfItsSet) {
  TempDir dir;
  const std::string line = hex("Vias.cpg") + " " + hex(".Vias.cpg.abcdefghijkl") + " 0 1 2 5\n";
  for (const std::string& text : {std::string(), std::string("file se"), std::string("file set 2\n"),
                                  "file set 3\nfolder 1 2\n" + line.substr(0, 20), "file set 2\n" + line,
                                  "file set 3\nfolder 1 2\n" + line + "en"}) {
    SCOPED_TRACE(text);
    put(dir.path(), kOld);
    write_file(dir.file(".Vias.cpg.set"), text);
    recover(dir.path());
    Folder expected = kOld;
    expected[".Vias.cpg.set"] = text;
    EXPECT_EQ(folder(dir.path()), expected);
    EXPECT_EQ(testsupport::run_in_child([&] { return commit_new(dir.path()); }), 0);
    EXPECT_EQ(folder(dir.path()), kNew);
  }
}

}  // namespace

namespace {

void append(const std::string& path, const std::string& bytes) { write_file(path, read_file(path) + bytes); }

// A set of an old file, a new one and another old file, and what it becomes.
const Folder kTrio = {{"a.shp", "old a.shp"}, {"c.prj", "old c"}};
const Folder kTrioNew = {{"a.shp", "new a.shp!"}, {"b.dbf", "new b.dbf"}, {"c.prj", "new c"}};
// Journal, two asides, then a.shp's and b.dbf's renames.
constexpr int kTrioAfterB = 1 + 2 + 2;

std::string aside_path(const std::string& where, const std::string& target) {
  for (const auto& e : fs::directory_iterator(where)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with(target + ".") && n.ends_with(".old")) return e.path().string();
  }
  return "(none)";
}

// The journal of the folder read, changed by `change` and written back.
void rewrite_journal(const std::string& where, const std::function<void(set_journal::Journal&)>& change) {
  const std::string path = where + "/.a.shp.set";
  set_journal::Journal j;
  ASSERT_TRUE(set_journal::decode(read_file(path), ".a.shp.set", j));
  change(j);
  std::string text = set_journal::encode(j);
  if (j.version == 3) {
    // As the version before wrote it: the folder, then identity and size.
    text = "file set 3\nfolder 1 2\n";
    for (const set_journal::Entry& e : j.entries) {
      text += hex(e.target) + " " + hex(e.temp) + (e.old ? " 1 " : " 0 ") + std::to_string(e.file.dev) + " " +
              std::to_string(e.file.ino) + " " + std::to_string(e.size) + "\n";
    }
    text += "end\n";
  }
  write_file(path, text);
}

// The user's own file put at a target of the folder: removed and written
// again in place (so that ext4 gives it the freed inode), with the size and
// modification time the journal recorded for the set's file. When the file
// system gave another inode, the journal is made to name it (the same
// device and inode, another birth time: what a reused inode looks like).
// True when the inode was reused for real.
bool user_file_in_place(const std::string& where, const std::string& target, const std::string& bytes) {
  const std::string path = where + "/" + target;
  const vfs::FileStamp set_file = vfs::stamp_of_path(path);
  fs::remove(path);
  // ext4 gives a freed inode again once the removal is on the disk.
  const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::syncfs(dir);
  ::close(dir);
  write_file(path, bytes);
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {set_file.modified.seconds, static_cast<long>(set_file.modified.nanoseconds)}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const vfs::FileStamp user = vfs::stamp_of_path(path);
  EXPECT_NE(user.identity, set_file.identity);
  if (user.identity.inode == set_file.identity.inode) return true;
  rewrite_journal(where, [&](set_journal::Journal& j) {
    for (set_journal::Entry& e : j.entries) {
      if (e.target == target) e.file = {user.identity.device, user.identity.inode};
    }
  });
  return false;
}

}  // namespace

// A commit of {a.shp (old file), b.dbf (none), c.prj (old file)} killed
// right after b.dbf's rename, then the folder left, moved, copied or its
// targets replaced before the next run's recovery. Recovery puts the set
// back only where it can tell that a target is the file the set renamed
// in (device, inode, birth time, size and modification time as recorded):
// anything else, the user's or a copy, is left as found, the old file kept
// under its aside name, and a line for the run's log names both and the way out. A
// copied folder is never touched through its original, and the next commit
// goes through.
TEST(FileSet, RecoveryActsOnlyOnFilesItCanTellAreTheSets) {
  enum class Then { stays, moved, cp_a, cp_r, rsync, user_files_after_cp_r, made_again_in_place,
                    user_files_renamed_over, written_since, journal_before, no_birth_time };
  const struct {
    const char* what;
    Then then;
    bool put_back;  // the old set comes back whole
    const char* a_shp;
    const char* b_dbf;  // what the targets hold when left as found
  } cases[] = {
      {"left in place", Then::stays, true, nullptr, nullptr},
      {"the folder moved", Then::moved, true, nullptr, nullptr},
      {"copied with cp -a", Then::cp_a, false, "new a.shp!", "new b.dbf"},
      {"copied with cp -r", Then::cp_r, false, "new a.shp!", "new b.dbf"},
      {"copied with rsync -a", Then::rsync, false, "new a.shp!", "new b.dbf"},
      {"copied with cp -r, the user's files of the recorded sizes at the targets", Then::user_files_after_cp_r, false,
       "user's a.!", "user's b."},
      {"the targets removed and written again in place (inode reused)", Then::made_again_in_place, false, "user's a.!",
       "user's b."},
      {"the user's files of the recorded sizes renamed over the targets", Then::user_files_renamed_over, false,
       "user's a.!", "user's b."},
      {"the set's files written since", Then::written_since, false, "new a.shp!+", "new b.dbf+"},
      {"a journal of the version before (no birth time)", Then::journal_before, false, "new a.shp!", "new b.dbf"},
      {"a file system that keeps no birth time", Then::no_birth_time, false, "new a.shp!", "new b.dbf"},
  };
  if (!testsupport::have_program("rsync")) FAIL() << "rsync not installed (scripts/install-deps.sh installs it)";
  TempDir root;
  const std::string job = root.file("job"), copy = root.file("copy");
  int reused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(job, kTrio);
    fs::remove_all(copy);
    ASSERT_EQ(testsupport::run_in_child([&] { return commit_set_of(job, kTrioNew, kTrioAfterB, die); }), -1);
    std::string where = job;
    switch (c.then) {
      case Then::moved: fs::rename(job, where = copy); break;
      case Then::cp_a: ASSERT_EQ(std::system(("cp -a " + job + " " + (where = copy)).c_str()), 0); break;
      case Then::cp_r:
      case Then::user_files_after_cp_r: ASSERT_EQ(std::system(("cp -r " + job + " " + (where = copy)).c_str()), 0); break;
      case Then::rsync: ASSERT_EQ(std::system(("rsync -a " + job + "/ " + (where = copy)).c_str()), 0); break;
      case Then::made_again_in_place:
        reused += user_file_in_place(job, "a.shp", "user's a.!");
        reused += user_file_in_place(job, "b.dbf", "user's b.");
        break;
      case Then::user_files_renamed_over:
        write_file(job + "/mine", "user's a.!");
        fs::rename(job + "/mine", job + "/a.shp");
        write_file(job + "/mine", "user's b.");
        fs::rename(job + "/mine", job + "/b.dbf");
        break;
      case Then::written_since:
        append(job + "/a.shp", "+");
        append(job + "/b.dbf", "+");
        break;
      case Then::journal_before: rewrite_journal(job, [](set_journal::Journal& j) { j.version = 3; }); break;
      case Then::no_birth_time:
        rewrite_journal(job, [](set_journal::Journal& j) {
          for (set_journal::Entry& e : j.entries) e.born = false, e.birth = {};
        });
        break;
      default: break;
    }
    if (c.then == Then::user_files_after_cp_r) {
      write_file(copy + "/a.shp", "user's a.!");
      write_file(copy + "/b.dbf", "user's b.");
    }
    const Folder original = c.then == Then::moved ? Folder{} : folder(job);
    testing::internal::CaptureStdout();
    vfs::Notices notices;
    vfs::recover_sets(where, notices);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string logged = joined(notices.lines);  // the lines for the caller's log
    EXPECT_EQ(notices.left_to_user, !c.put_back);
    const Folder after = folder(where);
    if (c.put_back) {
      EXPECT_EQ(after, kTrio);
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_EQ(visible(after), (Folder{{"a.shp", c.a_shp}, {"b.dbf", c.b_dbf}, {"c.prj", "old c"}}));
      EXPECT_EQ(asides_of(after), (Folder{{"a.shp", "old a.shp"}}));
      EXPECT_EQ(after.size(), 4u) << names(after);  // no temporary, no journal
      const std::string head = "AVISO: Al devolver el juego del diario " + where + "/.a.shp.set a su estado anterior no se toca ";
      const char* why = c.then == Then::journal_before || c.then == Then::no_birth_time
                            ? "no se puede saber si es el mismo fichero (el sistema de ficheros no guarda la fecha "
                              "de creacion, o no se anoto)"
                            : "es otro fichero, o se cambio despues";
      EXPECT_EQ(logged, head + where + "/a.shp (" + why + "); el fichero anterior queda en " +
                             aside_path(where, "a.shp") + ": si a.shp no es suyo, renombre ese fichero a a.shp\n" +
                             head + where + "/b.dbf (" + why +
                             "); el juego no tenia un fichero anterior con ese nombre: si no es suyo, borrelo\n");
    }
    if (where != job && c.then != Then::moved) {
      EXPECT_EQ(folder(job), original);
    }
    // Recovering again changes nothing; the next commit goes through.
    testing::internal::CaptureStdout();
    EXPECT_EQ(recover(where), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(folder(where), after);
    EXPECT_EQ(commit_set_of(where, kTrioNew), 0);
    EXPECT_EQ(visible(folder(where)), kTrioNew);
  }
  RecordProperty("inodes_reused", reused);
  std::printf("inodes reused by the file system: %d of 2\n", reused);
}

// A commit of a set whose earlier commit was killed (right after b.dbf's
// rename) with a.shp written since settles that set first: what it leaves
// to the user goes into the caller's notices for its log, never to the
// console; the commit goes through.
TEST(FileSet, ACommitSettlingAKilledSetHandsWhatItLeftToTheCallersLog) {
  TempDir dir;
  put(dir.path(), kTrio);
  // Written before the kill: a rewrite started later settles the folder first.
  Rewrites next;
  ASSERT_TRUE(next.start(dir.path(), {"a.shp", "b.dbf", "c.prj"}, "next"));
  ASSERT_EQ(testsupport::run_in_child([&] { return commit_set_of(dir.path(), kTrioNew, kTrioAfterB, die); }), -1);
  append(dir.file("a.shp"), "+");
  vfs::Notices notices;
  testing::internal::CaptureStdout();
  const vfs::SetCommit done = vfs::commit_set(next.set, notices);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(done.status, vfs::SetStatus::committed);
  const std::string line = "AVISO: Al devolver el juego del diario " + dir.file(".a.shp.set") +
                           " a su estado anterior no se toca " + dir.file("a.shp") +
                           " (es otro fichero, o se cambio despues); el fichero anterior queda en " +
                           aside_path(dir.path(), "a.shp") + ": si a.shp no es suyo, renombre ese fichero a a.shp\n";
  EXPECT_EQ(notices.lines, std::vector<std::string>{line});
  EXPECT_TRUE(notices.left_to_user);
  EXPECT_EQ(visible(folder(dir.path())), (Folder{{"a.shp", "next"}, {"b.dbf", "next"}, {"c.prj", "next"}}));
}

// A recovery that leaves targets as found in a copied folder, killed after
// any of its own steps: the next one ends it alike, and the old file it
// keeps is never lost (it was given a name no journal gives).
TEST(FileSet, ARecoveryLeavingTargetsAsFoundKilledAfterAnyStepLosesNoOldFile) {
  TempDir root;
  const std::string job = root.file("job"), copy = root.file("copy");
  bool ended = false;
  for (int settle_stop = 1; !ended; ++settle_stop) {
    SCOPED_TRACE("recovery killed after step " + std::to_string(settle_stop));
    put(job, kTrio);
    fs::remove_all(copy);
    ASSERT_EQ(testsupport::run_in_child([&] { return commit_set_of(job, kTrioNew, kTrioAfterB, die); }), -1);
    ASSERT_EQ(std::system(("cp -r " + job + " " + copy).c_str()), 0);
    testing::internal::CaptureStdout();
    ended = testsupport::run_in_child([&] {
              stop_at = settle_stop;
              vfs::settle_set_step = [](int step) {
                if (step == stop_at) die();
              };
              recover(copy);
              return 0;
            }) == 0;
    recover(copy);
    testing::internal::GetCapturedStdout();
    const Folder after = folder(copy);
    EXPECT_EQ(visible(after), (Folder{{"a.shp", "new a.shp!"}, {"b.dbf", "new b.dbf"}, {"c.prj", "old c"}}));
    EXPECT_EQ(asides_of(after), (Folder{{"a.shp", "old a.shp"}}));
    EXPECT_EQ(after.size(), 4u) << names(after);
    ASSERT_LT(settle_stop, 20);
  }
}
