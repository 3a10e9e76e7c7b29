#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "file.h"
#include "test_support.h"

namespace {

// A file written once from start to end hands its bytes to the system for
// writing every few megabytes as they come: what it holds is what was
// written, also where a piece straddles those marks and after the start was
// written again over a seek back (as a header is).
TEST(FicheroSecuencial, HoldsWhatWasWrittenAcrossItsWritebackMarks) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("secuencial.bin");
  std::string esperado;
  {
    Nodera::CFile f(ruta, Nodera::CFile::modeCreate | Nodera::CFile::modeWrite | Nodera::CFile::modeSequential);
    std::uint32_t semilla = 2026;
    for (std::size_t largo : {std::size_t{12}, std::size_t{4} << 20, std::size_t{65537}, std::size_t{3} << 20,
                              std::size_t{4093}, std::size_t{5} << 20, std::size_t{1}}) {
      std::string trozo(largo, '\0');
      for (char& c : trozo) c = static_cast<char>((semilla = semilla * 1664525u + 1013904223u) >> 24);
      f.Write(trozo.data(), trozo.size());
      esperado += trozo;
    }
    f.Seek(0, Nodera::CFile::begin);
    f.Write("cabecera", 8);
    esperado.replace(0, 8, "cabecera");
    f.Seek(0, Nodera::CFile::end);
    f.Write("fin", 3);
    esperado += "fin";
    f.Close();
  }
  const std::string leido = testsupport::read_file(ruta);
  ASSERT_EQ(leido.size(), esperado.size());
  EXPECT_TRUE(leido == esperado) << "the file differs from what was written";
}

}  // namespace
