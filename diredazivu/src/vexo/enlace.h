// CEnlace: one 12-byte link record of an entity (table, mslink, code).
// A link of table 1 with a code is a secondary code; a link of table > 0 and
// mslink > 0 with an empty code points at a row of the attribute database.
#pragma once
#include "vexo/codec.h"

using CEnlace = vexo::Link;
