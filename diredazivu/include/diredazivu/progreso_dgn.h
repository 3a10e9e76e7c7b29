/* Progress interface of the DGN V8 translation. The program passes a pointer
   to one (as void*) to runBINDGN8; the library moves the program's progress
   bar through it while the DGN kit reads and writes files. */
#ifndef DIREDAZIVU_PROGRESO_DGN_H
#define DIREDAZIVU_PROGRESO_DGN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ProgresoDGN {
  void* contexto; /* handed back to every call */
  /* Moves the bar to `posicion` (0-100). */
  void (*pon_posicion)(void* contexto, int32_t posicion);
} ProgresoDGN;

#ifdef __cplusplus
}
#endif

#endif
