// The BTA translation: a drawing file translated into one shapefile pair and
// one dBASE table per attribute table that receives elements, with its log
// (.BTA.err) and its task file (.BTA.task.xml).
#pragma once
#include <cstdint>

#include "export.h"

// Control file: line 1 northing offset, units per metre; line 2 drawing,
// attribute database, model database and the switches points, lines,
// enclosures, texts (non-zero = on); then one line per enclosure border
// (code, topology file).
// 0 translated; 4 control file not opened; 5 drawing not opened (also a
// control file that names none); 6 attribute database not opened; 7 model
// database not opened; 8 the schema of the attribute database cannot be
// listed; 9 mscatalog cannot be loaded; 10 an unexpected failure; 11 an
// output (log, task file, a table's .dbf, .shp, .shx or .cpg) is one of the
// inputs, nothing written; 12 units per metre of 0 or less; 13 an output (the
// log, the task file or a table's set) could not be created, written or
// closed; 100 + n topology of a border not loaded (CTopologia::Carga result
// n). The log and the task file are closed on every exit. Each table's set
// is written under temporary names and renamed at the end of a run that
// reached it; a table whose set failed keeps its old files, and one that
// received nothing gets none.
VELANTRA_EXPORT int32_t runBINBTA(const char* control);
