#include "vfs/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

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
    // rename() cannot put a file over a folder.
    fs::create_directory(dir.file("carpeta"));
    vfs::AtomicFile file(dir.file("CARPETA"));
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(fs::is_directory(dir.file("carpeta")));
  }
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"carpeta"});
}

}  // namespace
