// BCN text sets: a drawing file (or several) translated into four
// fixed-column text files (.lin lines, .pun points and point symbols, .txt
// texts, .sup surfaces), each starting with the header block of a BCN
// header file, with the translation log (.BCN.err: a log of its own, beside
// the DGN V8 translation's .err of the same map).
#pragma once
#include <cstdint>

#include "export.h"

// Translates the drawing named in the control file (lines: drawing,
// attribute database, model database (unused), BCN header file, translation
// table Ulmeda.TAB, then one line per enclosure border: code and topology
// file). The attribute database is opened for the call and closed before it
// returns. Two calls may run at once (each with a log, connection and
// outputs of its own; on two drawings, as two runs on one drawing's outputs
// are refused by the set's lock).
// 0 translated; 8 control file not opened; 6 attribute database not opened;
// 1001 translation table not opened; 901 the sheet name does not begin with
// 'E'; 902 its second character is neither '1' nor '5'; 903 a 1:5000 sheet
// name without '-' at 2, 7 and 9; 1, 4, 2, 3 ".sup", ".lin", ".pun", ".txt"
// not created, or not wholly written or closed (1 also the log ".BCN.err",
// and the four files when they could not take their names together, or
// another run was committing them at that moment: in use, refused after a
// second, the log naming the set's journal; each
// also when that output is one of the files the run reads: nothing is then
// created); 5 drawing not opened, or damaged: its load stopped short of its
// end (the log says where and why); 7 header file not opened; 100 + n
// topology of a border not loaded (CTopologia::Carga result n); 9 an
// unexpected failure inside the translation; 10 translated, but a surface
// referenced a line not written to .lin (logged, left out of the surface);
// 11 a value wider than its column (the first one logged); 12 an attribute
// table mscatalog names cannot be queried (missing from the database: each
// such query and table logged); 20 written, but a set an interrupted run
// left could not be put back whole (the files left to the user named in
// the log with the way out). A missing row is logged and the run goes
// on. The four files
// are written under temporary names and take their names together at the
// end: every failure leaves the four files of an earlier run as they were.
VELANTRA_EXPORT int32_t BinBCN(const char* control);
// The maps of n control files (each as BinBCN reads it) in one run: each map
// is translated as BinBCN translates it, into its own set and log, but an
// attribute table without an index on mslink is read once for the run, not
// once a map. A map that fails does not stop the maps after it. informe (an
// InformeBTA, or null) gets, as each map ends and in the order given, the
// map's control file as given and BinBCN's status for it (0 too); no line.
// The result: 0, or the first map's result that is not 0. Two calls may run
// at once as two BinBCN calls may.
VELANTRA_EXPORT int32_t BinBCNMapas(int32_t n, char** controles, void* informe);
