// Access to the map database of the job (path Module1::RutaBDMapas): the
// active maps, the DGN resource files and the job settings of the first
// Config999 row, every stored path re-rooted from the folder where the job
// was prepared to the folder where it now lies.
//
// Every routine opens its own connection, runs one query and closes it, so
// each call sees the database as it is now. A map database that is not set
// or does not open, a missing table or column, or a job without a Config999
// row stops the calling command (ComandoDetenido).
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ModuloDeMapas {

struct RegistroMapa {
  bool Estado = false;   // set by the dialogs that handle the map; false after loading
  QString FicheroVexo;   // re-rooted drawing-file path
  QString Corona;        // re-rooted ring path; empty when none
};

// The active maps at 1 .. size() - 1 in database order; element 0 exists and
// stays empty, so a job without active maps gives size() == 1.
inline std::vector<RegistroMapa> ListaMapas(1);
// The re-rooted resource files from 0; one empty path when there is none.
inline QStringList ListaRsc{QString()};

void CargarMapas();
void CargarFicherosRsc();

// The job's path prefixes of Config999: where the job was prepared
// (DirectorioAntiguo) and where it now lies (DirectorioNuevo).
struct Prefijos {
  QString antiguo;
  QString nuevo;
};
Prefijos LeerPrefijos();

// The stored path with the old prefix (DirectorioAntiguo) replaced by the
// new one (DirectorioNuevo) when the path starts with it, ignoring case and
// taking '\' and '/' alike; otherwise the path unchanged. Blanks and NULs
// around every part are removed and backslashes become '/'. A path no longer
// than the old prefix (an empty one included) gives an empty path.
QString ReubicarRuta(const QString& ruta);
// The same rule with the prefixes given (no database).
QString ReubicarRuta(const QString& ruta, const QString& antiguo, const QString& nuevo);

QString LeerBaseDatosModelo();
// The attribute database of a map: BaseDatosAtributos re-rooted, or, when
// that is empty or blank, the map path with the extension ".mdb".
QString LeerBaseDatosAtributos(const QString& mapa);
QString LeerFicheroCabeceraBCN();
QString LeerFicheroSemillaDGN();
QString LeerFicheroCelulasDGN();
int32_t LeerUnidadesVexo();
int32_t LeerUnidadesDGN();
int32_t LeerDesplazamientoDGN();
int32_t LeerNDigitos();

}  // namespace ModuloDeMapas
