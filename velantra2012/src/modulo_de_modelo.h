// The model database of the job turned into what the libraries and the CAD
// program read: code lists (borders, centroid codes, line codes, catalogue
// codes, codes selected by quality-control bits), the topology of every
// enclosure kind of a map with its recinto lines, the control files of the
// translations, the exchange tables Ulmeda.TAB, Recintos.TAB and
// Colores.TAB, and the terrain model of a map.
//
// Lists keep slot 0 unused: entries are 1 .. size() - 1. Every loader
// empties its list first; a database that does not open, or a table, column
// or value that is not what the job needs, stops the calling command
// (ComandoDetenido) and leaves the list empty.
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <vector>

#include "vexo/codec.h"

namespace vfs {
class CrlfWriter;
}
namespace jet {
struct Field;
}

namespace ModuloDeModelo {

inline std::vector<QString> ListaBordes(1);       // distinct border codes, in processing order
inline std::vector<QString> ListaDiredazivu(1);   // centroid codes of one border
inline std::vector<int32_t> ListaLineasBorde(1);  // line codes of the enclosure kinds of one border
inline std::vector<int32_t> ListaCodigos(1);      // every catalogue code
inline std::vector<int32_t> ListaCodigosCC(1);    // catalogue codes selected by quality-control bits

// A code as the string lists hold it: in the six-figure form the drawing
// files take when the job's nDigitos is 6 ("000042", "-00042"), else plain
// decimal; a code too long for a code field is written plainly.
QString FormaCodigo(int64_t codigo, int32_t nDigitos);

// A catalogue code read from a field: formatted as FormaCodigo when
// nDigitos is 6, else as the database gives it; empty for Null.
QString CodigoDeCampo(const jet::Field& campo, int32_t nDigitos);

void CargarBordes();
void CargarDiredazivuDeBorde(const QString& borde);
void CargarLineasDeBorde(const QString& borde);
void CargarCodigosCatalogo();
// Codes whose CC shares a bit with mascara1 and, when mascara2 is not 0,
// also with mascara2 (the and is the library's Y2).
void CargarCodigosPorCC(int32_t mascara1, int32_t mascara2);
// The attribute table of a table number in the map's attribute database
// (mscatalog); empty when it lists none.
QString NombreTablaDeEntidad(int16_t entitynum, const QString& mapa);

// Code-list files (CR LF): entries 1 .. size() - 1 in the numeric line form
// " n ", or texts one a line as they are.
void EscribirListaNumerica(const QString& ruta, const std::vector<int32_t>& lista);
void EscribirListaTexto(const QString& ruta, const QStringList& lineas);

// A path between double quotes, as control-file lines hold it. A path that
// holds a double quote itself cannot be written so: the command stops.
QString Entrecomillada(const QString& ruta);

// Control files of the translations (the .TREN file of a map): their first
// lines; the recinto lines follow from TopologiaDeRecintos.
// Line 2 of most: map, attribute database and model database, quoted.
QString LineaComunTren(const QString& mapa);
void CabeceraTrenBCN(vfs::CrlfWriter& tren, const QString& mapa);
void CabeceraTrenBTA(vfs::CrlfWriter& tren, const QString& mapa, bool puntos, bool lineas, bool recintos,
                     bool textos);
void CabeceraTrenDGN7(vfs::CrlfWriter& tren, const QString& mapa, bool relleno);
// salidas: 1 terrain model + 2 IDX file + 4 drawing + 8 topology; semilla:
// the seed the translation reads the map's DGN files from.
void CabeceraTrenDGN8(vfs::CrlfWriter& tren, const QString& mapa, bool multicodigo, int32_t salidas,
                      const QStringList& bordes, const QString& semilla);
// First line of the per-map control files of the topological and sheet-edge
// controls: the map's index in the numeric line form, then its quoted path.
QString LineaMapaDeControl(int32_t indiceMapa, const QString& mapa);

// The codes a drawing holds, read once: the code of every record the
// drawing loads (deleted and header-only ones too) and the secondary codes
// of their links, as numbers; a code is there exactly when the library's
// EstaEsteCodigo finds it. False when the drawing cannot be read. With
// `fin`, where and how the reading ended (a damaged drawing's codes are
// those of what was read).
bool CodigosDelDibujo(const QString& mapa, std::set<int64_t>& codigos, vexo::LoadEnd* fin = nullptr);
// The bytes of a drawing file; false when it cannot be read.
bool LeerDibujo(const QString& mapa, vexo::FileBytes& datos);

// Builds with Nodalex2004 the topology of every enclosure kind present in a
// map (ListaMapas[indiceMapa], or the active drawing when indiceMapa is
// negative): the two code lists of each border, the report lines in
// informe, the map's Estado cleared on errors, one recinto line per border
// in tren. A drawing that cannot be read whole gets a line naming where its
// records stop, no topology, and its Estado cleared.
void TopologiaDeRecintos(int16_t indiceMapa, vfs::CrlfWriter& informe, vfs::CrlfWriter& tren);

// The 15 tab-separated fields of a catalogue code in Ulmeda.TAB.
QString LineaTablaUlmeda(int32_t mslink);
// Ulmeda.TAB and Recintos.TAB in the map's folder (Windows-1252).
void EscribirTablaUlmeda(const QString& mapa);
// Colores.TAB in the map's folder (Windows-1252). Returns report lines for
// the attribute tables it had to skip.
QStringList EscribirTablaColores(const QString& mapa);
// Relvo.tab in the map's folder, then CrearMDT on the crown file (the map
// itself when corona names no file, which corona then becomes) into the
// map's .MDT file. The outcome goes to the report, followed by the build's
// messages; no message box (a run of many maps goes on unattended). Returns
// the build's status.
int32_t ConstruirMDT(const QString& mapa, QString& corona, vfs::CrlfWriter& informe);
// A build's status that left no model (9, some break segments left out,
// built one).
bool MDTFallido(int32_t resultado);
// What the last build of a terrain model told (a break segment not kept,
// break lines crossing at other heights), from the log the library leaves
// beside the model (its path with ".err"), under a line that counts them:
// as warnings after a build that made its model, as the failed build's
// messages otherwise; empty when there is none. The places they name carry
// the job's northing offset (DesplazamientoDGN), as in the task files.
QStringList AvisosDelMDT(const QString& mdt, bool fallido);

}  // namespace ModuloDeModelo
