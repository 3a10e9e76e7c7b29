// The text and path helpers that the GUI binds by name from libdiredazivu.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "libreria_prueba.h"
#include "test_support.h"

namespace {

class LibreriaTexto : public LibreriaDiredazivu {};

TEST_F(LibreriaTexto, ExportaSoloLasFuncionesDeLaInterfaz) {
  for (const char* nombre : {"cambia_extension", "Existe", "Y2"}) EXPECT_NE(lib_.symbol(nombre), nullptr) << nombre;
  // Internal helpers stay inside the library (global variables and C++
  // functions under their linker names).
  for (const char* nombre : {"_Z13separa_camposSt17basic_string_viewIcSt11char_traitsIcEE", "_Z13quita_blancosPc"}) {
    EXPECT_EQ(lib_.symbol(nombre), nullptr) << nombre;
  }
}

TEST_F(LibreriaTexto, LasExportacionesFuncionanATravesDeLaLibreria) {
  auto cambia = simbolo<int32_t (*)(char*, const char*)>("cambia_extension");
  auto existe = simbolo<int32_t (*)(const char*)>("Existe");
  auto y2 = simbolo<int32_t (*)(int32_t*, int32_t*)>("Y2");
  ASSERT_TRUE(cambia && existe && y2);

  char ruta[] = "C:\\a.b\\hoja    ";
  EXPECT_EQ(cambia(ruta, ".bin"), 5);
  EXPECT_STREQ(ruta, "C:\\a.b\\hoja.bin");

  testsupport::TempDir dir;
  testsupport::write_file(dir.file("hoja.MDT"), "");
  EXPECT_EQ(existe(dir.file("HOJA.mdt").c_str()), 0);
  EXPECT_EQ(existe(dir.file("hoja.bin").c_str()), -1);
  EXPECT_EQ(existe(nullptr), -1);

  int32_t a = 6, b = 3;
  EXPECT_EQ(y2(&a, &b), 2);
}

}  // namespace
