// CopiarFichero and Binselec2: live records of a drawing into a new file.
#include <vector>

#include "texto/texto_entrada.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "utilidades/salida_dibujo.h"
#include "utilidades/utilidades.h"
#include "vexo/es_descriptor.h"
#include "vfs/atomic_file.h"
#include "vfs/paths.h"

int32_t CopiarFichero(const char* origen, const char* destino) {
  return protege(0, [&]() -> int32_t {
    if (origen == nullptr || destino == nullptr) return 0;
    CFicheroVexo fichero;
    if (fichero.CopiaActivas(origen, destino)) return 1;
    if (fichero.Danado()) avisa_dibujo_danado(origen, fichero.FinDeCarga());
    return 0;
  });
}

int32_t Binselec2(char* dibujo, char* salida, const char* lista) {
  return protege(3, [&]() -> int32_t {
    const std::string ruta_salida = pon_extension_argumento(salida, ".bin");
    const std::string ruta_dibujo = ruta_con_extension(dibujo, ".bin");
    // Creating the output empties it: never when it is the drawing or the
    // code list itself.
    if (ruta_salida.empty() || vfs::output_is_input({ruta_salida}, {ruta_dibujo, texto_argumento(lista)})) return 2;
    pon_extension_argumento(dibujo, ".bin");
    AvisosEnConsola consola;
    CFicheroVexo fichero;
    fichero.AvisaEn(&consola.avisos);
    if (!abre_para_leer(fichero, ruta_dibujo)) return 3;
    std::vector<int32_t> codigos;
    if (lee_lista_codigos(lista, codigos) != 0) return 4;

    // The output is replaced whole once written: a failed call keeps the
    // earlier one.
    vfs::AtomicFile nueva(ruta_salida, &consola.carpetas);
    if (!nueva.ok()) return 2;
    SalidaDibujo escritor(nueva.fd());
    for (auto& e : fichero.entidades) {
      if (e->Viva() && e->BuscaCodigoEnLista(codigos) >= 0) escritor.Anade(*e);
    }
    if (!escritor.Vuelca()) return 2;
    return nueva.commit() ? 0 : 2;
  });
}
