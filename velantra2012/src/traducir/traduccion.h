// The control file of a map, as every translation window writes it.
#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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
// when missing (its outcome, a failure naming the sheet, and what the build
// told go to the map's report), then the job's cell library and seed must
// exist. False,
// after the message naming the missing file, when the map is to be skipped.
bool PrepararDGN(std::size_t i, QString& celulas, QString& semilla, Herramientas::Informe& informe);

// Copies a seed or cell library byte for byte, replacing the target (they
// are design files, which the library's drawing-file copy would not keep).
// Both names go through the path resolver, so a case variant on disk is the
// file read or replaced. False when the copy failed.
bool CopiarDiseno(const QString& origen, const QString& destino);

// The maps of a run translated by one call of a several-map export, which
// shares what the maps share (an attribute table is read once a run). Each
// map's preparation writes its report lines into a part of its own, kept in
// memory; as each map ends, the report gets, in map order, the parts up to
// that map's and its result lines (`resultado`: its drawing and status),
// handed to the file at once, as when each map was translated in turn. A
// run killed half way leaves the report up to the last map ended, and no
// other file.
class Mapas {
 public:
  using Resultado = std::function<void(const QString&, int32_t)>;
  Mapas(Herramientas::Informe& informe, Resultado resultado) : informe_(informe), resultado_(std::move(resultado)) {}
  // The report part of a new map, for its preparation.
  Herramientas::Informe& Parte();
  // The map of the last part is to be translated: its drawing, its control
  // file and (DGN V8) its resource list.
  void Traducir(const QString& mapa, const QString& tren, const QString& lista = {});
  // How many maps are to be translated.
  std::size_t Cuantos() const;
  // The run: `llamada` calls the export with the control files, the resource
  // lists and the report interface (an InformeBTA). Each map's status comes
  // as the map ends: its lines go into the report, then `acabado` (the map's
  // index among those translated) runs, on the window's thread, while the
  // run waits. The call's result.
  int32_t Ejecutar(const std::function<int32_t(const QStringList&, const QStringList&, void*)>& llamada,
                   const std::function<void(std::size_t)>& acabado);
  // Writes the parts not yet written into the report: the maps after the
  // last one ended, and those the call never handed over (with its result).
  void Informar();
  // The drawing of a map translated, by its index among those translated.
  const QString& Mapa(std::size_t k) const;

 private:
  struct Mapa_ {
    std::unique_ptr<Herramientas::Informe> parte;
    QString mapa, tren, lista;
    bool traducir = false;
    std::optional<int32_t> resultado;  // none until the export hands it over
  };
  std::vector<Mapa_*> Traducidos();
  // Writes the parts from the first not yet written up to `hasta` (its
  // index in mapas_, included), each translated map's result lines after
  // its part, and hands them to the file.
  void Escribir(std::size_t hasta);

  Herramientas::Informe& informe_;
  Resultado resultado_;
  std::vector<Mapa_> mapas_;
  std::size_t escritos_ = 0;  // the parts already in the report
};

}  // namespace Traduccion
