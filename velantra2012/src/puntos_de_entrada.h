// The entry points of the processing library (libdiredazivu.so), the
// line-network tool (libsegmarudll.so) and the polygon-topology tool
// (libnodalexdll.so) that the program calls. Each is bound on its first
// call: the library is loaded from the program's own folder and the entry
// point looked up by name; both stay for the rest of the run. A missing
// library or entry point stops the calling command (ComandoDetenido) with a
// message naming it, so the program starts and works without the libraries.
//
// Argument kinds:
//   text    Texto: a writable zero-terminated 8-bit (UTF-8) copy of the
//           string; after the call the copy, at the byte length the string
//           had before the call, replaces the caller's variable (NULs
//           included) when a variable was passed.
//   int     int32_t by value
//   &int    int32_t& (also &short int16_t&, &double double&)
//   int[]   std::vector<int32_t>& (its first element; the count goes apart)
//   row[]   std::vector<FilaClaveTexto>&
//   handle  void* (an opaque pointer the library hands back to the program)
#pragma once
#include <QString>
#include <QStringList>

#include "diredazivu/progreso_dgn.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <string>
#include <vector>

namespace Dll {

// A text argument.
class Texto {
 public:
  Texto(QString& variable);        // NOLINT: the copy goes back into the variable
  Texto(const QString& valor);     // NOLINT: the copy is dropped after the call
  Texto(const char* valor);        // NOLINT
  ~Texto();
  Texto(const Texto&) = delete;
  Texto& operator=(const Texto&) = delete;
  char* c() { return buffer_.data(); }

 private:
  std::string buffer_;
  std::size_t longitud_ = 0;
  QString* variable_ = nullptr;
};

// One row of a row[] argument: a 32-bit key and a zero-terminated text.
struct FilaClaveTexto {
  int32_t clave = 0;
  char texto[64] = {};
};
static_assert(sizeof(FilaClaveTexto) == 68);

enum class Biblioteca { Diredazivu, SegmaruDll, NodalexDll };
// File name of a library ("libdiredazivu.so", ...).
const char* NombreFichero(Biblioteca biblioteca);

// Folder the libraries are loaded from: the program's folder unless set.
void PonerCarpetaBibliotecas(const QString& carpeta);
QString CarpetaBibliotecas();
// True when the named entry point has been bound in this run.
bool EstaEnlazada(const char* nombre);
// Forgets every binding and unloads the libraries, so that the next call
// binds anew (for tests that change the folder).
void ReiniciarEnlaces();

// Entry points of the processing library. Results are 32-bit statuses
// (0 success) unless noted.
int32_t AgruparPoligonos(Texto a, Texto b, int32_t c, int32_t d, int32_t e);
int32_t AnadirCodBorde(Texto a, Texto b);
int32_t BajaZ(Texto a, Texto b, int32_t& c, int32_t& d, int32_t& e, int32_t& f);
int32_t BinBCN(Texto a);
// The control files of several maps in one run; informe: an InformeBTA
// (diredazivu/informe_bta.h) or null.
int32_t BinBCNMapas(const QStringList& a, void* informe);
int32_t BinInfo(Texto a, Texto b);
int32_t BorrarAtrACod(Texto a, int32_t& b);
int32_t BorrarAtrxCod(Texto a, Texto b);
int32_t BorrarCodigoSecundario(Texto a, Texto b);
int32_t BuscarArcosColgantes(Texto a, Texto b, Texto c, double& d, double& e, int32_t& f, int32_t& g, int32_t& h);
int32_t CambCod(Texto a, Texto b);
int32_t CambCodxAtr(Texto a, Texto b, int32_t& c);
int32_t CambRegistro(Texto a, Texto b, int32_t& c);
int32_t CambTexto(Texto a, Texto b);
int32_t CambTextoxmslink(Texto a, Texto b, int32_t& c, int32_t& d);
int32_t CambiarFecha(Texto a);
int32_t CambiarZaDiredazivu(Texto a, Texto b);
int32_t Construcciones(Texto a, Texto b, int32_t c, Texto d, Texto e, Texto f, int32_t g, int32_t h, int32_t i);
int32_t ControlDeBordes(Texto a, Texto b, Texto c, int32_t& d, int32_t& e, int32_t& f, int32_t& g, int32_t& h,
                        int32_t& i, Texto j);
int32_t ControlDeCases(Texto a, int32_t& b);
int32_t ControlEjes(Texto a, Texto b, int32_t& c, int32_t& d, int32_t& e);
int32_t ControlPuntoYTextoDeCota(Texto a, Texto b, Texto c, Texto d, int32_t& e, int32_t& f, int32_t& g, int32_t& h);
int32_t ControlTopologico(Texto a, Texto b, int32_t& c, int32_t& d, int32_t& e);
int32_t CopiarFichero(Texto a, Texto b);  // 1 copied, 0 failed
int32_t CrearMDT(Texto a, Texto b, Texto c, int32_t& d);
int32_t DGNBIN(Texto a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t DGNaDGN(Texto a, Texto b, Texto c);
int32_t ErroresZ2(Texto a, Texto b, Texto c, double& d, double& e, int32_t& f, int32_t& g, int32_t& h, int32_t& i);
int32_t EstaEsteCodigo(Texto a, int32_t b);  // 1 present, 0 absent, 2 not read
int32_t Existe(Texto a);                     // 0 exists, -1 does not
// Called by "CATASTRO"; the library has no such entry point.
int32_t G_PUNTOS(Texto a);
int32_t GR2Cod(Texto a, Texto b, Texto c, Texto d, int32_t& e, int32_t& f);
int32_t InsertarVertices(Texto a);
int32_t ListaAtributos(Texto a, Texto b);
int32_t OrdenarAtrVexo(Texto a);
int32_t OrdenarFicheroDGN(Texto a);
int32_t OrdenarFicheroVexo(Texto a);
int32_t PartirPoligonosDuplicarDiredazivu(Texto a, Texto b);
int32_t PartirPoligonosPonerCodigoDeBorde(Texto a);
int32_t PatronTalud(Texto a, Texto b, Texto c, Texto d, Texto e, int32_t& f, int32_t& g, int32_t& h, int32_t& i);
int32_t Pelmar2008(Texto a, Texto b, Texto c, Texto d, int32_t& e, Texto f);
int32_t PoneRegistroPorDefecto(Texto a, int32_t& b, Texto c, Texto d);
int32_t PonerAtributosADiredazivu(Texto a, Texto b);
int32_t PonerAtributosAEtiquetas(Texto a, std::vector<int32_t>& b, int32_t c, std::vector<FilaClaveTexto>& d,
                                 int32_t e, int32_t f, Texto g);
int32_t PonerDiredazivu(Texto a, int32_t b, Texto c, int32_t d, int32_t e);
int32_t PonerCotaCalc(Texto a, std::vector<int32_t>& b, int32_t c, std::vector<int32_t>& d, int32_t e, Texto f,
                      int32_t g);
int32_t ProyectarSobreMDT(Texto a, Texto b, Texto c);
int32_t PtCurvas(Texto a, Texto b, Texto c, Texto d, int32_t& e, int32_t& f, int32_t& g, int32_t& h);
// Lines deleted plus points removed, or -2 when the drawing file does not open.
int32_t QuitaPuntosDobles(Texto a, std::vector<int32_t>& b, int32_t c);
int32_t Quintara(int32_t& a, Texto b, Texto c, Texto d, Texto e);
int32_t RenumerarDiredazivu(Texto a, int32_t b, int32_t c);
int32_t TRAMIFICAR(Texto a, Texto b, int32_t& c);
int32_t Y2(int32_t& a, int32_t& b);  // the bitwise and of the two
int32_t ZFija2(Texto a, Texto b, Texto c, Texto d, int32_t& e, int32_t& f, int32_t& g, int32_t& h);
int32_t cambia_extension(Texto a, Texto b);
int32_t runBINBTA(Texto a);
// The control files of several maps in one run; informe: an InformeBTA
// (diredazivu/informe_bta.h) or null.
int32_t runBINBTAMapas(const QStringList& a, void* informe);
// progreso: a ProgresoDGN (diredazivu/progreso_dgn.h) or null.
int32_t runBINDGN8(Texto a, Texto b, void* progreso);
// The control files and resource lists of several maps in one run (a[i]
// with b[i]); progreso as for runBINDGN8, informe an InformeBTA or null.
int32_t runBINDGN8Mapas(const QStringList& a, const QStringList& b, void* progreso, void* informe);
int32_t runDBF2MDB(Texto a, int32_t& b, Texto c, Texto d, Texto e);

// Entry points of the two tools.
int32_t Segmaru2004(Texto a, Texto b, Texto c, int32_t& d, double& e, double& f, int16_t& g, int16_t& h,
                    int16_t& i, int16_t& j, int16_t& k, int32_t& l, int32_t& m, int32_t& n, Texto o);
int32_t Nodalex2004(Texto a, Texto b, Texto c, Texto d, int32_t& e, int32_t& f, int32_t& g, int32_t& h);

// A library result in words: "<meaning> (ret=<n>)", the meaning taken from
// the export's own list ("error desconocido" for a value not in it).
using Significado = std::pair<int32_t, const char*>;
QString Resultado(int32_t ret, std::span<const Significado> significados);
QString Resultado(int32_t ret, std::initializer_list<Significado> significados);
// The meaning alone.
QString Palabras(int32_t ret, std::span<const Significado> significados);
// The meaning, or null for a value not in the list: for report lines that
// follow only the statuses worded.
const char* PalabrasDe(int32_t ret, std::span<const Significado> significados);
// The same for a failure: null for 0 as well, for reports that give no line
// to success.
const char* PalabrasDeFallo(int32_t ret, std::span<const Significado> significados);

// One list of meanings made of two, for exports that pass on the statuses
// of another.
template <std::size_t N, std::size_t M>
constexpr std::array<Significado, N + M> Juntar(const Significado (&a)[N], const Significado (&b)[M]) {
  std::array<Significado, N + M> juntos{};
  for (std::size_t i = 0; i < N; ++i) juntos[i] = a[i];
  for (std::size_t i = 0; i < M; ++i) juntos[N + i] = b[i];
  return juntos;
}

// The statuses of the exports in words, one list per export, each status
// the export returns worded once.
inline constexpr Significado kEstadosPoneRegistroPorDefecto[] = {
    {0, "correcto"},
    {1, "no se pudo abrir el dibujo o está dañado"},
    {2, "no se pudo abrir la base de datos de atributos"},
    {3, "no se pudo abrir la base de datos del modelo"},
    {4, "falló una consulta o no se pudo añadir a la tabla de atributos"},
    {5, "el código no está en el catálogo"},
    {6, "no se encontró una tabla, un registro o una consulta"},
    {7, "no se pudo crear el fichero de registro"},
    {8, "las filas se guardaron pero no se pudo escribir el dibujo"},
    {9, "el dibujo está abierto en otro editor; no se ha cambiado nada"},
    {99, "el código no tiene tabla de atributos"},
};
inline constexpr Significado kEstadosGR2Cod[] = {
    {0, "correcto"},
    {2, "no se pudo leer la tabla de códigos"},
    {4, "no se pudo crear el fichero de tareas"},
    {6, "no se pudo abrir la base de datos de atributos"},
    {96, "las unidades del trabajo no son válidas"},
    {99, "no se pudo abrir el dibujo o está dañado"},
};

// The failures of a terrain-model build, which PtCurvas passes on.
inline constexpr Significado kFallosCrearMDT[] = {
    {1, "Error al escribir el mdt"},
    {2, "No se pudo guardar el mdt"},
    {3, "No se pudo crear el archivo .mdt"},
    {4, "Error al triangular"},
    {5, "Los puntos no forman triángulos: son menos de tres o están en una línea"},
    {6, "Los puntos ocupan demasiada extensión para el MDT"},
    {7, "Ninguna línea ni punto del dibujo tiene un código de la tabla de códigos"},
    {8, "Demasiados códigos de línea de ruptura para el MDT"},
    {96, "Las unidades del trabajo no son válidas"},
    {97, "No se pudo abrir la tabla de códigos"},
    {98, "No se pudo abrir el fichero de Vexo o está dañado"},
};
inline constexpr auto kEstadosCrearMDT =
    Juntar({{0, "MDT generado"}, {9, "MDT generado sin algunos tramos de línea de ruptura"}}, kFallosCrearMDT);
inline constexpr auto kEstadosPtCurvas = Juntar({{0, "correcto"},
                                                 {100, "No se pudo abrir el fichero de Vexo o está dañado"},
                                                 {101, "No se pudo leer el MDT de las curvas"},
                                                 {102, "No se pudo abrir la tabla de códigos a comprobar"},
                                                 {103, "No se pudo crear el fichero de tareas"}},
                                                kFallosCrearMDT);
inline constexpr Significado kEstadosPatronTalud[] = {
    {0, "correcto"},
    {2, "No se pudo abrir el fichero de Vexo o está dañado"},
    {3, "No se pudo leer el MDT"},
    {96, "Las unidades del trabajo no son válidas"},
    {97, "No se pudo abrir la tabla de códigos"},
    {98, "No se pudo abrir la tabla de códigos"},
    {103, "No se pudo crear el fichero de tareas"},
};

inline constexpr Significado kEstadosNodalex2004[] = {
    {0, "correcto"},
    {2, "No se pudo crear el fichero de errores"},
    {3, "No se pudo abrir el fichero de Vexo"},
    {4, "No se pudo crear el fichero topológico"},
    {5, "Se encontraron puntos dobles"},
    {6, "Error hay una línea de un solo punto"},
    {7, "Error NO hay líneas para procesar, pero SI diredazivu"},
};
// The polygon edits through a topology: a topology that does not load (3 to
// 8) is one failure to the report.
inline constexpr const char* kErrorTopologico = "error en el fichero topológico";
inline constexpr const char* kDibujoNoEscrito = "No se pudo escribir el fichero de Vexo";
inline constexpr Significado kEdicionConTopologia[] = {
    {0, "Trabajo terminado con éxito"},
    {2, "No se pudo abrir el fichero de Vexo"},
    {3, "No se puede abrir el fichero topológico"},
    {4, kErrorTopologico},
    {6, kErrorTopologico},
    {7, kErrorTopologico},
    {8, kErrorTopologico},
    {90, kDibujoNoEscrito},
};
inline constexpr auto kEstadosPelmar2008 = Juntar(kEdicionConTopologia, {{5, kErrorTopologico}});
// Quintara's 5 is also another mode than the four it has.
inline constexpr auto kEstadosQuintara = Juntar(kEdicionConTopologia, {{5, "Parámetro incorrecto"}});
inline constexpr const char* kErrorTopologicoConstrucciones = "Error en el fichero topologico";
inline constexpr Significado kEstadosConstrucciones[] = {
    {0, "Proceso de construcciones terminado"},
    {2, "No se pudo abrir el fichero de Vexo"},
    {3, "No se pudo abrir el fichero topológico"},
    {4, kErrorTopologicoConstrucciones},
    {5, kErrorTopologicoConstrucciones},
    {6, kErrorTopologicoConstrucciones},
    {7, kErrorTopologicoConstrucciones},
    {8, kErrorTopologicoConstrucciones},
    {11, "No se pudo abrir la tabla 1"},
    {12, "No se pudo abrir la tabla 2"},
    {90, kDibujoNoEscrito},
};

// The translations' 100 plus the failure of an enclosure's topology load.
inline constexpr const char* kTopologiaAjena = "la topología de un recinto no corresponde al dibujo";
inline constexpr Significado kFallosTopologiaDeRecinto[] = {
    {103, "no se pudo abrir la topología de un recinto"},
    {104, "la topología de un recinto está dañada"},
    {105, kTopologiaAjena},
    {106, kTopologiaAjena},
    {107, kTopologiaAjena},
    {108, kTopologiaAjena},
};
inline constexpr auto kEstadosRunBINBTA = Juntar(
    {
        {0, "traducido"},
        {4, "no se pudo abrir el fichero de control"},
        {5, "no se pudo abrir el dibujo o está dañado (vea el fichero .BTA.err)"},
        {6, "no se pudo abrir la base de datos de atributos"},
        {7, "no se pudo abrir la base de datos del modelo"},
        {8, "no se pudieron leer las tablas de la base de datos de atributos, o falta una de las que nombra "
            "mscatalog (vea el fichero .BTA.err)"},
        {9, "no se pudo leer la tabla mscatalog de la base de datos de atributos"},
        {10, "error interno en la traducción"},
        {11, "una salida es uno de los ficheros que se leen; no se ha escrito nada"},
        {12, "las unidades del trabajo no son válidas"},
        {13, "no se pudo crear o escribir una salida (vea el fichero .BTA.err)"},
        {20, "traducido, pero una ejecución interrumpida dejó ficheros que no se tocan (vea el fichero .BTA.err, "
             "que los nombra y dice qué hacer)"},
    },
    kFallosTopologiaDeRecinto);
inline constexpr auto kEstadosRunBINDGN8 = Juntar(
    {
        {0, "traducido"},
        {4, "no se pudo abrir la lista de recursos o el fichero de control"},
        {5, "no se pudo abrir el dibujo o está dañado (vea el fichero .err)"},
        {6, "no se pudo abrir la base de datos de atributos"},
        {7, "no se pudo abrir la base de datos del modelo"},
        {8, "no se pudo leer el modelo del terreno"},
        {9, "fallo al abrir o guardar un fichero DGN o la biblioteca de células (vea el fichero .err)"},
        {10, "una entidad no se puede traducir (vea el fichero .err)"},
        {11, "las unidades del trabajo no son válidas"},
        {12, "una salida es uno de los ficheros que se leen; no se ha escrito nada"},
        {13, "no se pudo crear o escribir el fichero .err o el dibujo de errores"},
        {14, "no se pudo escribir ningún elemento en los ficheros DGN (vea el fichero .err)"},
        {15, "un fichero DGN no recibió ninguno de sus elementos (vea el fichero .err)"},
        {16, "traducido sin algunas entidades que no escribe ninguna pasada (vea el fichero .err, que las cuenta "
             "y las nombra)"},
        {17, "falta o no se puede consultar una tabla que nombra mscatalog; no se ha guardado nada (vea el "
             "fichero .err)"},
        {18, "no se pudieron escribir las longitudes y áreas en la base de datos de atributos (vea el fichero "
             ".err, que dice si se guardaron los ficheros DGN)"},
        {19, "otra traducción está escribiendo los ficheros DGN del mapa; no se ha escrito nada (vea el fichero "
             ".err)"},
        {20, "traducido, pero una ejecución interrumpida dejó ficheros que no se tocan (vea el fichero .err, que "
             "los nombra y dice qué hacer)"},
    },
    kFallosTopologiaDeRecinto);

}  // namespace Dll
