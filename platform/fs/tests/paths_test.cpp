#include "vfs/paths.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>

#include "precarga.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// A folder tree whose names use other letter cases than the lookups below.
class PathsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.file("Datos/Sub.Dir"));
    fs::create_directories(dir.file("Dup"));
    write_file(dir.file("Datos/Hoja.BIN"), "hoja");
    write_file(dir.file("Datos/Sub.Dir/MAPA.top"), "mapa");
    write_file(dir.file("Datos/\xC3\x91" "ANDU.Bin"), "nandu");  // "ÑANDU.Bin"
    write_file(dir.file("Dup/a.top"), "lower");
    write_file(dir.file("Dup/A.TOP"), "upper");
  }
  std::string root(const std::string& rel) const { return dir.path() + "/" + rel; }

  TempDir dir;
};

struct ResolveCase {
  const char* given;
  const char* expected;
};

const ResolveCase kResolveCases[] = {
    {"Datos/Hoja.BIN", "Datos/Hoja.BIN"},
    {"datos/hoja.bin", "Datos/Hoja.BIN"},
    {"DATOS\\HOJA.bin", "Datos/Hoja.BIN"},
    {"datos\\sub.dir\\mapa.TOP", "Datos/Sub.Dir/MAPA.top"},
    {"datos/\xC3\xB1" "andu.bin", "Datos/\xC3\x91" "ANDU.Bin"},  // "ñandu" finds "ÑANDU"
    {"datos/nueva.BIN", "Datos/nueva.BIN"},                        // only the folder matches
    {"otro/HOJA.bin", "otro/HOJA.bin"},                            // nothing matches
    {"otro/../datos/hoja.bin", "otro/../datos/hoja.bin"},          // kept once a folder is missing
    {"datos/./hoja.bin", "Datos/./Hoja.BIN"},
    {"datos/sub.dir/../HOJA.BIN", "Datos/Sub.Dir/../Hoja.BIN"},
    {"datos//hoja.bin", "Datos//Hoja.BIN"},
    {"datos/SUB.DIR/", "Datos/Sub.Dir/"},
    {"Dup/a.top", "Dup/a.top"},  // an exact match wins over a case variant
    {"Dup/A.TOP", "Dup/A.TOP"},
    {"dup/A.Top", "Dup/A.TOP"},  // several variants: the first in byte order
    {"datos/hoja.bi", "Datos/hoja.bi"},
};

// With the folders' listings kept for all the lookups, the same names.
TEST_F(PathsTree, ResolvesAbsolutePathsFolderByFolder) {
  vfs::FolderNames listadas;
  for (const auto& c : kResolveCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(vfs::resolve(root(c.given)), root(c.expected));
    EXPECT_EQ(vfs::resolve_for_create(root(c.given)), root(c.expected));
    EXPECT_EQ(vfs::resolve(root(c.given), &listadas), root(c.expected));
    EXPECT_EQ(vfs::resolve_for_create(root(c.given), &listadas), root(c.expected));
  }
}

TEST_F(PathsTree, ResolvesRelativePathsFromTheWorkingFolder) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  for (const auto& c : kResolveCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(vfs::resolve(c.given), c.expected);
    EXPECT_EQ(vfs::resolve(std::string("./") + c.given), std::string("./") + c.expected);
  }
  fs::current_path(saved);
}

TEST_F(PathsTree, ExistsIgnoresCase) {
  EXPECT_TRUE(vfs::exists(root("DATOS\\hoja.bin")));
  EXPECT_TRUE(vfs::exists(root("datos/sub.dir")));
  EXPECT_FALSE(vfs::exists(root("datos/hoja.top")));
  EXPECT_FALSE(vfs::exists(""));
}

TEST_F(PathsTree, SameFileByDeviceAndInode) {
  ASSERT_EQ(::link(root("Datos/Hoja.BIN").c_str(), root("enlace.bin").c_str()), 0);
  EXPECT_TRUE(vfs::same_file(root("Datos/Hoja.BIN"), root("datos/HOJA.bin")));
  EXPECT_TRUE(vfs::same_file(root("Datos/Hoja.BIN"), root("enlace.bin")));
  EXPECT_TRUE(vfs::same_file(root("datos/sub.dir/../hoja.bin"), root("Datos/Hoja.BIN")));
  EXPECT_FALSE(vfs::same_file(root("Dup/a.top"), root("Dup/A.TOP")));
  EXPECT_FALSE(vfs::same_file(root("Datos/Hoja.BIN"), root("Datos/missing.bin")));
  EXPECT_FALSE(vfs::same_file(root("missing"), root("missing")));
  EXPECT_TRUE(vfs::same_file_as_any(root("enlace.bin"), {root("Dup/a.top"), root("datos/hoja.bin")}));
  EXPECT_FALSE(vfs::same_file_as_any(root("enlace.bin"), {root("Dup/a.top"), root("missing")}));
  EXPECT_FALSE(vfs::same_file_as_any(root("enlace.bin"), {}));
}

// An output is an input whatever the case it is written in, as the resolver
// finds it: alone, or among many outputs of the same folders (each folder
// listed once for the call); several case variants: the first in byte
// order, as resolve() takes. The same with the folders' listings kept for
// all the calls.
TEST_F(PathsTree, AnOutputIsAnInputWhateverItsCase) {
  std::vector<std::string> todas;
  vfs::FolderNames listadas;
  for (const auto& c : kResolveCases) {
    SCOPED_TRACE(c.given);
    todas.push_back(root(c.given));
    const std::string leida = root(c.expected);
    const bool existe = ::access(leida.c_str(), F_OK) == 0;
    EXPECT_EQ(vfs::output_is_input({root(c.given)}, {leida}), existe);
    EXPECT_EQ(vfs::output_is_input({root("datos/nueva.bin"), root("DUP/nada"), root(c.given)}, {leida}), existe);
    EXPECT_EQ(vfs::output_is_input({root(c.given)}, {leida}, &listadas), existe);
  }
  EXPECT_TRUE(vfs::output_is_input(todas, {root("datos/sub.dir/mapa.TOP")}, &listadas));
  EXPECT_TRUE(vfs::output_is_input(todas, {root("Datos/Sub.Dir/MAPA.top")}));
  EXPECT_FALSE(vfs::output_is_input({root("dup/a.TOP")}, {root("Dup/a.top")}));
  EXPECT_TRUE(vfs::output_is_input({root("dup/a.TOP")}, {root("Dup/A.TOP")}));
  EXPECT_FALSE(vfs::output_is_input(todas, {root("missing")}));
}

TEST_F(PathsTree, RemoveAndRenameGoThroughTheResolver) {
  EXPECT_TRUE(vfs::rename_file(root("datos/hoja.bin"), root("DATOS/Copia.Bin")));
  EXPECT_FALSE(fs::exists(root("Datos/Hoja.BIN")));
  EXPECT_EQ(testsupport::read_file(root("Datos/Copia.Bin")), "hoja");

  // The target takes the name of its existing case variant.
  EXPECT_TRUE(vfs::rename_file(root("Datos/Copia.Bin"), root("dup/a.TOP")));
  EXPECT_EQ(testsupport::read_file(root("Dup/A.TOP")), "hoja");
  EXPECT_EQ(testsupport::read_file(root("Dup/a.top")), "lower");

  EXPECT_TRUE(vfs::remove_file(root("DUP\\A.top")));
  EXPECT_FALSE(fs::exists(root("Dup/A.TOP")));
  EXPECT_TRUE(fs::exists(root("Dup/a.top")));
  EXPECT_FALSE(vfs::remove_file(root("Dup/missing.top")));
  EXPECT_FALSE(vfs::remove_file(root("datos/sub.dir")));  // never a folder
  EXPECT_FALSE(vfs::rename_file(root("missing"), root("other")));
}

struct SplitCase {
  const char* path;
  const char* name;
  const char* dir;
};

TEST(PathSplitting, BothSeparators) {
  const SplitCase cases[] = {
      {"C:\\mapas\\hoja.bin", "hoja.bin", "C:\\mapas\\"},
      {"/mapas/hoja.bin", "hoja.bin", "/mapas/"},
      {"mapas\\sub/hoja", "hoja", "mapas\\sub/"},
      {"hoja.bin", "hoja.bin", ""},
      {"mapas/", "", "mapas/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(vfs::file_name(c.path), c.name);
    EXPECT_EQ(vfs::directory_of(c.path), c.dir);
    EXPECT_EQ(vfs::last_component_start(c.path), std::string_view(c.dir).size());
  }
  EXPECT_EQ(vfs::to_slashes("C:\\a\\b/c"), "C:/a/b/c");
}

TEST(PathSplitting, ChangeExtensionLooksOnlyInTheLastComponent) {
  const struct {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"C:\\a.b\\hoja", ".bin", "C:\\a.b\\hoja.bin"},
      {"/a.b/hoja", ".bin", "/a.b/hoja.bin"},
      {"hoja.BIN", ".top", "hoja.top"},
      {"hoja", ".top", "hoja.top"},
      {"d/hoja.tar.gz", ".mdb", "d/hoja.tar.mdb"},
      {"d/hoja.", ".dgn", "d/hoja.dgn"},
      {"d/hoja.bin", "", "d/hoja"},
      {"d/", ".bin", "d/.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(vfs::change_extension(c.path, c.ext), c.expected);
  }
}

}  // namespace

namespace {

// Two opens of one drawing, each holding its descriptor: shared locks go
// together, an exclusive one goes with none, and an unlocked read with
// anything. The second is refused at once (EWOULDBLOCK), never waited for.
TEST(DrawingLocks, SharedAndExclusiveLocksOfTwoOpens) {
  using vfs::Access;
  struct Case {
    Access first, second;
    bool second_opens;
  };
  const Case cases[] = {
      {Access::ReadShared, Access::ReadShared, true},   {Access::ReadShared, Access::ReadWrite, false},
      {Access::ReadShared, Access::ReadExclusive, false}, {Access::ReadWrite, Access::ReadShared, false},
      {Access::ReadWrite, Access::ReadWrite, false},    {Access::ReadExclusive, Access::ReadWrite, false},
      {Access::ReadExclusive, Access::ReadShared, false}, {Access::ReadWrite, Access::Read, true},
  };
  TempDir dir;
  const std::string path = dir.file("hoja.bin");
  write_file(path, "hoja");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.first)) + " then " + std::to_string(static_cast<int>(c.second)));
    const int first = vfs::open_regular(path, c.first);
    ASSERT_GE(first, 0);
    errno = 0;
    const int second = vfs::open_regular(dir.file("HOJA.BIN"), c.second);
    const int error = errno;
    EXPECT_EQ(second >= 0, c.second_opens);
    if (second < 0) {
      EXPECT_EQ(error, EWOULDBLOCK);
    } else {
      ::close(second);
    }
    ::close(first);
    // Closing the holder frees the file.
    const int again = vfs::open_regular(path, c.second);
    EXPECT_GE(again, 0);
    ::close(again);
  }
}

// A file system without a lock service (flock preloaded to fail with
// EOPNOTSUPP, ENOLCK or ENOSYS): the drawing opens unlocked, and
// open_drawing says once in the run's notices (never on the console) that
// the folder offers no locks. A lock that fails otherwise (EIO) refuses the
// drawing with its cause.
TEST(DrawingLocks, WithoutALockServiceTheFileOpensUnlocked) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  TempDir dir;
  const std::string path = dir.file("hoja.bin");
  write_file(path, "hoja");
  vfs::Notices run;
  testing::internal::CaptureStdout();
  for (const char* service : {"sin_servicio", "averia", "sin_llamada"}) {
    ::setenv("FLOCK_PRUEBA", service, 1);
    for (const vfs::Access access : {vfs::Access::ReadShared, vfs::Access::ReadExclusive, vfs::Access::ReadWrite}) {
      SCOPED_TRACE(service);
      bool unlocked = false;
      int fd = vfs::open_regular(path, access, &unlocked);
      EXPECT_GE(fd, 0);
      EXPECT_TRUE(unlocked);
      ::close(fd);
      fd = vfs::open_drawing(path, access, run);
      EXPECT_GE(fd, 0);
      ::close(fd);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(run.lines, std::vector<std::string>{"AVISO: La carpeta " + dir.path() + "/ no ofrece bloqueos (" +
                                                std::strerror(EOPNOTSUPP) + "): se trabaja en ella sin bloqueos\n"});
  EXPECT_FALSE(run.left_to_user);
  ::setenv("FLOCK_PRUEBA", "fallo", 1);
  for (const vfs::Access access : {vfs::Access::ReadShared, vfs::Access::ReadExclusive, vfs::Access::ReadWrite}) {
    errno = 0;
    EXPECT_EQ(vfs::open_drawing(path, access, run), -1);
    EXPECT_EQ(errno, EIO);
  }
}

// Only a regular file (or a link that leads nowhere) is removed; a FIFO, a
// device node or a folder stays as it is.
TEST(RemoveRegularFile, RemovesNothingButARegularFile) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool removed;
  };
  const Case cases[] = {
      {"regular", [](const std::string& p) { write_file(p, "x"); }, true},
      {"missing", [](const std::string&) {}, true},
      {"dangling link", [](const std::string& p) { ASSERT_EQ(::symlink("nowhere", p.c_str()), 0); }, true},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, false},
      {"character device",
       [](const std::string& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "needs root"; },
       false},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("salida.top");
    c.make(path);
    EXPECT_EQ(vfs::remove_regular_file(dir.file("SALIDA.TOP")), c.removed);
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st) == 0, !c.removed);
  }
}

}  // namespace
