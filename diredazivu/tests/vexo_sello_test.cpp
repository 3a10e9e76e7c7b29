// The drawing's read stamp (vexo::changed_between through
// CFicheroVexo::AbreParaLeer): what another program does to the file
// while it is read.
#include <gtest/gtest.h>

#include <string>

#include "dibujos_danados.h"
#include "precarga.h"
#include "test_support.h"
#include "vexo/fichero_vexo.h"

namespace {

// Steps that change no byte and leave the name on the same file (a chmod,
// a second name added and removed, touch -a, a rename away and back) read
// as whole; a copy renamed over the name (the same bytes, another file)
// and a byte written again in place are a change: the load is damaged.
// Each step is made once, half way through the read (the preloaded
// half-read file).
TEST(SelloDelDibujo, OnlyAnotherFileOrABytesWriteDuringTheReadIsAChange) {
  if (!testsupport::en_hijo_con_precarga(LECTURA_FALLIDA_PRUEBA_SO, {})) return;
  const struct {
    const char* modo;
    bool cambio;
  } casos[] = {{"chmod", false},   {"enlace", false}, {"acceso", false},
               {"renombra", false}, {"encima", true},  {"reescribe", true}};
  const std::vector<unsigned char> b = vexotext::build(dibujos_danados::hoja_sana());
  const std::string sana(b.begin(), b.end());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    testsupport::TempDir dir;
    const std::string ruta = dir.file("hoja.bin");
    testsupport::write_file(ruta, sana);
    dibujos_danados::Copia copia;
    copia.nombre = c.modo;
    copia.lectura = dibujos_danados::Lectura::kEntera;
    copia.precarga = c.modo;
    copia.desde = 100;
    CFicheroVexo f;
    {
      dibujos_danados::LecturaFallida precarga(copia, ruta);
      // The opening refuses a drawing changed while it was read.
      EXPECT_EQ(f.AbreParaLeer(ruta), !c.cambio);
    }
    EXPECT_EQ(f.Danado(), c.cambio);
    EXPECT_EQ(f.FinDeCarga().changed, c.cambio);
    EXPECT_EQ(f.FinDeCarga().offset, sana.size());
  }
}

}  // namespace
