// The editing exports of the processing library on any drawing file.
// Oracles: a drawing the export's reader finds damaged stays byte for byte
// as it was; a clean one is still clean after the edit (the loader's view
// for exports that load the drawing, the raw pass's for those that walk
// it).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cambios/cambios.h"
#include "etiquetas/etiquetas.h"
#include "fuzz_comun.h"
#include "utilidades/utilidades.h"
#include "vexo/fichero_vexo.h"
#include "vexo/pasada_bruta.h"

namespace {

enum class Lector { kCarga, kPasada };

bool limpio(const std::string& ruta, Lector lector) {
  if (lector == Lector::kPasada) {
    PasadaBruta p;
    return p.Abre(ruta) == PasadaBruta::Apertura::kAbierta;
  }
  CFicheroVexo f;
  return f.Abre(ruta) && !f.Danado();
}

struct Edicion {
  const char* nombre;
  Lector lector;
  std::function<void(const std::string&)> aplica;
};

const std::vector<Edicion>& ediciones() {
  static const int32_t cien = 100, cero = 0;
  static const int32_t cota[] = {100}, calc[] = {200};
  static const std::vector<Edicion> lista = {
      {"CambCod", Lector::kCarga, [](const std::string& r) { CambCod(r.c_str(), fuzz::ruta("cambios.txt").c_str()); }},
      {"CambCodxAtr", Lector::kCarga,
       [](const std::string& r) { CambCodxAtr(r.c_str(), fuzz::ruta("atributos.txt").c_str(), &cero); }},
      {"CambTexto", Lector::kCarga,
       [](const std::string& r) { CambTexto(r.c_str(), fuzz::ruta("textos.txt").c_str()); }},
      {"AnadirCodBorde", Lector::kCarga,
       [](const std::string& r) { AnadirCodBorde(r.c_str(), fuzz::ruta("cambios.txt").c_str()); }},
      {"BorrarAtrACod", Lector::kCarga, [](const std::string& r) { BorrarAtrACod(r.c_str(), &cien); }},
      {"CambiarFecha", Lector::kCarga, [](const std::string& r) { CambiarFecha(r.c_str()); }},
      {"OrdenarAtrVexo", Lector::kCarga, [](const std::string& r) { OrdenarAtrVexo(r.c_str()); }},
      {"QuitaPuntosDobles", Lector::kCarga, [](const std::string& r) { QuitaPuntosDobles(r.c_str(), &cien, 1); }},
      {"RenumerarDiredazivu", Lector::kCarga, [](const std::string& r) { RenumerarDiredazivu(r.c_str(), 100, 1); }},
      {"PonerAtributosADiredazivu", Lector::kPasada,
       [](const std::string& r) { PonerAtributosADiredazivu(r.c_str(), fuzz::ruta("cambios.txt").c_str()); }},
      {"PonerCotaCalc", Lector::kPasada,
       [](const std::string& r) {
         PonerCotaCalc(r.c_str(), cota, 1, calc, 1, fuzz::ruta("informe.txt").c_str(), 5);
       }},
      {"OrdenarFicheroVexo", Lector::kPasada,
       [](const std::string& r) {
         std::string ruta = r;
         OrdenarFicheroVexo(ruta.data());
       }},
  };
  return lista;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tablas = [] {
    fuzz::escribe(fuzz::ruta("cambios.txt"), std::string("100 200\n200 7\n0 5\n"));
    fuzz::escribe(fuzz::ruta("atributos.txt"), std::string("100 5 77 200\n"));
    fuzz::escribe(fuzz::ruta("textos.txt"), std::string("100 * X\n200 ?? \"a b\"\n"));
    return true;
  }();
  (void)tablas;
  const std::string ruta = fuzz::ruta("hoja.bin");
  // Each edit on a fresh copy of the input, so that one edit's output is
  // not the next one's input.
  for (const Edicion& e : ediciones()) {
    fuzz::escribe(ruta, std::span(data, size));
    const bool estaba_limpio = limpio(ruta, e.lector);
    std::fflush(stdout);
    e.aplica(ruta);
    if (estaba_limpio) {
      if (!limpio(ruta, e.lector)) fuzz::falla(e.nombre);
    } else {
      if (fuzz::lee(ruta) != std::string(reinterpret_cast<const char*>(data), size)) fuzz::falla(e.nombre);
    }
  }
  return 0;
}
