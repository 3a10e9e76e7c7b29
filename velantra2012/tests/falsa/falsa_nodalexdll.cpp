// A stand-in for libnodalexdll.so: Nodalex2004 logs its arguments into the
// log of the stand-in processing library beside it (libdiredazivu.so of the
// same folder) and returns the result set there for "Nodalex2004". Its
// duplicate-centroid count is the result set for "Nodalex2004Duplicados" or
// "NodalexErrCen" (0 when neither is set); the counts of polygons without
// area and without centroid are those set for "NodalexNoArea" and
// "NodalexNoCen", and come back as they went when unset.
#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

// Runs f on the stand-in processing library of this library's folder.
template <class F>
void ConFalsa(F f) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ConFalsa<F>), &info) || !info.dli_fname) return;
  std::string ruta = info.dli_fname;
  ruta = ruta.substr(0, ruta.find_last_of('/') + 1) + "libdiredazivu.so";
  void* falsa = dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!falsa) return;
  f(falsa);
  dlclose(falsa);
}

}  // namespace

extern "C" int32_t Nodalex2004(char* dibujo, char* topologia, char* errores, char* codigos, int32_t* medio_lado,
                               int32_t* noarea, int32_t* nocen, int32_t* duplicados) {
  int32_t resultado = 0;
  ConFalsa([&](void* falsa) {
    auto anotar = reinterpret_cast<void (*)(const char*)>(dlsym(falsa, "FalsaAnotar"));
    auto leer = reinterpret_cast<int32_t (*)(const char*, int32_t)>(dlsym(falsa, "FalsaResultadoO"));
    if (!anotar || !leer) return;
    anotar((std::string("Nodalex2004 ") + dibujo + " " + topologia + " " + errores + " " + codigos + " " +
            std::to_string(*medio_lado) + " " + std::to_string(*noarea) + " " + std::to_string(*nocen) + " " +
            std::to_string(*duplicados))
               .c_str());
    resultado = leer("Nodalex2004", 0);
    *duplicados = leer("Nodalex2004Duplicados", leer("NodalexErrCen", 0));
    *noarea = leer("NodalexNoArea", *noarea);
    *nocen = leer("NodalexNoCen", *nocen);
  });
  return resultado;
}
