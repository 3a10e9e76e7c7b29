/* Report interface of the BTA translation of several maps. The program
   passes a pointer to one (as void*) to runBINBTAMapas; the library hands it
   the report lines of the run (UTF-8, without line end). */
#ifndef DIREDAZIVU_INFORME_BTA_H
#define DIREDAZIVU_INFORME_BTA_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct InformeBTA {
  void* contexto; /* handed back to every call */
  void (*linea)(void* contexto, const char* texto);
} InformeBTA;

#ifdef __cplusplus
}
#endif

#endif
