/* Report interface of the translations of several maps. The program passes
   a pointer to one (as void*) to runBINBTAMapas; the library hands it the
   report lines of the run (UTF-8, without line end), and each map that did
   not translate with its status, so that the program can word it.
   runBINDGN8Mapas and BinBCNMapas take one too and hand it every map's
   status, named by its control file (their headers say so). */
#ifndef DIREDAZIVU_INFORME_BTA_H
#define DIREDAZIVU_INFORME_BTA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct InformeBTA {
  void* contexto; /* handed back to every call */
  void (*linea)(void* contexto, const char* texto);
  /* A map that did not translate: its drawing (its control file where the
     drawing is not known) and runBINBTA's status for it. Null: such a map
     comes as a line "<drawing> ret=<status>". */
  void (*mapa)(void* contexto, const char* dibujo, int32_t resultado);
} InformeBTA;

#ifdef __cplusplus
}
#endif

#endif
