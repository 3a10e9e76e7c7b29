// The database layer: Jet-style databases held in SQLite 3 files.
#pragma once
#include "jet/appender.h"
#include "jet/connection.h"
#include "jet/recordset.h"
#include "jet/statement.h"
#include "jet/transaction.h"
#include "jet/types.h"
