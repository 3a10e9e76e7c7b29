#include "vfs/atomic_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ficheros_prueba.h"
#include "precarga.h"
#include "test_support.h"
#include "vfs/atomic_set.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, CommitReplacesTheExistingCaseVariant) {
  TempDir dir;
  write_file(dir.file("Hoja.BIN"), "old contents");
  {
    vfs::AtomicFile file(dir.file("hoja.bin"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.target(), dir.file("Hoja.BIN"));
    EXPECT_EQ(fs::path(file.temp_path()).parent_path(), fs::path(dir.path()));
    EXPECT_TRUE(file.write("new "));
    EXPECT_TRUE(file.write(std::string(100000, 'x')));
    // Until the commit the target keeps its contents.
    EXPECT_EQ(read_file(dir.file("Hoja.BIN")), "old contents");
    EXPECT_TRUE(file.commit());
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(read_file(dir.file("Hoja.BIN")), "new " + std::string(100000, 'x'));
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Hoja.BIN"});
}

TEST(AtomicFile, WithoutCommitTheTargetIsUntouchedAndTheTempRemoved) {
  TempDir dir;
  write_file(dir.file("lista.txt"), "keep");
  {
    vfs::AtomicFile file(dir.file("lista.txt"));
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(fs::exists(file.temp_path()));
    EXPECT_TRUE(file.write("lost"));
  }
  EXPECT_EQ(read_file(dir.file("lista.txt")), "keep");
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"lista.txt"});
}

TEST(AtomicFile, NewFileGetsMode0666LessUmask) {
  TempDir dir;
  const mode_t saved = ::umask(027);
  bool committed = false;
  {
    vfs::AtomicFile file(dir.file("nuevo.top"));
    committed = file.ok() && file.write("x") && file.commit();
  }
  ::umask(saved);
  ASSERT_TRUE(committed);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("nuevo.top").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, FailuresLeaveTheTargetAndNoTempFile) {
  TempDir dir;
  {
    vfs::AtomicFile file(dir.file("missing/hoja.bin"));
    EXPECT_FALSE(file.ok());
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
  }
  {
    // rename() cannot put a file over a folder: refused before any write.
    fs::create_directory(dir.file("carpeta"));
    vfs::AtomicFile file(dir.file("CARPETA"));
    EXPECT_FALSE(file.ok());
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(fs::is_directory(dir.file("carpeta")));
  }
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"carpeta"});
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool rewrite(const std::string& path, const std::string& contents) {
  vfs::AtomicFile file(path);
  return file.ok() && file.write(contents) && file.commit();
}

// A rewrite keeps the target's mode whatever the umask (a private file
// stays private) and, as root, its owner and group.
TEST(AtomicFile, RewriteKeepsModeAndOwner) {
  TempDir dir;
  const mode_t saved = ::umask(0);
  for (const mode_t mode : {0600, 0640, 0755, 0604}) {
    SCOPED_TRACE(mode);
    const std::string path = dir.file("hoja.bin");
    write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
    }
    EXPECT_TRUE(rewrite(path, "new"));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(mode_of(path), mode);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    if (::geteuid() == 0) {
      EXPECT_EQ(st.st_uid, 1234u);
      EXPECT_EQ(st.st_gid, 4321u);
    } else {
      EXPECT_EQ(st.st_uid, ::geteuid());
    }
  }
  ::umask(saved);
}

// A read-only target (no write permission for anybody) is refused, even
// for root, and keeps its bytes; no temporary is left.
TEST(AtomicFile, ReadOnlyTargetIsRefused) {
  TempDir dir;
  const std::string path = dir.file("hoja.bin");
  write_file(path, "keep");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  {
    vfs::AtomicFile file(path);
    EXPECT_FALSE(file.ok());
    EXPECT_FALSE(file.write("lost"));
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(read_file(path), "keep");
  EXPECT_EQ(mode_of(path), 0444u);
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"hoja.bin"});
}

// Through a symlink (also one to a link) the file it points to is
// rewritten and every link stays a link.
TEST(AtomicFile, SymlinkedTargetIsRewrittenInPlace) {
  TempDir dir;
  fs::create_directory(dir.file("datos"));
  write_file(dir.file("datos/hoja.bin"), "old");
  fs::create_symlink("datos/hoja.bin", dir.file("enlace.bin"));
  fs::create_symlink(dir.file("enlace.bin"), dir.file("otro.bin"));
  EXPECT_TRUE(rewrite(dir.file("enlace.bin"), "new"));
  EXPECT_TRUE(rewrite(dir.file("OTRO.bin"), "newer"));
  EXPECT_TRUE(fs::is_symlink(dir.file("enlace.bin")));
  EXPECT_TRUE(fs::is_symlink(dir.file("otro.bin")));
  EXPECT_EQ(read_file(dir.file("datos/hoja.bin")), "newer");
  EXPECT_EQ(folder_entries(dir.file("datos")), std::vector<std::string>{"hoja.bin"});
}

// Temporaries of the same target that no rewrite holds are what a killed
// rewrite leaves, even one killed a moment ago while this process runs on:
// the next rewrite removes them. The temporary of a rewrite still running
// and those of other names stay.
TEST(AtomicFile, StaleTemporariesOfTheTargetAreRemoved) {
  TempDir dir;
  write_file(dir.file("hoja.bin"), "old");
  const std::vector<std::string> stale = {".hoja.bin.abcdefghij01", ".hoja.bin.zzzzzzzzzzzz"};
  const std::vector<std::string> kept = {".hoja.bin.short", ".otra.bin.abcdefghij01", ".hoja.bin.ABCDEFGHIJ01"};
  // A rewrite killed now, in a child process, after writing its temporary.
  EXPECT_EQ(testsupport::run_in_child([&] {
              vfs::AtomicFile killed(dir.file("hoja.bin"));
              if (!killed.write("half", 4)) return 1;
              ::kill(::getpid(), SIGKILL);
              return 2;
            }),
            -1);
  for (const std::string& name : stale) write_file(dir.file(name), std::string(1000, 'x'));
  for (const std::string& name : kept) write_file(dir.file(name), "x");
  std::vector<std::string> before = folder_entries(dir.path());
  EXPECT_EQ(before.size(), stale.size() + kept.size() + 2);  // the killed rewrite's temporary too
  {
    vfs::AtomicFile running(dir.file("hoja.bin"));  // still running: its temporary stays
    ASSERT_TRUE(running.ok());
    EXPECT_TRUE(rewrite(dir.file("hoja.bin"), "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("hoja.bin");
    expected.push_back(fs::path(running.temp_path()).filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries(dir.path()), expected);
  }
  EXPECT_EQ(read_file(dir.file("hoja.bin")), "new");
}

// With the folder's listing kept by the caller (many rewrites in one
// folder), a rewrite finds the case variant of its target and the stale
// temporaries in the listing, as without it.
TEST(AtomicFile, AListedFolderGivesTheCaseVariantAndTheStaleTemporaries) {
  TempDir dir;
  write_file(dir.file("Hoja.BIN"), "old");
  write_file(dir.file(".Hoja.BIN.abcdefghij01"), "stale");
  vfs::FolderNames listadas;
  for (const char* contenido : {"new", "newer"}) {
    vfs::AtomicFile file(dir.file("hoja.bin"), &listadas);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.target(), dir.file("Hoja.BIN"));
    EXPECT_TRUE(file.write(std::string_view(contenido)));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(read_file(dir.file("Hoja.BIN")), contenido);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Hoja.BIN"});
  }
}

// A synced temporary waiting for its rename (the files of a set are all
// synced, then renamed) is still in use: the sweep of another rewrite of
// the target leaves it, locked, and the rename still replaces the target.
TEST(AtomicFile, ASyncedTemporaryKeepsItsLockUntilTheRename) {
  TempDir dir;
  write_file(dir.file("Vias.shp"), "old");
  vfs::AtomicFile synced(dir.file("Vias.shp"));
  ASSERT_TRUE(synced.ok());
  ASSERT_TRUE(synced.write("synced"));
  ASSERT_TRUE(synced.sync());
  // Locked from another open file description: in use.
  const int probe = ::open(synced.temp_path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
  {
    vfs::AtomicFile other(dir.file("Vias.shp"));  // sweeps stale temporaries
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(fs::exists(synced.temp_path()));
  }
  EXPECT_TRUE(synced.commit());
  EXPECT_EQ(read_file(dir.file("Vias.shp")), "synced");
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Vias.shp"});
}

// Files synced together, open and parked, few (each its own sync) and many
// (one sync of their file system): each commit after it renames its file
// whole, a parked file taken back first; a file that failed before is
// refused and its target left as it was.
TEST(AtomicFile, FilesSyncedTogetherEachTakeTheirNames) {
  for (const std::size_t n : {std::size_t{3}, vfs::kFilesSyncedTogether + 2}) {
    SCOPED_TRACE(std::to_string(n) + " files");
    TempDir dir;
    write_file(dir.file("f0"), "old");
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> all;
    for (std::size_t i = 0; i < n; ++i) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir.file("f" + std::to_string(i))));
      ASSERT_TRUE(files.back()->write("new " + std::to_string(i)));
      if (i % 2 == 1) {
        ASSERT_TRUE(files.back()->park());
      }
      all.push_back(files.back().get());
    }
    // f0 fails: its write after a close of its descriptor.
    const int solo_lectura = ::open("/dev/null", O_RDONLY);
    ASSERT_EQ(::dup2(solo_lectura, files[0]->fd()), files[0]->fd());
    ::close(solo_lectura);
    EXPECT_FALSE(files[0]->write("more"));
    EXPECT_FALSE(vfs::sync_files(all));
    EXPECT_FALSE(files[0]->commit());
    for (std::size_t i = 1; i < n; ++i) {
      EXPECT_TRUE(files[i]->resume());
      EXPECT_TRUE(files[i]->commit()) << i;
      EXPECT_EQ(read_file(dir.file("f" + std::to_string(i))), "new " + std::to_string(i));
    }
    files.clear();
    EXPECT_EQ(read_file(dir.file("f0")), "old");
    EXPECT_EQ(folder_entries(dir.path()).size(), n);  // no temporary left
  }
}

// Files renamed in together over three folders, some parked, a few or
// many (then synced with one sync of their file system): a file that
// cannot take its name fails alone, with the cause of the step that failed
// it, its target left as it was; every other takes its name; no temporary
// is left.
TEST(AtomicFile, FilesCommittedTogetherFailEachAloneWithItsCause) {
  struct Case {
    const char* name;
    bool parked;
    int error;
    void (*fault)(vfs::AtomicFile& f, const std::string& root);
  };
  const Case cases[] = {
      {"a/bien.txt", false, 0, nullptr},
      {"a/aparcado.txt", true, 0, nullptr},
      {"b/bien.txt", false, 0, nullptr},
      // A write through a descriptor turned read-only fails.
      {"a/escritura.txt", false, EBADF,
       [](vfs::AtomicFile& f, const std::string&) {
         const int solo_lectura = ::open("/dev/null", O_RDONLY);
         ASSERT_EQ(::dup2(solo_lectura, f.fd()), f.fd());
         ::close(solo_lectura);
         EXPECT_FALSE(f.write("more"));
       }},
      // Another rewrite of the target sweeps the parked temporary.
      {"a/barrido.txt", true, ENOENT,
       [](vfs::AtomicFile& f, const std::string&) { vfs::AtomicFile other(f.target()); }},
      {"b/carpeta.txt", false, EISDIR,
       [](vfs::AtomicFile& f, const std::string&) {
         fs::remove(f.target());
         fs::create_directory(f.target());
       }},
      {"c/sin_carpeta.txt", false, ENOENT, [](vfs::AtomicFile&, const std::string& root) { fs::remove_all(root + "/c"); }},
  };
  for (const std::size_t extra : {std::size_t{0}, vfs::kFilesSyncedTogether}) {
    SCOPED_TRACE(std::to_string(extra) + " more files");
    TempDir dir;
    for (const char* sub : {"a", "b", "c"}) fs::create_directory(dir.file(sub));
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> all;
    std::vector<std::string> names;
    std::vector<int> expected;
    auto add = [&](const std::string& name, bool parked, int error) {
      write_file(dir.file(name), "old");
      files.push_back(std::make_unique<vfs::AtomicFile>(dir.file(name)));
      ASSERT_TRUE(files.back()->write("new " + name));
      if (parked) {
        ASSERT_TRUE(files.back()->park());
      }
      all.push_back(files.back().get());
      names.push_back(name);
      expected.push_back(error);
    };
    for (const Case& c : cases) add(c.name, c.parked, c.error);
    for (std::size_t i = 0; i < extra; ++i) add("b/mas" + std::to_string(i), i % 2 == 0, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
      if (cases[i].fault != nullptr) cases[i].fault(*files[i], dir.path());
    EXPECT_EQ(vfs::commit_files(all), expected);
    files.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (expected[i] == 0) {
        EXPECT_EQ(read_file(dir.file(names[i])), "new " + names[i]) << names[i];
      } else if (names[i][0] == 'a') {
        EXPECT_EQ(read_file(dir.file(names[i])), "old") << names[i];
      }
    }
    // Only the targets: no temporary left.
    EXPECT_EQ(folder_entries(dir.file("a")),
              (std::vector<std::string>{"aparcado.txt", "barrido.txt", "bien.txt", "escritura.txt"}));
    EXPECT_EQ(folder_entries(dir.file("b")).size(), 2 + extra);
  }
}

// Files renamed in together, in two folders, few or many, some parked: each
// folder is synced once, after the last rename into it, and a power loss
// once the call returns leaves every new file. Killed before or after any
// of its file calls instead, each target is its old file or its new one,
// whole, the new ones those renamed first; the next rewrite of each target
// leaves no temporary.
TEST(AtomicFile, FilesCommittedTogetherSyncEachFolderOnceAndSurviveAKillOrAPowerLoss) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  using namespace testsupport;
  TempDir dir;
  const std::string uno = dir.file("uno"), dos = dir.file("dos");
  for (const std::size_t n : {std::size_t{5}, vfs::kFilesSyncedTogether + 3}) {
    SCOPED_TRACE(std::to_string(n) + " files");
    // Alternately in each folder; the last one has no old file.
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < n; ++i) targets.push_back((i % 2 == 0 ? uno : dos) + "/f" + std::to_string(i));
    const auto put_old = [&] {
      for (const std::string& d : {uno, dos}) {
        fs::remove_all(d);
        fs::create_directory(d);
      }
      for (std::size_t i = 0; i + 1 < n; ++i) write_file(targets[i], "old " + std::to_string(i));
    };
    // Commits the new files, the interposer armed first: 0 when every file
    // took its name.
    const auto commit = [&](long cut, CortePrueba how) {
      std::vector<std::unique_ptr<vfs::AtomicFile>> files;
      std::vector<vfs::AtomicFile*> all;
      for (std::size_t i = 0; i < n; ++i) {
        files.push_back(std::make_unique<vfs::AtomicFile>(targets[i]));
        if (!files.back()->write("new " + std::to_string(i)) || (i % 3 == 1 && !files.back()->park())) return 1;
        all.push_back(files.back().get());
      }
      ficheros_prueba_arma(kConTodo, cut, how, dir.path().c_str());
      const std::vector<int> errors = vfs::commit_files(all);
      return std::count(errors.begin(), errors.end(), 0) == static_cast<long>(n) ? 0 : 1;
    };
    put_old();
    ASSERT_EQ(commit(0, kMataAntes), 0);
    const std::string record = ficheros_prueba_registro();
    EXPECT_EQ(deshecho_por_un_corte(record), "") << record;
    for (const std::string& d : {uno, dos}) {
      std::size_t syncs = 0;
      std::istringstream lines(record);
      for (std::string line; std::getline(lines, line);)
        syncs += line.starts_with("fsync ") && line.ends_with(" " + d);
      EXPECT_EQ(syncs, 1u) << d << "\n" << record;
    }
    const long calls = ficheros_prueba_cuenta();
    for (const CortePrueba how : {kMataAntes, kMataDespues}) {
      for (long cut = 1; cut <= calls; ++cut) {
        SCOPED_TRACE((how == kMataAntes ? "killed before call " : "killed after call ") + std::to_string(cut));
        put_old();
        const pid_t child = ::fork();
        if (child == 0) ::_exit(commit(cut, how));
        const int status = wait_child(child).value_or(-1);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        bool older = false;  // a target before it still old
        for (std::size_t i = 0; i < n; ++i) {
          const std::string now = read_file(targets[i]);
          const bool is_new = now == "new " + std::to_string(i);
          EXPECT_TRUE(is_new || now == (i + 1 < n ? "old " + std::to_string(i) : "")) << targets[i] << ": " << now;
          EXPECT_FALSE(is_new && older) << targets[i];
          older = older || !is_new;
        }
        // Killed after its last call, every file is new.
        if (how == kMataDespues && cut == calls) {
          EXPECT_FALSE(older);
        }
        for (const std::string& target : targets) vfs::AtomicFile sweeps(target);
        EXPECT_EQ(folder_entries(uno).size() + folder_entries(dos).size(),
                  n - (read_file(targets[n - 1]).empty() ? 1 : 0));
      }
    }
  }
}

// Every way a rewrite takes its name (one file; one written to after its
// sync; a text file (a log, a task file) written after its run's shared
// sync; many files synced together, some parked; a set): a power loss once
// the call returns leaves the new file, whole. Each way's calls are
// recorded from the moment that matters on (after the shared sync where
// there is one).
TEST(AtomicFile, EveryRewriteSurvivesAPowerLossOnceCommitted) {
  if (!testsupport::en_hijo_con_precarga(FICHEROS_PRUEBA_SO, {})) return;
  using namespace testsupport;
  TempDir dir;
  const auto record_from_now = [&] { ficheros_prueba_arma(kConTodo, 0, kMataAntes, dir.path().c_str()); };
  const auto undone = [] {
    const std::string record = ficheros_prueba_registro();
    const bool renamed = record.find("rename") != std::string::npos;
    return testsupport::deshecho_por_un_corte(record) + (renamed ? "" : "no rename\n");
  };
  {
    record_from_now();
    vfs::AtomicFile one(dir.file("uno.mdt"));
    ASSERT_TRUE(one.write("uno") && one.commit());
    EXPECT_EQ(undone(), "") << ficheros_prueba_registro();
  }
  {
    vfs::AtomicFile two(dir.file("dos.mdt"));
    ASSERT_TRUE(two.write("dos"));
    vfs::AtomicFile* both[] = {&two};
    ASSERT_TRUE(vfs::sync_files(both));
    record_from_now();
    EXPECT_TRUE(two.write(" y mas"));
    EXPECT_TRUE(two.commit());
    EXPECT_EQ(read_file(dir.file("dos.mdt")), "dos y mas");
    EXPECT_EQ(undone(), "") << ficheros_prueba_registro();
  }
  {
    vfs::CrlfWriter log;
    ASSERT_TRUE(log.open(dir.file("tres.err"), vfs::CrlfWriter::Mode::Replace));
    log.write("antes\n");
    ASSERT_TRUE(log.flush());
    vfs::AtomicFile* shared[] = {log.replacement()};
    ASSERT_TRUE(vfs::sync_files(shared));
    record_from_now();
    log.write("despues\n");
    EXPECT_TRUE(log.close());
    EXPECT_EQ(read_file(dir.file("tres.err")), "antes\r\ndespues\r\n");
    EXPECT_EQ(undone(), "") << ficheros_prueba_registro();
  }
  {
    record_from_now();
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> all;
    for (std::size_t i = 0; i < vfs::kFilesSyncedTogether + 1; ++i) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir.file("m" + std::to_string(i) + ".task.xml")));
      ASSERT_TRUE(files.back()->write("mapa"));
      if (i % 2 == 1) {
        ASSERT_TRUE(files.back()->park());
      }
      all.push_back(files.back().get());
    }
    ASSERT_TRUE(vfs::sync_files(all));
    for (vfs::AtomicFile* f : all) EXPECT_TRUE(f->resume() && f->commit());
    EXPECT_EQ(undone(), "") << ficheros_prueba_registro();
  }
  {
    record_from_now();
    std::vector<std::unique_ptr<vfs::AtomicFile>> files;
    std::vector<vfs::AtomicFile*> set;
    for (const char* name : {"Vias.shp", "Vias.dbf"}) {
      files.push_back(std::make_unique<vfs::AtomicFile>(dir.file(name)));
      ASSERT_TRUE(files.back()->write(name));
      set.push_back(files.back().get());
    }
    vfs::Notices notices;
    EXPECT_EQ(vfs::commit_set(set, notices).status, vfs::SetStatus::committed);
    EXPECT_EQ(undone(), "") << ficheros_prueba_registro();
  }
}

}  // namespace
