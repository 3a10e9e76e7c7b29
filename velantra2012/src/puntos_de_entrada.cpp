/*
 * Binds functions in three shared libraries at run time and wraps each in an ordinary C++ call. A
 * wrapper asks Funcion for its address; Enlazar looks in the cache of names and, on a miss, has
 * CargarBiblioteca open the library before resolving the name. Folder, library handles and
 * addresses live in the one Estado that Enlaces returns, so a folder must be set before the first
 * call that loads from it. Texts cross as writable copies held by Texto or Textos, while numbers
 * taken by reference are written in place by the library. The functions at the end turn a returned
 * status into words from a list of meanings.
 */
#include "puntos_de_entrada.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <array>
#include <map>

#include "comando.h"

namespace Dll {

// ---- Text arguments -------------------------------------------------------

Texto::Texto(QString& variable) : Texto(static_cast<const QString&>(variable)) { variable_ = &variable; }

// The length is taken in UTF-8 bytes before the terminator is added, so the two sizes differ by
// one: "año" gives longitud_ 4 and a buffer of 5 bytes. The library may write within those bytes
// but has no room for a longer text.
Texto::Texto(const QString& valor) {
  buffer_ = valor.toStdString();
  longitud_ = buffer_.size();
  buffer_.push_back('\0');
}

// A null pointer becomes an empty text. The temporary QString can only bind to the const overload,
// so variable_ stays null and nothing is copied back.
Texto::Texto(const char* valor) : Texto(QString::fromUtf8(valor ? valor : "")) {}

// The copy back happens when the parameter is destroyed, after the library has returned, so the
// caller sees the new text once the call is over. Exactly longitud_ bytes are read, not up to the
// first NUL: if the library writes "x" and a NUL over "abc", the variable becomes three
// characters, x, NUL and c. It also runs when binding throws, and then puts back the unchanged
// text.
Texto::~Texto() {
  if (variable_) *variable_ = QString::fromUtf8(buffer_.data(), static_cast<qsizetype>(longitud_));
}

// ---- Binding --------------------------------------------------------------

namespace {

// An empty carpeta stands for the program's folder and a null handle for a library not yet loaded.
// bibliotecas is indexed by the value of Biblioteca, so a new enumerator needs a larger array.
// entradas is keyed by name alone, so an entry point name must be unique across the three
// libraries; std::less<> lets it be searched by const char* without building a string.
struct Estado {
  QString carpeta;
  std::array<void*, 3> bibliotecas{};
  std::map<std::string, void*, std::less<>> entradas;
};

// The state is built on first use, so it is ready even if another file's static initialisation
// calls in here.
Estado& Enlaces() {
  static Estado estado;
  return estado;
}

// The reference to the slot makes the assignment below the cache itself. A failed load leaves the
// slot null, so the next call tries again, perhaps from another folder.
void* CargarBiblioteca(Biblioteca biblioteca) {
  void*& manejador = Enlaces().bibliotecas[static_cast<std::size_t>(biblioteca)];
  if (manejador) return manejador;
  const QString ruta = CarpetaBibliotecas() + "/" + NombreFichero(biblioteca);
  // RTLD_NOW resolves the library's undefined functions while loading, so a missing dependency
  // fails here with a message instead of in the middle of a command. RTLD_LOCAL keeps its symbols
  // from being used to resolve those of libraries loaded later.
  manejador = dlopen(ruta.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!manejador) {
    // Reading dlerror also clears it, so the text is fetched once and kept; it can be null.
    const char* error = dlerror();
    throw ComandoDetenido(QString("No se puede cargar la biblioteca %1 (%2)")
                              .arg(ruta, QString::fromUtf8(error ? error : "no encontrada")));
  }
  return manejador;
}

// A name found in the cache returns at once, without looking at biblioteca. Only successful
// lookups are stored, so a name that failed is searched for again on the next call.
void* Enlazar(Biblioteca biblioteca, const char* nombre) {
  auto& entradas = Enlaces().entradas;
  if (auto it = entradas.find(nombre); it != entradas.end()) return it->second;
  void* manejador = CargarBiblioteca(biblioteca);
  // Discards an error left by an earlier call. Failure is judged below by the null address.
  dlerror();
  void* direccion = dlsym(manejador, nombre);
  if (!direccion) {
    throw ComandoDetenido(QString("No se encuentra el punto de entrada %1 en la biblioteca %2")
                              .arg(QString::fromUtf8(nombre), QString::fromUtf8(NombreFichero(biblioteca))));
  }
  entradas.emplace(nombre, direccion);
  return direccion;
}

// Firma has to match the exported function exactly in order, width and pointer kind. The symbol
// carries no type to check against, so a wrong Firma compiles and links, and goes wrong only when
// called.
template <class Firma>
Firma* Funcion(Biblioteca biblioteca, const char* nombre) {
  return reinterpret_cast<Firma*>(Enlazar(biblioteca, nombre));
}

constexpr Biblioteca D = Biblioteca::Diredazivu;
using I = int32_t;
using P = char*;

// The texts of a list as writable zero-terminated copies, for an argument
// of n texts (char**).
class Textos {
 public:
  explicit Textos(const QStringList& lista) {
    for (const QString& t : lista) textos_.push_back(t.toStdString());
    // Pointers are taken in a second loop, once textos_ has stopped growing: a reallocation moves
    // the strings, and short ones keep their characters inside the object, so earlier pointers
    // would dangle. What the library writes into these copies is dropped with them.
    for (std::string& t : textos_) punteros_.push_back(t.data());
  }
  I n() const { return static_cast<I>(punteros_.size()); }
  P* c() { return punteros_.data(); }

 private:
  std::vector<std::string> textos_;
  std::vector<P> punteros_;
};

}  // namespace

const char* NombreFichero(Biblioteca biblioteca) {
  switch (biblioteca) {
    case Biblioteca::Diredazivu: return "libdiredazivu.so";
    case Biblioteca::SegmaruDll: return "libsegmarudll.so";
    case Biblioteca::NodalexDll: return "libnodalexdll.so";
  }
  return "";
}

// Affects only libraries not yet loaded; one already open stays in use until ReiniciarEnlaces.
void PonerCarpetaBibliotecas(const QString& carpeta) { Enlaces().carpeta = carpeta; }

// The default needs a QCoreApplication to exist already. Setting an empty folder restores it.
QString CarpetaBibliotecas() {
  return Enlaces().carpeta.isEmpty() ? QCoreApplication::applicationDirPath() : Enlaces().carpeta;
}

bool EstaEnlazada(const char* nombre) { return Enlaces().entradas.count(nombre) != 0; }

// The addresses point into the libraries, so they are forgotten along with the handles; keeping
// them would make the next call jump into unloaded code. The chosen folder is kept.
void ReiniciarEnlaces() {
  Enlaces().entradas.clear();
  for (void*& manejador : Enlaces().bibliotecas) {
    if (manejador) dlclose(manejador);
    manejador = nullptr;
  }
}

// ---- Entry points of the processing library -------------------------------

I AgruparPoligonos(Texto a, Texto b, I c, I d, I e) {
  // The pattern of the wrappers below: the Texto parameters outlive the whole call, so the
  // pointers from c() stay valid while the library runs. If binding throws, the library function
  // is not entered.
  return Funcion<I(P, P, I, I, I)>(D, "AgruparPoligonos")(a.c(), b.c(), c, d, e);
}
I AnadirCodBorde(Texto a, Texto b) { return Funcion<I(P, P)>(D, "AnadirCodBorde")(a.c(), b.c()); }
// The four counters are passed by address, so the library writes straight into the caller's
// variables, without the copy that texts go through.
I BajaZ(Texto a, Texto b, I& c, I& d, I& e, I& f) {
  return Funcion<I(P, P, I*, I*, I*, I*)>(D, "BajaZ")(a.c(), b.c(), &c, &d, &e, &f);
}
I BinBCN(Texto a) { return Funcion<I(P)>(D, "BinBCN")(a.c()); }
I BinBCNMapas(const QStringList& a, void* informe) {
  auto* funcion = Funcion<I(I, P*, void*)>(D, "BinBCNMapas");
  // The named object keeps the strings and the pointer array alive until the function returns.
  Textos controles(a);
  return funcion(controles.n(), controles.c(), informe);
}
I BinInfo(Texto a, Texto b) { return Funcion<I(P, P)>(D, "BinInfo")(a.c(), b.c()); }
I BorrarAtrACod(Texto a, I& b) { return Funcion<I(P, I*)>(D, "BorrarAtrACod")(a.c(), &b); }
I BorrarAtrxCod(Texto a, Texto b) { return Funcion<I(P, P)>(D, "BorrarAtrxCod")(a.c(), b.c()); }
I BorrarCodigoSecundario(Texto a, Texto b) {
  return Funcion<I(P, P)>(D, "BorrarCodigoSecundario")(a.c(), b.c());
}
I BuscarArcosColgantes(Texto a, Texto b, Texto c, double& d, double& e, I& f, I& g, I& h) {
  return Funcion<I(P, P, P, double*, double*, I*, I*, I*)>(D, "BuscarArcosColgantes")(a.c(), b.c(), c.c(), &d, &e,
                                                                                       &f, &g, &h);
}
I CambCod(Texto a, Texto b) { return Funcion<I(P, P)>(D, "CambCod")(a.c(), b.c()); }
I CambCodxAtr(Texto a, Texto b, I& c) { return Funcion<I(P, P, I*)>(D, "CambCodxAtr")(a.c(), b.c(), &c); }
I CambRegistro(Texto a, Texto b, I& c) { return Funcion<I(P, P, I*)>(D, "CambRegistro")(a.c(), b.c(), &c); }
I CambTexto(Texto a, Texto b) { return Funcion<I(P, P)>(D, "CambTexto")(a.c(), b.c()); }
I CambTextoxmslink(Texto a, Texto b, I& c, I& d) {
  return Funcion<I(P, P, I*, I*)>(D, "CambTextoxmslink")(a.c(), b.c(), &c, &d);
}
I CambiarFecha(Texto a) { return Funcion<I(P)>(D, "CambiarFecha")(a.c()); }
I CambiarZaDiredazivu(Texto a, Texto b) { return Funcion<I(P, P)>(D, "CambiarZaDiredazivu")(a.c(), b.c()); }
I Construcciones(Texto a, Texto b, I c, Texto d, Texto e, Texto f, I g, I h, I i) {
  return Funcion<I(P, P, I, P, P, P, I, I, I)>(D, "Construcciones")(a.c(), b.c(), c, d.c(), e.c(), f.c(), g, h, i);
}
I ControlDeBordes(Texto a, Texto b, Texto c, I& d, I& e, I& f, I& g, I& h, I& i, Texto j) {
  return Funcion<I(P, P, P, I*, I*, I*, I*, I*, I*, P)>(D, "ControlDeBordes")(a.c(), b.c(), c.c(), &d, &e, &f, &g,
                                                                              &h, &i, j.c());
}
I ControlDeCases(Texto a, I& b) { return Funcion<I(P, I*)>(D, "ControlDeCases")(a.c(), &b); }
I ControlEjes(Texto a, Texto b, I& c, I& d, I& e) {
  return Funcion<I(P, P, I*, I*, I*)>(D, "ControlEjes")(a.c(), b.c(), &c, &d, &e);
}
I ControlPuntoYTextoDeCota(Texto a, Texto b, Texto c, Texto d, I& e, I& f, I& g, I& h) {
  return Funcion<I(P, P, P, P, I*, I*, I*, I*)>(D, "ControlPuntoYTextoDeCota")(a.c(), b.c(), c.c(), d.c(), &e, &f,
                                                                               &g, &h);
}
I ControlTopologico(Texto a, Texto b, I& c, I& d, I& e) {
  return Funcion<I(P, P, I*, I*, I*)>(D, "ControlTopologico")(a.c(), b.c(), &c, &d, &e);
}
I CopiarFichero(Texto a, Texto b) { return Funcion<I(P, P)>(D, "CopiarFichero")(a.c(), b.c()); }
I CrearMDT(Texto a, Texto b, Texto c, I& d) {
  return Funcion<I(P, P, P, I*)>(D, "CrearMDT")(a.c(), b.c(), c.c(), &d);
}
I DGNBIN(Texto a, I b, I c, I d, I e) { return Funcion<I(P, I, I, I, I)>(D, "DGNBIN")(a.c(), b, c, d, e); }
I DGNaDGN(Texto a, Texto b, Texto c) { return Funcion<I(P, P, P)>(D, "DGNaDGN")(a.c(), b.c(), c.c()); }
I ErroresZ2(Texto a, Texto b, Texto c, double& d, double& e, I& f, I& g, I& h, I& i) {
  return Funcion<I(P, P, P, double*, double*, I*, I*, I*, I*)>(D, "ErroresZ2")(a.c(), b.c(), c.c(), &d, &e, &f, &g,
                                                                               &h, &i);
}
I EstaEsteCodigo(Texto a, I b) { return Funcion<I(P, I)>(D, "EstaEsteCodigo")(a.c(), b); }
I Existe(Texto a) { return Funcion<I(P)>(D, "Existe")(a.c()); }
I G_PUNTOS(Texto a) { return Funcion<I(P)>(D, "G_PUNTOS")(a.c()); }
I GR2Cod(Texto a, Texto b, Texto c, Texto d, I& e, I& f) {
  return Funcion<I(P, P, P, P, I*, I*)>(D, "GR2Cod")(a.c(), b.c(), c.c(), d.c(), &e, &f);
}
I InsertarVertices(Texto a) { return Funcion<I(P)>(D, "InsertarVertices")(a.c()); }
I ListaAtributos(Texto a, Texto b) { return Funcion<I(P, P)>(D, "ListaAtributos")(a.c(), b.c()); }
I OrdenarAtrVexo(Texto a) { return Funcion<I(P)>(D, "OrdenarAtrVexo")(a.c()); }
I OrdenarFicheroDGN(Texto a) { return Funcion<I(P)>(D, "OrdenarFicheroDGN")(a.c()); }
I OrdenarFicheroVexo(Texto a) { return Funcion<I(P)>(D, "OrdenarFicheroVexo")(a.c()); }
I PartirPoligonosDuplicarDiredazivu(Texto a, Texto b) {
  return Funcion<I(P, P)>(D, "PartirPoligonosDuplicarDiredazivu")(a.c(), b.c());
}
I PartirPoligonosPonerCodigoDeBorde(Texto a) { return Funcion<I(P)>(D, "PartirPoligonosPonerCodigoDeBorde")(a.c()); }
I PatronTalud(Texto a, Texto b, Texto c, Texto d, Texto e, I& f, I& g, I& h, I& i) {
  return Funcion<I(P, P, P, P, P, I*, I*, I*, I*)>(D, "PatronTalud")(a.c(), b.c(), c.c(), d.c(), e.c(), &f, &g, &h,
                                                                     &i);
}
I Pelmar2008(Texto a, Texto b, Texto c, Texto d, I& e, Texto f) {
  return Funcion<I(P, P, P, P, I*, P)>(D, "Pelmar2008")(a.c(), b.c(), c.c(), d.c(), &e, f.c());
}
I PoneRegistroPorDefecto(Texto a, I& b, Texto c, Texto d) {
  return Funcion<I(P, I*, P, P)>(D, "PoneRegistroPorDefecto")(a.c(), &b, c.c(), d.c());
}
I PonerAtributosADiredazivu(Texto a, Texto b) {
  return Funcion<I(P, P)>(D, "PonerAtributosADiredazivu")(a.c(), b.c());
}
// Only the first element's address crosses; the vectors' sizes do not. The counts given apart must
// therefore not exceed them, and the library cannot make a vector grow. Rows are read with the
// 68-byte layout that the header asserts.
I PonerAtributosAEtiquetas(Texto a, std::vector<I>& b, I c, std::vector<FilaClaveTexto>& d, I e, I f, Texto g) {
  return Funcion<I(P, I*, I, FilaClaveTexto*, I, I, P)>(D, "PonerAtributosAEtiquetas")(a.c(), b.data(), c, d.data(),
                                                                                       e, f, g.c());
}
I PonerDiredazivu(Texto a, I b, Texto c, I d, I e) {
  return Funcion<I(P, I, P, I, I)>(D, "PonerDiredazivu")(a.c(), b, c.c(), d, e);
}
// As above, b and d must be sized by the caller beforehand.
I PonerCotaCalc(Texto a, std::vector<I>& b, I c, std::vector<I>& d, I e, Texto f, I g) {
  return Funcion<I(P, I*, I, I*, I, P, I)>(D, "PonerCotaCalc")(a.c(), b.data(), c, d.data(), e, f.c(), g);
}
I ProyectarSobreMDT(Texto a, Texto b, Texto c) {
  return Funcion<I(P, P, P)>(D, "ProyectarSobreMDT")(a.c(), b.c(), c.c());
}
I PtCurvas(Texto a, Texto b, Texto c, Texto d, I& e, I& f, I& g, I& h) {
  return Funcion<I(P, P, P, P, I*, I*, I*, I*)>(D, "PtCurvas")(a.c(), b.c(), c.c(), d.c(), &e, &f, &g, &h);
}
I QuitaPuntosDobles(Texto a, std::vector<I>& b, I c) {
  return Funcion<I(P, I*, I)>(D, "QuitaPuntosDobles")(a.c(), b.data(), c);
}
I Quintara(I& a, Texto b, Texto c, Texto d, Texto e) {
  return Funcion<I(I*, P, P, P, P)>(D, "Quintara")(&a, b.c(), c.c(), d.c(), e.c());
}
I RenumerarDiredazivu(Texto a, I b, I c) { return Funcion<I(P, I, I)>(D, "RenumerarDiredazivu")(a.c(), b, c); }
I TRAMIFICAR(Texto a, Texto b, I& c) { return Funcion<I(P, P, I*)>(D, "TRAMIFICAR")(a.c(), b.c(), &c); }
I Y2(I& a, I& b) { return Funcion<I(I*, I*)>(D, "Y2")(&a, &b); }
I ZFija2(Texto a, Texto b, Texto c, Texto d, I& e, I& f, I& g, I& h) {
  return Funcion<I(P, P, P, P, I*, I*, I*, I*)>(D, "ZFija2")(a.c(), b.c(), c.c(), d.c(), &e, &f, &g, &h);
}
I cambia_extension(Texto a, Texto b) { return Funcion<I(P, P)>(D, "cambia_extension")(a.c(), b.c()); }
I runBINBTA(Texto a) { return Funcion<I(P)>(D, "runBINBTA")(a.c()); }
I runBINBTAMapas(const QStringList& a, void* informe) {
  auto* funcion = Funcion<I(I, P*, void*)>(D, "runBINBTAMapas");
  Textos controles(a);
  return funcion(controles.n(), controles.c(), informe);
}
I runBINDGN8(Texto a, Texto b, void* progreso) {
  return Funcion<I(P, P, void*)>(D, "runBINDGN8")(a.c(), b.c(), progreso);
}
// A single count, that of a, serves both arrays, so b needs at least as many entries: with three
// control files the library is told 3 and pairs entries 0 to 2.
I runBINDGN8Mapas(const QStringList& a, const QStringList& b, void* progreso, void* informe) {
  auto* funcion = Funcion<I(I, P*, P*, void*, void*)>(D, "runBINDGN8Mapas");
  Textos controles(a), listas(b);
  return funcion(controles.n(), controles.c(), listas.c(), progreso, informe);
}
I runDBF2MDB(Texto a, I& b, Texto c, Texto d, Texto e) {
  return Funcion<I(P, I*, P, P, P)>(D, "runDBF2MDB")(a.c(), &b, c.c(), d.c(), e.c());
}

// ---- Entry points of the two tools ----------------------------------------

I Segmaru2004(Texto a, Texto b, Texto c, I& d, double& e, double& f, int16_t& g, int16_t& h, int16_t& i, int16_t& j,
              int16_t& k, I& l, I& m, I& n, Texto o) {
  using S = int16_t*;
  // The five int16_t arguments must stay 16 bits wide here and in the caller's variables, since
  // their addresses are handed over. This call loads its own library and leaves the other two
  // alone.
  return Funcion<I(P, P, P, I*, double*, double*, S, S, S, S, S, I*, I*, I*, P)>(Biblioteca::SegmaruDll,
                                                                                 "Segmaru2004")(
      a.c(), b.c(), c.c(), &d, &e, &f, &g, &h, &i, &j, &k, &l, &m, &n, o.c());
}

I Nodalex2004(Texto a, Texto b, Texto c, Texto d, I& e, I& f, I& g, I& h) {
  return Funcion<I(P, P, P, P, I*, I*, I*, I*)>(Biblioteca::NodalexDll, "Nodalex2004")(a.c(), b.c(), c.c(), d.c(), &e,
                                                                                       &f, &g, &h);
}

// Lets a caller write the meanings in braces. The span only views the list's array, which lasts
// until the call ends; the result is an independent QString.
QString Resultado(int32_t ret, std::initializer_list<Significado> significados) {
  return Resultado(ret, std::span<const Significado>(significados.begin(), significados.size()));
}

// The first match wins, so in a list made by Juntar an entry of the first part would hide one with
// the same value in the second. The pointer returned is the list's own text and must not be freed.
const char* PalabrasDe(int32_t ret, std::span<const Significado> significados) {
  for (const auto& [valor, significado] : significados) {
    if (valor == ret) return significado;
  }
  return nullptr;
}

// Any nonzero status counts as a failure here: with kEstadosCrearMDT, 0 gives null although it is
// worded, and 9 gives its text although an MDT was generated.
const char* PalabrasDeFallo(int32_t ret, std::span<const Significado> significados) {
  return ret != 0 ? PalabrasDe(ret, significados) : nullptr;
}

QString Palabras(int32_t ret, std::span<const Significado> significados) {
  const char* palabras = PalabrasDe(ret, significados);
  return palabras != nullptr ? palabras : "error desconocido";
}

// The number is kept so that a status outside the list can still be identified: with
// kEstadosPoneRegistroPorDefecto, 5 gives "el código no está en el catálogo (ret=5)" and 42 gives
// "error desconocido (ret=42)".
QString Resultado(int32_t ret, std::span<const Significado> significados) {
  return Palabras(ret, significados) + " (ret=" + QString::number(ret) + ")";
}

}  // namespace Dll
