// A stand-in for libdiredazivu.so with a few of its entry points. Each call
// is written to a log that the tests read; results are set by the tests.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>

namespace {
std::string& Registro() {
  static std::string registro;
  return registro;
}
std::map<std::string, int32_t>& Resultados() {
  static std::map<std::string, int32_t> resultados;
  return resultados;
}
int32_t Resultado(const char* nombre) {
  auto it = Resultados().find(nombre);
  return it == Resultados().end() ? 0 : it->second;
}
void Anotar(const std::string& linea) { Registro() += linea + "\n"; }

// The numbers as text, each after a blank.
std::string Numeros(std::initializer_list<const int32_t*> numeros) {
  std::string texto;
  for (const int32_t* n : numeros) texto += " " + std::to_string(*n);
  return texto;
}
// An empty task file, so that the run leaves what the real controls leave.
void EscribirTareas(const char* ruta) {
  if (FILE* f = std::fopen(ruta, "w")) {
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tareas/>\n", f);
    std::fclose(f);
  }
}
}  // namespace

extern "C" {

// The topological control and the sheet-edge control: each writes its task
// file (an empty task list) and gives the counter the result set for the
// name + "Errores"; the sheet-edge control takes the milliseconds set for
// "ControlDeBordesEspera".
int32_t ControlTopologico(char* control, char* tareas, int32_t* errores, int32_t* unidades, int32_t* desplazamiento) {
  Anotar(std::string("ControlTopologico ") + control + " " + tareas + Numeros({errores, unidades, desplazamiento}));
  EscribirTareas(tareas);
  *errores = Resultado("ControlTopologicoErrores");
  return Resultado("ControlTopologico");
}
int32_t ControlDeBordes(char* control, char* vecinos, char* tareas, int32_t* errores, int32_t* unidades,
                        int32_t* desplazamiento, int32_t* mascara, int32_t* xy, int32_t* z, char* modelo) {
  Anotar(std::string("ControlDeBordes ") + control + " [" + vecinos + "] " + tareas +
         Numeros({errores, unidades, desplazamiento, mascara, xy, z}) + " " + modelo);
  EscribirTareas(tareas);
  std::this_thread::sleep_for(std::chrono::milliseconds(Resultado("ControlDeBordesEspera")));
  *errores = Resultado("ControlDeBordesErrores");
  return Resultado("ControlDeBordes");
}

// Test controls.
void FalsaPonerResultado(const char* nombre, int32_t resultado) { Resultados()[nombre] = resultado; }
// For the stand-in of the polygon-topology tool: a result, or the default
// when the test set none.
int32_t FalsaResultadoO(const char* nombre, int32_t defecto) {
  auto it = Resultados().find(nombre);
  return it == Resultados().end() ? defecto : it->second;
}
const char* FalsaRegistro() { return Registro().c_str(); }
void FalsaReiniciar() {
  Registro().clear();
  Resultados().clear();
}

// Replaces the text from the last '.' by the new ending within the buffer,
// as the real export does with a padded path.
int32_t cambia_extension(char* ruta, char* extension) {
  char* punto = std::strrchr(ruta, '.');
  if (!punto) return 0;
  std::strcpy(punto, extension);
  Anotar(std::string("cambia_extension ") + ruta);
  return 0;
}

int32_t Y2(int32_t* a, int32_t* b) { return *a & *b; }

// The two height controls of the geometric control: four texts and four
// counters. The counters come back multiplied by 10 and the last text in
// capitals, so the tests see both directions cross. Each takes the
// milliseconds set for its name + "Espera" (a long call).
int32_t ControlDeAlturas(const char* nombre, char* a, char* b, char* c, char* d, int32_t* e, int32_t* f, int32_t* g,
                         int32_t* h) {
  Anotar(std::string(nombre) + " " + a + " " + b + " " + c + " " + d + " " + std::to_string(*e) + " " +
         std::to_string(*f) + " " + std::to_string(*g) + " " + std::to_string(*h));
  std::this_thread::sleep_for(std::chrono::milliseconds(Resultado((std::string(nombre) + "Espera").c_str())));
  for (int32_t* n : {e, f, g, h}) *n *= 10;
  for (char* letra = d; *letra; ++letra) {
    if (*letra >= 'a' && *letra <= 'z') *letra = static_cast<char>(*letra - 'a' + 'A');
  }
  return Resultado(nombre);
}
int32_t PtCurvas(char* a, char* b, char* c, char* d, int32_t* e, int32_t* f, int32_t* g, int32_t* h) {
  return ControlDeAlturas("PtCurvas", a, b, c, d, e, f, g, h);
}
int32_t ZFija2(char* a, char* b, char* c, char* d, int32_t* e, int32_t* f, int32_t* g, int32_t* h) {
  return ControlDeAlturas("ZFija2", a, b, c, d, e, f, g, h);
}

int32_t OrdenarFicheroVexo(char* ruta) {
  Anotar(std::string("OrdenarFicheroVexo ") + ruta);
  return Resultado("OrdenarFicheroVexo");
}

int32_t CambiarFecha(char* ruta) {
  Anotar(std::string("CambiarFecha ") + ruta);
  return Resultado("CambiarFecha");
}

int32_t OrdenarFicheroDGN(char* ruta) {
  Anotar(std::string("OrdenarFicheroDGN ") + ruta);
  return Resultado("OrdenarFicheroDGN");
}

int32_t QuitaPuntosDobles(char* ruta, int32_t* codigos, int32_t n) {
  std::string linea = std::string("QuitaPuntosDobles ") + ruta;
  for (int32_t i = 0; i < n; ++i) linea += " " + std::to_string(codigos[i]);
  Anotar(linea);
  return Resultado("QuitaPuntosDobles");
}

int32_t ListaAtributos(char* lista, char* listado) {
  Anotar(std::string("ListaAtributos ") + lista + " " + listado);
  return 0;
}

int32_t DGNBIN(char* ruta, int32_t desplazamiento, int32_t digitos, int32_t vexo, int32_t dgn) {
  Anotar(std::string("DGNBIN ") + ruta + " " + std::to_string(desplazamiento) + " " + std::to_string(digitos) + " " +
         std::to_string(vexo) + " " + std::to_string(dgn));
  return Resultado("DGNBIN");
}

// The edits of the editing dialogs: each logs its name and arguments, takes
// the milliseconds set for its name + "Espera" (a long call) and returns the
// result set for its name.
static int32_t Edicion(const std::string& linea, const char* nombre) {
  Anotar(linea);
  std::this_thread::sleep_for(std::chrono::milliseconds(Resultado((std::string(nombre) + "Espera").c_str())));
  return Resultado(nombre);
}
#define FALSA_TEXTOS(nombre, ...) Edicion(std::string(#nombre) + std::string() + __VA_ARGS__, #nombre)
int32_t CambCod(char* a, char* b) { return FALSA_TEXTOS(CambCod, " " + a + " " + b); }
int32_t AnadirCodBorde(char* a, char* b) { return FALSA_TEXTOS(AnadirCodBorde, " " + a + " " + b); }
int32_t BorrarCodigoSecundario(char* a, char* b) {
  return FALSA_TEXTOS(BorrarCodigoSecundario, " " + a + " " + b);
}
int32_t CambCodxAtr(char* a, char* b, int32_t* c) { return FALSA_TEXTOS(CambCodxAtr, " " + a + " " + b + Numeros({c})); }
// The count goes up by one per call, so the tests see it kept between maps.
int32_t CambRegistro(char* a, char* b, int32_t* c) {
  const int32_t r = FALSA_TEXTOS(CambRegistro, " " + a + " " + b + Numeros({c}));
  ++*c;
  return r;
}
int32_t CambTexto(char* a, char* b) { return FALSA_TEXTOS(CambTexto, " " + a + " " + b); }
int32_t CambTextoxmslink(char* a, char* b, int32_t* c, int32_t* d) {
  return FALSA_TEXTOS(CambTextoxmslink, " " + a + " " + b + Numeros({c, d}));
}
int32_t BorrarAtrxCod(char* a, char* b) { return FALSA_TEXTOS(BorrarAtrxCod, " " + a + " " + b); }
int32_t OrdenarAtrVexo(char* a) { return FALSA_TEXTOS(OrdenarAtrVexo, " " + a); }
int32_t InsertarVertices(char* a) { return FALSA_TEXTOS(InsertarVertices, " " + a); }
int32_t RenumerarDiredazivu(char* a, int32_t b, int32_t c) {
  return FALSA_TEXTOS(RenumerarDiredazivu, " " + a + Numeros({&b, &c}));
}
// The listing is left to the test, which writes it beside the drawing.
int32_t BinInfo(char* a, char* b) { return FALSA_TEXTOS(BinInfo, " " + a + " " + b); }
int32_t BorrarAtrACod(char* a, int32_t* b) { return FALSA_TEXTOS(BorrarAtrACod, " " + a + Numeros({b})); }
// A result set for one code ("PoneRegistroPorDefecto7") wins over the one
// set for every call.
int32_t PoneRegistroPorDefecto(char* a, int32_t* b, char* c, char* d) {
  const int32_t ret = FALSA_TEXTOS(PoneRegistroPorDefecto, " " + a + Numeros({b}) + " " + c + " " + d);
  const std::string por_codigo = "PoneRegistroPorDefecto" + std::to_string(*b);
  return Resultados().count(por_codigo) > 0 ? Resultado(por_codigo.c_str()) : ret;
}

// Polygon and centroid tools, labels and spot heights.
int32_t Construcciones(char* dibujo, char* topologia, int32_t borde, char* centroide, char* etiquetas, char* bordes,
                       int32_t seguridad, int32_t altura, int32_t tabla) {
  Anotar(std::string("Construcciones ") + dibujo + " " + topologia + " " + std::to_string(borde) + " " + centroide +
         " " + etiquetas + " " + bordes + " " + std::to_string(seguridad) + " " + std::to_string(altura) + " " +
         std::to_string(tabla));
  std::this_thread::sleep_for(std::chrono::milliseconds(Resultado("ConstruccionesEspera")));
  return Resultado("Construcciones");
}
int32_t Quintara(int32_t* modo, char* dibujo, char* topologia, char* codigo, char* extra) {
  Anotar("Quintara " + std::to_string(*modo) + " " + dibujo + " " + topologia + " " + codigo + " " + extra);
  return Resultado("Quintara");
}
int32_t PonerDiredazivu(char* dibujo, int32_t borde, char* centroide, int32_t tamano, int32_t tabla) {
  Anotar(std::string("PonerDiredazivu ") + dibujo + " " + std::to_string(borde) + " " + centroide + " " +
         std::to_string(tamano) + " " + std::to_string(tabla));
  return 0;
}
int32_t PonerAtributosADiredazivu(char* dibujo, char* tabla) {
  Anotar(std::string("PonerAtributosADiredazivu ") + dibujo + " " + tabla);
  return 0;
}
int32_t AgruparPoligonos(char* dibujo, char* topologia, int32_t borde, int32_t centroide, int32_t islas) {
  Anotar(std::string("AgruparPoligonos ") + dibujo + " " + topologia + " " + std::to_string(borde) + " " +
         std::to_string(centroide) + " " + std::to_string(islas));
  return Resultado("AgruparPoligonos");
}
int32_t PartirPoligonosPonerCodigoDeBorde(char* control) {
  Anotar(std::string("PartirPoligonosPonerCodigoDeBorde ") + control);
  return Resultado("PartirPoligonosPonerCodigoDeBorde");
}
int32_t PartirPoligonosDuplicarDiredazivu(char* primero, char* segundo) {
  Anotar(std::string("PartirPoligonosDuplicarDiredazivu ") + primero + " " + segundo);
  return Resultado("PartirPoligonosDuplicarDiredazivu");
}
// Copies the file when it can and reports success (1), unless the test
// set "CopiarFicheroFalla": then nothing is copied and the result is 0.
int32_t CopiarFichero(char* origen, char* destino) {
  Anotar(std::string("CopiarFichero ") + origen + " " + destino);
  if (Resultado("CopiarFicheroFalla") != 0) return 0;
  std::error_code ec;
  std::filesystem::copy_file(origen, destino, std::filesystem::copy_options::overwrite_existing, ec);
  return 1;
}
struct FilaEtiqueta {
  int32_t mslink;
  char texto[64];
};
int32_t PonerAtributosAEtiquetas(char* dibujo, int32_t* codigos, int32_t ncodigos, FilaEtiqueta* filas,
                                 int32_t nfilas, int32_t tabla, char* errores) {
  std::string linea = std::string("PonerAtributosAEtiquetas ") + dibujo + " [";
  for (int32_t i = 0; i < ncodigos; ++i) linea += (i ? " " : "") + std::to_string(codigos[i]);
  linea += "] [";
  for (int32_t i = 0; i < nfilas; ++i) {
    linea += (i ? "|" : "") + std::to_string(filas[i].mslink) + ":" + std::string(filas[i].texto, strnlen(filas[i].texto, 64));
  }
  Anotar(linea + "] " + std::to_string(tabla) + " " + errores);
  return 0;
}
int32_t PonerCotaCalc(char* dibujo, int32_t* cotas, int32_t ncotas, int32_t* calculados, int32_t ncalculados,
                      char* errores, int32_t factor) {
  std::string linea = std::string("PonerCotaCalc ") + dibujo + " [";
  for (int32_t i = 0; i < ncotas; ++i) linea += (i ? " " : "") + std::to_string(cotas[i]);
  linea += "] [";
  for (int32_t i = 0; i < ncalculados; ++i) linea += (i ? " " : "") + std::to_string(calculados[i]);
  Anotar(linea + "] " + errores + " " + std::to_string(factor));
  return Resultado("PonerCotaCalc");
}

// Terrain-model use and the translations.
int32_t ProyectarSobreMDT(char* dibujo, char* lista, char* modelo) {
  Anotar(std::string("ProyectarSobreMDT ") + dibujo + " " + lista + " " + modelo);
  return Resultado("ProyectarSobreMDT");
}
int32_t BinBCN(char* control) {
  Anotar(std::string("BinBCN ") + control);
  return Resultado("BinBCN");
}
int32_t runBINBTA(char* control) {
  Anotar(std::string("runBINBTA ") + control);
  return Resultado("runBINBTA");
}
struct InformeBTA {
  void* contexto;
  void (*linea)(void*, const char*);
  void (*mapa)(void*, const char*, int32_t);
};
// Hands the report one line naming its control files; with a result set for
// "runBINBTAMapasMapa", the first map failed with it.
int32_t runBINBTAMapas(int32_t n, char** controles, InformeBTA* informe) {
  std::string linea = "runBINBTAMapas";
  for (int32_t i = 0; i < n; ++i) linea += std::string(" ") + controles[i];
  Anotar(linea);
  if (informe != nullptr) informe->linea(informe->contexto, linea.c_str());
  if (const int32_t fallo = Resultado("runBINBTAMapasMapa"); fallo != 0 && n > 0 && informe != nullptr && informe->mapa) {
    informe->mapa(informe->contexto, controles[0], fallo);
  }
  return Resultado("runBINBTAMapas");
}
// Notes one line naming its control files; each map then gets the result
// set for "BinBCN", handed to the report in order.
int32_t BinBCNMapas(int32_t n, char** controles, InformeBTA* informe) {
  std::string linea = "BinBCNMapas";
  for (int32_t i = 0; i < n; ++i) linea += std::string(" ") + controles[i];
  Anotar(linea);
  int32_t resultado = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = Resultado("BinBCN");
    if (informe != nullptr && informe->mapa) informe->mapa(informe->contexto, controles[i], r);
    if (resultado == 0) resultado = r;
  }
  return resultado;
}
struct Progreso {
  void* contexto;
  void (*pon_posicion)(void*, int32_t);
};
// Moves the caller's bar to 40 when it passed one, then takes the
// milliseconds set for "runBINDGN8Espera" (a long translation).
int32_t runBINDGN8(char* control, char* recursos, Progreso* progreso) {
  Anotar(std::string("runBINDGN8 ") + control + " " + recursos + (progreso ? " progreso" : " -"));
  if (progreso && progreso->pon_posicion) progreso->pon_posicion(progreso->contexto, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(Resultado("runBINDGN8Espera")));
  return Resultado("runBINDGN8");
}
// Notes one line naming each map's control file and resource list; each
// map then goes as runBINDGN8 goes, its result handed to the report in
// order.
int32_t runBINDGN8Mapas(int32_t n, char** controles, char** recursos, Progreso* progreso, InformeBTA* informe) {
  std::string linea = "runBINDGN8Mapas";
  for (int32_t i = 0; i < n; ++i) linea += std::string(" ") + controles[i] + " " + recursos[i];
  Anotar(linea + (progreso ? " progreso" : " -"));
  int32_t resultado = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (progreso && progreso->pon_posicion) progreso->pon_posicion(progreso->contexto, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(Resultado("runBINDGN8Espera")));
    const int32_t r = Resultado("runBINDGN8");
    if (informe != nullptr && informe->mapa) informe->mapa(informe->contexto, controles[i], r);
    if (resultado == 0) resultado = r;
  }
  return resultado;
}

// The checks of the geometric control: each logs its arguments as they
// come in (counters included, so the tests see them zeroed), gives its
// counter the result set for its name + "Errores" and returns the result
// set for its name.
static int32_t ConCuenta(int32_t resultado, int32_t* errores, const char* nombre) {
  *errores = Resultado((std::string(nombre) + "Errores").c_str());
  return resultado;
}
#define FALSA_CONTROL(nombre, errores, ...) ConCuenta(FALSA_TEXTOS(nombre, __VA_ARGS__), errores, #nombre)
static std::string Dobles(std::initializer_list<const double*> numeros) {
  std::string texto;
  char numero[64];
  for (const double* n : numeros) {
    std::snprintf(numero, sizeof numero, " %g", *n);
    texto += numero;
  }
  return texto;
}
// The line-network tool (the tests bind this library under its name too).
// Its three counts come from the results "Segmaru2004Errores1" to "3"; it
// writes the error drawing.
int32_t Segmaru2004(char* a, char* b, char* c, int32_t* d, double* e, double* f, int16_t* g, int16_t* h, int16_t* i,
                    int16_t* j, int16_t* k, int32_t* l, int32_t* m, int32_t* n, char* o) {
  std::string interruptores;
  for (const int16_t* s : {g, h, i, j, k}) interruptores += " " + std::to_string(*s);
  const int32_t r = FALSA_TEXTOS(Segmaru2004, " " + a + " " + b + " " + c + Numeros({d}) + Dobles({e, f}) +
                                                  interruptores + Numeros({l, m, n}) + " " + o);
  EscribirTareas(b);
  *l = Resultado("Segmaru2004Errores1");
  *m = Resultado("Segmaru2004Errores2");
  *n = Resultado("Segmaru2004Errores3");
  return r;
}
int32_t TRAMIFICAR(char* a, char* b, int32_t* c) { return FALSA_TEXTOS(TRAMIFICAR, " " + a + " " + b + Numeros({c})); }
int32_t ControlPuntoYTextoDeCota(char* a, char* b, char* c, char* d, int32_t* e, int32_t* f, int32_t* g, int32_t* h) {
  return FALSA_CONTROL(ControlPuntoYTextoDeCota, e, " " + a + " " + b + " " + c + " " + d + Numeros({e, f, g, h}));
}
int32_t BajaZ(char* a, char* b, int32_t* c, int32_t* d, int32_t* e, int32_t* f) {
  return FALSA_CONTROL(BajaZ, c, " " + a + " " + b + Numeros({c, d, e, f}));
}
int32_t PatronTalud(char* a, char* b, char* c, char* d, char* e, int32_t* f, int32_t* g, int32_t* h, int32_t* i) {
  return FALSA_CONTROL(PatronTalud, f, " " + a + " " + b + " " + c + " " + d + " " + e + Numeros({f, g, h, i}));
}
int32_t ControlEjes(char* a, char* b, int32_t* c, int32_t* d, int32_t* e) {
  return FALSA_CONTROL(ControlEjes, c, " " + a + " " + b + Numeros({c, d, e}));
}
int32_t BuscarArcosColgantes(char* a, char* b, char* c, double* d, double* e, int32_t* f, int32_t* g, int32_t* h) {
  return FALSA_CONTROL(BuscarArcosColgantes, f, " " + a + " " + b + " " + c + Dobles({d, e}) + Numeros({f, g, h}));
}
int32_t ErroresZ2(char* a, char* b, char* c, double* d, double* e, int32_t* f, int32_t* g, int32_t* h, int32_t* i) {
  return FALSA_CONTROL(ErroresZ2, f, " " + a + " " + b + " " + c + Dobles({d, e}) + Numeros({f, g, h, i}));
}
int32_t Pelmar2008(char* a, char* b, char* c, char* d, int32_t* e, char* f) {
  return FALSA_TEXTOS(Pelmar2008, " " + a + " " + b + " " + c + " " + d + Numeros({e}) + " " + f);
}
int32_t CambiarZaDiredazivu(char* a, char* b) { return FALSA_TEXTOS(CambiarZaDiredazivu, " " + a + " " + b); }

// The coding control writes its task file unless its result says the code
// table was not read (any non-zero result here).
int32_t GR2Cod(char* a, char* b, char* c, char* d, int32_t* e, int32_t* f) {
  const int32_t r = FALSA_TEXTOS(GR2Cod, " " + a + " " + b + " " + c + " " + d + Numeros({e, f}));
  if (r == 0) EscribirTareas(c);
  return r;
}
int32_t runDBF2MDB(char* a, int32_t* b, char* c, char* d, char* e) {
  return FALSA_TEXTOS(runDBF2MDB, " " + a + Numeros({b}) + " " + c + " " + d + " " + e);
}
// Sets the extension ".dgn" of its first two paths in place, blanks after
// the path trimmed, as the library does.
static void ExtensionDGN(char* ruta) {
  std::size_t n = std::strlen(ruta);
  while (n > 0 && ruta[n - 1] == ' ') ruta[--n] = '\0';
  char* barra = std::strrchr(ruta, '/');
  char* punto = std::strrchr(barra ? barra : ruta, '.');
  if (!punto) punto = ruta + n;
  std::memcpy(punto, ".dgn", 5);  // the caller leaves room for it
}
int32_t DGNaDGN(char* a, char* b, char* c) {
  ExtensionDGN(a);
  ExtensionDGN(b);
  return FALSA_TEXTOS(DGNaDGN, " " + a + " " + b + " " + c);
}
// The case control gives its count the result set for "ControlDeCasesErrores".
int32_t ControlDeCases(char* a, int32_t* b) {
  const int32_t r = FALSA_TEXTOS(ControlDeCases, " " + a + Numeros({b}));
  *b = Resultado("ControlDeCasesErrores");
  return r;
}

// For the stand-in of the polygon-topology tool (falsa_nodalexdll.cpp),
// which logs here so that the tests read one log.
void FalsaAnotar(const char* linea) { Anotar(linea); }
int32_t FalsaResultado(const char* nombre) { return Resultado(nombre); }

#ifdef FALSA_CON_CREAR_MDT
int32_t CrearMDT(char* dibujo, char* codigos, char* modelo, int32_t* unidades) {
  Anotar(std::string("CrearMDT ") + dibujo + " " + codigos + " " + modelo + " " + std::to_string(*unidades));
  return Resultado("CrearMDT");
}
#endif

}  // extern "C"
