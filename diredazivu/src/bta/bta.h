// The BTA translation: a drawing file (or several) translated into one shapefile pair and
// one dBASE table per attribute table that receives elements, with its log
// (.BTA.err) and its task file (.BTA.task.xml).
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. Two runs on one drawing write the same sets: the second is
// refused while the first commits them (13, as when another process holds
// them).
#pragma once
#include <cstdint>

#include "export.h"

// Control file: line 1 northing offset, units per metre; line 2 drawing,
// attribute database, model database and the switches points, lines,
// enclosures, texts (non-zero = on); then one line per enclosure border
// (code, topology file).
// 0 translated; 4 control file not opened; 5 drawing not opened (also a
// control file that names none), or damaged: its load stopped short of its
// end (the log says where and why); 6 attribute database not opened; 7 model
// database not opened; 8 the schema of the attribute database cannot be
// listed, or a table mscatalog names cannot be queried (missing from the
// database: each such table logged after the entities it left out); 9 mscatalog cannot be loaded; 10 an unexpected failure; 11 an
// output (log, task file, a table's .dbf, .shp, .shx or .cpg) is one of the
// inputs, nothing written; 12 units per metre of 0 or less; 13 an output (the
// log, the task file or a table's set) could not be created, written or
// closed, also a table's set that another run is committing at that moment
// (in use: refused after a second, the log names the set's journal); 20
// written, but a set an interrupted run left could not be put back whole
// (the files left to the user named in the log with the way out); 100 + n
// topology of a border not loaded (CTopologia::Carga result n, logged with
// the topology file and its meaning). The log and the task file are closed on every exit. Each table's set
// is written under temporary names and renamed at the end of a run that
// reached it; a table whose set failed keeps its old files, and one that
// received nothing gets none.
VELANTRA_EXPORT int32_t runBINBTA(const char* control);
// Every status runBINBTA returns.
inline constexpr int32_t kResultadosRunBINBTA[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 103, 104, 105, 106, 107, 108};

// The maps of n control files (each as runBINBTA reads it) in one run: the
// maps whose outputs meet in one folder append their features to one set per
// table, in the order given, and the sets are renamed together at the end;
// each map keeps its own log and task file. A map whose run fails leaves
// nothing in the sets. informe (an InformeBTA, or null) gets one line per
// set written, naming its maps ("Juego BTA <set>.shp: <drawing>, ..."), and
// one per map whose result is not 0 ("<drawing> ret=<n>"), after a line
// "<drawing>: ERROR: ..." when its log was rewritten by another run while
// parked (the log cannot say it then). The result: 0, or
// the first map's result that is not 0.
VELANTRA_EXPORT int32_t runBINBTAMapas(int32_t n, char** controles, void* informe);
