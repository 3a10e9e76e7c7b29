// An attribute table read once into memory by mslink, for the look-ups of a
// run that no index on mslink serves: without one every look-up by mslink
// reads the whole table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/connection.h"

// Each mslink's first row, as a look-up "WHERE mslink=?" finds it.
using FilasPorMslink = std::unordered_map<int64_t, std::vector<jet::Field>>;

// The rows of the table (its columns `columnas`, a select list that
// includes mslink) by mslink. Nothing when an index of the table starts
// with mslink (a look-up per row is then fast), when the query fails or when
// an mslink is not a whole number (the database's own comparison decides
// then).
std::optional<FilasPorMslink> lee_filas_por_mslink(jet::Connection& bd, const std::string& tabla,
                                                   const std::string& columnas);
