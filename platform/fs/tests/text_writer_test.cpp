#include "vfs/text_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "vfs/atomic_file.h"

namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

TEST(CrlfWriter, WritesLfAsCrLfExactlyOnce) {
  const struct {
    const char* name;
    std::vector<std::string> writes;
    std::string bytes;
  } cases[] = {
      {"lf", {"uno\ndos\n"}, "uno\r\ndos\r\n"},
      {"crlf kept", {"uno\r\ndos\r\n"}, "uno\r\ndos\r\n"},
      {"no line end", {"uno"}, "uno"},
      {"empty lines", {"\n\n"}, "\r\n\r\n"},
      {"cr split from lf", {"uno\r", "\ndos\n"}, "uno\r\ndos\r\n"},
      {"lone cr then text", {"a\r", "b\n"}, "a\rb\r\n"},
      {"empty write between", {"a\r", "", "\n"}, "a\r\n"},
      {"lf at start", {"a", "\nb"}, "a\r\nb"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vfs::CrlfWriter w;
    ASSERT_TRUE(w.open(dir.file("t.txt")));
    for (const auto& text : c.writes) w.write(text);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(read_file(dir.file("t.txt")), c.bytes);
  }
}

// A text kept in memory holds what the file would, and takes no
// descriptor: a thousand of them open at once leave the process's
// descriptors as they were.
TEST(CrlfWriter, AMemoryTextHoldsWhatAFileWouldWithoutADescriptor) {
  const auto descriptores = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  const auto antes = descriptores();
  std::vector<vfs::CrlfWriter> textos(1000);
  for (std::size_t i = 0; i < textos.size(); ++i) {
    ASSERT_TRUE(textos[i].open_in_memory()) << i;
    textos[i].write("a\r");
    textos[i].write("\nb\n");
    textos[i].printf("%zu\n", i);
  }
  EXPECT_EQ(descriptores(), antes);
  for (std::size_t i = 0; i < textos.size(); ++i) {
    ASSERT_TRUE(textos[i].close());
    EXPECT_EQ(textos[i].text(), "a\r\nb\r\n" + std::to_string(i) + "\r\n");
  }
  // Opened again, in memory or on a file, it starts empty.
  TempDir dir;
  ASSERT_TRUE(textos[0].open_in_memory());
  EXPECT_TRUE(textos[0].close());
  EXPECT_EQ(textos[0].text(), "");
  ASSERT_TRUE(textos[1].open(dir.file("t.txt")));
  EXPECT_EQ(textos[1].text(), "");
  textos[1].write_line("x");
  EXPECT_TRUE(textos[1].close());
  EXPECT_EQ(read_file(dir.file("t.txt")), "x\r\n");
}

TEST(CrlfWriter, WriteLinePrintfAndAppend) {
  TempDir dir;
  write_file(dir.file("Informe.TXT"), "previo\r\n");
  vfs::CrlfWriter w;
  ASSERT_TRUE(w.open(dir.file("informe.txt"), vfs::CrlfWriter::Mode::Append));
  w.write_line("linea");
  w.printf("%s %1.3f %d\n", "x", 2.5, -7);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(read_file(dir.file("Informe.TXT")), "previo\r\nlinea\r\nx 2.500 -7\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("informe.txt")));

  ASSERT_TRUE(w.open(dir.file("INFORME.txt")));  // truncates
  w.write_line("");
  EXPECT_TRUE(w.close());
  EXPECT_EQ(read_file(dir.file("Informe.TXT")), "\r\n");
}

TEST(CrlfWriter, CloseReportsFailures) {
  {
    // A full disk: the data only fails when it is flushed.
    TempDir dir;
    const std::string path = dir.file("lleno.txt");
    EXPECT_EQ(testsupport::run_in_child([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limite{1, 1};
                ::setrlimit(RLIMIT_FSIZE, &limite);
                vfs::CrlfWriter w;
                if (!w.open(path)) return 2;
                w.write_line("no room");
                return w.close() ? 0 : 1;
              }),
              1);
  }
  {
    vfs::CrlfWriter w;
    w.write("never opened");
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.open("/nonexistent-folder/x.txt"));
    EXPECT_FALSE(w.close());
  }
  {
    TempDir dir;
    vfs::CrlfWriter w;
    w.write("before open");
    ASSERT_TRUE(w.open(dir.file("ok.txt")));  // a new open starts clean
    w.write("x");
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.close());
  }
}

// A parked rewrite holds no descriptor and keeps what it wrote: resumed,
// it writes on (a CR before the park still joins the LF after it) and
// replaces its target on close. Parked, it holds no lock either: a rewrite
// of the same target started meanwhile removes its temporary, and the
// parked one can no longer be resumed nor replace anything. Destroyed
// parked, it leaves the target as it was and no temporary.
TEST(CrlfWriter, AParkedRewriteKeepsItsTextAndHoldsNoDescriptor) {
  TempDir dir;
  const std::string path = dir.file("mapa.err");
  write_file(path, "viejo\r\n");
  auto abiertos = [] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  auto aparca = [&](vfs::CrlfWriter& w, const char* texto) {
    ASSERT_TRUE(w.open(path, vfs::CrlfWriter::Mode::Replace));
    w.write(texto);
    ASSERT_TRUE(w.park());
  };
  const int antes = abiertos();
  {
    vfs::CrlfWriter w;
    aparca(w, "uno\r");
    EXPECT_EQ(abiertos(), antes);
    EXPECT_FALSE(w.is_open());
    EXPECT_EQ(read_file(path), "viejo\r\n");
    ASSERT_TRUE(w.resume());
    w.write("\ndos\n");
    EXPECT_TRUE(w.close());
  }
  EXPECT_EQ(read_file(path), "uno\r\ndos\r\n");
  {
    vfs::CrlfWriter w;
    aparca(w, "aparcado\n");
    {
      vfs::CrlfWriter otro;
      ASSERT_TRUE(otro.open(path, vfs::CrlfWriter::Mode::Replace));
      otro.write("otro\n");
      EXPECT_TRUE(otro.close());
    }
    EXPECT_FALSE(w.resume());
    w.write("tarde\n");
    EXPECT_FALSE(w.close());
  }
  EXPECT_EQ(read_file(path), "otro\r\n");
  {
    vfs::CrlfWriter w;
    aparca(w, "nunca\n");
  }
  EXPECT_EQ(read_file(path), "otro\r\n");
  std::vector<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) nombres.push_back(e.path().filename());
  EXPECT_EQ(nombres, std::vector<std::string>{"mapa.err"});
  EXPECT_EQ(abiertos(), antes);
}

// Only a regular file is an output: a FIFO (which would keep the writer
// waiting for a reader), a device or a folder, named or reached through a
// link, is refused before anything is written, by the text writer and by
// AtomicFile alike, and stays what it was. So is a file nobody may write,
// even for root.
TEST(Outputs, AnExistingTargetThatIsNoRegularFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("tuberia").c_str(), 0666), 0);
  ASSERT_EQ(::mknod(dir.file("nulo").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  std::filesystem::create_directory(dir.file("carpeta"));
  std::filesystem::create_symlink("tuberia", dir.file("a_tuberia.txt"));
  std::filesystem::create_symlink("nulo", dir.file("a_nulo.mdt"));
  write_file(dir.file("solo_lectura.txt"), "keep");
  ASSERT_EQ(::chmod(dir.file("solo_lectura.txt").c_str(), 0444), 0);
  struct Caso {
    const char* nombre;
    mode_t tipo;  // what the entry (after links) must still be
  };
  const Caso casos[] = {{"tuberia", S_IFIFO},     {"nulo", S_IFCHR},          {"carpeta", S_IFDIR},
                        {"a_tuberia.txt", S_IFIFO}, {"a_nulo.mdt", S_IFCHR}, {"solo_lectura.txt", S_IFREG}};
  for (const Caso& c : casos) {
    const std::string path = dir.file(c.nombre);
    const int texto = testsupport::run_in_child([&] {
      vfs::CrlfWriter w;
      return w.open(path) ? 0 : 1;
    });
    EXPECT_EQ(texto, 1) << c.nombre;
    const int atomico = testsupport::run_in_child([&] {
      vfs::AtomicFile f(path);
      return f.ok() && f.write("x", 1) && f.commit() ? 0 : 1;
    });
    EXPECT_EQ(atomico, 1) << c.nombre;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << c.nombre;
    EXPECT_EQ(st.st_mode & S_IFMT, c.tipo) << c.nombre;
  }
  EXPECT_EQ(read_file(dir.file("solo_lectura.txt")), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a_nulo.mdt")));
  EXPECT_EQ(std::filesystem::directory_iterator(dir.file("carpeta")), std::filesystem::directory_iterator());
}

}  // namespace
