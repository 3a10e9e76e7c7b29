// runBINDGN8 and runBINDGN8Mapas: a drawing file (or several) translated
// into DGN files from its control file and resource list.
#pragma once
#include <cstdint>

#include "export.h"

// `progreso` is the program's ProgresoDGN (null for none). Results: 0 done;
// 4 the resource list or the control file cannot be opened; 5 the drawing,
// 6 the attribute database, 7 the model database cannot be opened; 8 the
// terrain model cannot be read; 9 the DGN kit failed opening or saving a
// DGN file or the cell library (an element it refuses is logged and left
// out, and the run goes on); 10 an entity of more
// than 5000 points, or of a kind other than line or text; 11 drawing units
// of 0 or less; 12 an output (log, error drawing, a DGN file) is one of the
// files the run reads, nothing written; 13 the log or the error drawing
// cannot be created or written; 14 the kit refused every element there was
// to write (each logged), so the DGN files hold none; 15 a DGN file got
// none of the elements it was offered; 16 written, but entities that no
// pass writes were left out (each named in the log, and counted); 17 an
// attribute table mscatalog names cannot be queried (missing from the
// database, logged with the entities that needed it), nothing saved;
// 18 the lengths and areas could not be written to the attribute database
// (locked by another program past the wait, or an update failed; logged,
// and the DGN files not saved unless the log says they were);
// 19 another translation holds the map's DGN files (or their lock file
// could not be made), logged, nothing written; 20 saved, but a set of DGN
// files an interrupted run left could not be put back whole: the files left
// to the user are named in the log with the way out;
// 100 + n a topology file did not load (n its load result). 5 is also a
// drawing whose load stopped short of its end (the log says where and why).
// The control file's second line may name, after the model database, the
// seed the map's DGN files are read from; without it each DGN file is read
// from its own path (a seed copy its caller made). A map's DGN files are
// renamed in as one set when the map is saved; a failed map leaves them as
// they were. Two calls may run at once, side by side: the DGN kit's runtime
// is started once for the process, and each call's kit operations report to
// its own services (each with its own log, bar and outputs); two calls on
// one map at once: one writes it, the other gives 19.
VELANTRA_EXPORT int32_t runBINDGN8(char* control, char* lista, void* progreso);
// The maps of n control files and resource lists (control i with list i,
// each pair as runBINDGN8 reads it) in one run: each map is translated as
// runBINDGN8 translates it, into its own outputs, but an attribute table
// without an index on mslink is read once for the run, not once a map. A
// map that fails does not stop the maps after it. Each map's lengths and
// areas are written with its DGN files, before its status is handed over;
// a map that saves nothing writes none. Small maps of one folder and one
// database are saved a few together (their files as one set, their values
// in one transaction), each map's status handed over once its save is made.
// informe (an InformeBTA, or null) gets, as each map's save is made (or
// the map ends, when it saves nothing) and in the order given, the map's
// control file as given and runBINDGN8's status for it (0 too); no line. `progreso`
// as for runBINDGN8: each map moves its equal part of the bar, in order. The result: 0, or the first map's
// result that is not 0. Two calls may run at once as two runBINDGN8 calls
// may: the second waits for the kit.
VELANTRA_EXPORT int32_t runBINDGN8Mapas(int32_t n, char** controles, char** listas, void* progreso, void* informe);
// Every status runBINDGN8 returns.
inline constexpr int32_t kResultadosRunBINDGN8[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                     20, 103, 104, 105, 106, 107, 108};
