// The database exports as the GUI binds them: by name from libdiredazivu.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "bd_prueba.h"

namespace {

TEST(ExportacionesBD, SeLlamanPorSuNombre) {
  void* handle = dlopen(LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* nombre : {"BinInfo", "ListaAtributos", "PoneRegistroPorDefecto", "runDBF2MDB"}) {
    EXPECT_NE(dlsym(handle, nombre), nullptr) << nombre;
  }
  // Internal names stay inside.
  for (const char* nombre : {"conexion_global", "_Z11texto_campoB5cxx11RKN3jet5FieldE"}) {
    EXPECT_EQ(dlsym(handle, nombre), nullptr) << nombre;
  }
  // One call through the library: the code listing of a small drawing.
  bd_prueba::Trabajo t;
  t.dibuja("record code=\"42\"\n point 0 0 0\nend\n");
  auto bin_info = reinterpret_cast<int32_t (*)(const char*, const char*)>(dlsym(handle, "BinInfo"));
  ASSERT_NE(bin_info, nullptr);
  EXPECT_EQ(bin_info(t.dibujo.c_str(), t.modelo.c_str()), 0);
  EXPECT_EQ(t.lee("H1001.inf"), "42   Borde de parcela\r\n");
  dlclose(handle);
}

}  // namespace
