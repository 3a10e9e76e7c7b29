// The control file of a map, as every translation window writes it.
#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "herramientas/ejecucion.h"
#include "puntos_de_entrada.h"

namespace Traduccion {

// Writes the map's control file (.TREN): its first lines from cabecera, then,
// when recintos is set, the enclosure lines of map i (topology built, lines
// in the report). Registered as temporary; returns its path.
QString EscribirTren(const QString& mapa, Herramientas::Informe& informe, int16_t i, bool recintos,
                     const std::function<void(vfs::CrlfWriter&)>& cabecera);

// One map's translation in words for the run's report: "<map>: <result>
// (ret=<n>)", the result's meaning taken from the translation's own list.
QString LineaResultado(const QString& mapa, int32_t ret, std::span<const Dll::Significado> significados);

// What both DGN translations check before a map: its terrain model is built
// when missing (a failure is a message box, what the build told goes to the
// run's report), then the job's cell library and seed must exist. False,
// after the message naming the missing file, when the map is to be skipped.
bool PrepararDGN(std::size_t i, QString& celulas, QString& semilla, Herramientas::Informe& informe);

// Copies a seed or cell library byte for byte, replacing the target (they
// are design files, which the library's drawing-file copy would not keep).
// Both names go through the path resolver, so a case variant on disk is the
// file read or replaced. False when the copy failed.
bool CopiarDiseno(const QString& origen, const QString& destino);

}  // namespace Traduccion
