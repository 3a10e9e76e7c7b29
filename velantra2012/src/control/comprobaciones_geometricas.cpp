#include "control/comprobaciones_geometricas.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comando.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace ControlGeometrico {

namespace {

// The map in work and where its lines go.
struct Contexto {
  QString m;  // the drawing path, with its own extension
  QString corona;
  const Valores& v;
  vfs::CrlfWriter& informe;

  void Linea(const QString& texto) const { informe.write_line(texto.toStdString()); }
};

QString N(int32_t valor) { return QString::number(valor); }

// A tolerance as the report shows it: up to 15 significant digits.
QString Tolerancia(double valor) { return QString::fromStdString(vfs::cformat("%.15G", valor)); }

// Runs one step; a stopped step leaves its reason in the report.
void Intentar(const Contexto& c, const std::function<void()>& paso) {
  try {
    paso();
  } catch (const ComandoDetenido& e) {
    c.Linea(e.mensaje());
  }
}

// ---- What a stage that edits the map changed --------------------------------

// The map's drawing file as it was before a stage that edits it. The
// libraries mark records deleted or rewrite them where they stand, and
// append what they write: a record of the file as it was keeps its offset,
// so afterwards those whose bytes differ were changed and those past the old
// end were written by the stage. An entity the stage edits by deleting its
// record and appending the new version is one changed entity: an appended
// record of the kind and code of a record the stage deleted is taken as
// such a version. The other appended live records are the new entities.
class Edicion {
 public:
  explicit Edicion(const QString& m) : m_(m), leido_(ModuloDeModelo::LeerDibujo(m, antes_)) {}
  // "  entidades cambiadas=N nuevas=M" for the stage's report line; "?" for
  // counts of a drawing that could not be read.
  QString Resumen() const {
    vexo::FileBytes despues;
    if (!leido_ || !ModuloDeModelo::LeerDibujo(m_, despues)) return "  entidades cambiadas=? nuevas=?";
    int cambiadas = 0, nuevas = 0;
    std::map<std::string, int> borrados;  // by kind and code, the records the stage deleted
    vexo::Header h;
    for (std::size_t at = 0;;) {
      const vexo::ReadInfo r = vexo::measure_record(antes_, at, h);
      if (r.result != vexo::kRead) break;
      const auto registro = antes_.begin() + static_cast<std::ptrdiff_t>(at);
      const bool cambiada = at + r.size > despues.size() ||
                            !std::equal(registro, registro + static_cast<std::ptrdiff_t>(r.size),
                                        despues.begin() + static_cast<std::ptrdiff_t>(at));
      cambiadas += cambiada;
      if (cambiada && h.status == vexo::kStatusLive && at + vexo::kStatusOffset < despues.size() &&
          despues[at + vexo::kStatusOffset] == static_cast<unsigned char>(vexo::kStatusDeleted)) {
        ++borrados[Clase(h)];
      }
      at += r.size;
    }
    for (std::size_t at = antes_.size();;) {
      const vexo::ReadInfo r = vexo::measure_record(despues, at, h);
      if (r.result != vexo::kRead) break;
      if (h.status == vexo::kStatusLive) {
        int& versiones = borrados[Clase(h)];
        if (versiones > 0)
          --versiones;
        else
          ++nuevas;
      }
      at += r.size;
    }
    return "  entidades cambiadas=" + N(cambiadas) + " nuevas=" + N(nuevas);
  }

 private:
  static std::string Clase(const vexo::Header& h) {
    return h.kind + std::string(h.code, strnlen(h.code, sizeof h.code));
  }
  QString m_;
  vexo::FileBytes antes_;
  bool leido_;
};

// ---- The line-network tool -------------------------------------------------

struct Interruptores {
  int16_t cruces = 0, partir = 0, duplicadas = 0, juntar = 0;
};
struct Cuentas {
  int32_t cruces = 0, extremos = 0, duplicadas = 0;
};

int32_t Segmaru(const Contexto& c, const QString& entrada, const QString& salida, const QString& lista,
                Interruptores s, Cuentas& n) {
  int32_t medioLado = c.v.medioLado;
  double maxima = c.v.extremoMax[0], minima = c.v.extremoMin[0];
  int16_t cruceZ = 0;
  n = Cuentas{};
  return SinCongelar([&] {
    return Dll::Segmaru2004(entrada, salida, lista, medioLado, maxima, minima, s.cruces, s.partir, s.duplicadas,
                            s.juntar, cruceZ, n.cruces, n.extremos, n.duplicadas, "NULL");
  });
}

void Juntar(const Contexto& c) {
  const QString lista = EscribirListaCC(c.m, 1, 0, true);
  Module1::MostrarEstado("Juntando entidades por tabla:  " + c.m);
  const QString errores = c.m + ".$$$.bin";
  Cuentas n;
  const Edicion edicion(c.m);
  const int32_t ret = Segmaru(c, c.m, errores, lista, {.juntar = -1}, n);
  c.Linea("--->Juntando entidades" + edicion.Resumen() + "   ret=" + N(ret));
  if (ret == 0) vfs::remove_file(errores.toStdString());
}

void Duplicadas(const Contexto& c) {
  const QString lista = EscribirListaCC(c.m, 1, 0, true);
  const QString copia = c.m + ".bin";
  Module1::MostrarEstado("Tramificando el fichero temporal: " + copia);
  SinCongelar([&] { return Dll::CopiarFichero(c.m, copia); });
  Module1::RegistrarFicheroTemporal(copia);
  int32_t tramos = -1;
  SinCongelar([&] { return Dll::TRAMIFICAR(copia, lista, tramos); });
  Module1::MostrarEstado("Buscando duplicadas:  " + c.m);
  // Named as the processing library names the file it writes.
  const QString errores = c.m + ".dup.Bin";
  Module1::RegistrarFicheroTemporal(errores);
  Cuentas n;
  const int32_t ret = Segmaru(c, copia, errores, lista, {.duplicadas = 1}, n);
  c.Linea("--->Fichero duplicadas = " + errores + "  errores=" + N(n.duplicadas) + "   ret=" + N(ret));
}

void CortesDeCurvas(const Contexto& c, int s) {
  const QString lista = EscribirListaCC(c.m, 3072, kBitEscala[s], true);
  const QString errores = c.m + (s == 0 ? ".int1.Bin" : ".int5.Bin");
  Module1::RegistrarFicheroTemporal(errores);
  Cuentas n;
  const int32_t ret = Segmaru(c, c.m, errores, lista, {.cruces = 1}, n);
  c.Linea(QString(s == 0 ? "--->Fichero intersecciones curvas de nivel 1000 = "
                         : "--->Fichero intersecciones curvas de nivel 5000= ") +
          errores + "  errores=" + N(n.cruces) + "   ret=" + N(ret));
}

// ---- Checks of the processing library ---------------------------------------

using Palabras = std::span<const Dll::Significado>;

// The report line of a check that counts into E: prefix, task file, count,
// what it changed in the map when it edits it, and status, followed by its
// words when it failed and the check has them for it.
void LineaDeTareas(const Contexto& c, const QString& prefijo, const QString& tareas, int32_t errores, int32_t ret,
                   const QString& cambios = {}, Palabras palabras = {}) {
  const char* texto = Dll::PalabrasDeFallo(ret, palabras);
  c.Linea(prefijo + tareas + "  errores = " + N(errores) + cambios + "; ret = " + N(ret) +
          (texto != nullptr ? " (" + QString(texto) + ")" : QString()));
}

using AlturasDeCurvas = int32_t (*)(Dll::Texto, Dll::Texto, Dll::Texto, Dll::Texto, int32_t&, int32_t&, int32_t&,
                                    int32_t&);

// Checks 3, 5 and 6: a drawing, two lists, a task file and the interval.
// Check 3 (`edita`) gives contour lines their height in place. Returns the
// check's status.
int32_t ControlDeCurvas(const Contexto& c, int s, AlturasDeCurvas llamada, int32_t mascara1, int32_t mascara2,
                     const QString& sufijo, const QString& prefijo, bool edita = false,
                     Palabras palabras = {}) {
  const QString lista1 = EscribirListaCC(c.m, mascara1, kBitEscala[s]);
  const QString lista2 = EscribirListaCC(c.m, mascara2, kBitEscala[s]);
  const QString tareas = c.m + "." + sufijo + (s == 0 ? "1" : "5") + ".task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento, intervalo = c.v.intervalo[s];
  std::optional<Edicion> edicion;
  if (edita) edicion.emplace(c.m);
  const int32_t ret =
      SinCongelar([&] { return llamada(c.m, lista1, lista2, tareas, errores, unidades, desplazamiento, intervalo); });
  LineaDeTareas(c, prefijo, tareas, errores, ret, edicion ? edicion->Resumen() : QString(), palabras);
  return ret;
}

// Checks 5 and 6: the contour check of the processing library builds its
// own model of the contours beside the map (".MDT2"); what that build told
// follows the check's line.
void CurvasConModelo(const Contexto& c, int s, int32_t mascara1, int32_t mascara2, const QString& sufijo,
                     const QString& prefijo) {
  const int32_t ret =
      ControlDeCurvas(c, s, &Dll::PtCurvas, mascara1, mascara2, sufijo, prefijo, false, Dll::kEstadosPtCurvas);
  const QString modelo = QString::fromStdString(vfs::change_extension(c.m.toStdString(), ".MDT2"));
  for (const QString& mensaje : ModuloDeModelo::AvisosDelMDT(modelo, ret != 0)) c.Linea(mensaje);
}

void PuntoYTextoDeCota(const Contexto& c, int s) {
  const QString puntos = EscribirListaCC(c.m, 4096, kBitEscala[s]);
  const QString textos = EscribirListaCC(c.m, 8192, kBitEscala[s]);
  const QString tareas = c.m + (s == 0 ? ".PtT1.task.xml" : ".PtT5.task.xml");
  Module1::RegistrarFicheroTemporal(tareas);
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento, decimales = c.v.decimales[s];
  const int32_t ret = SinCongelar([&] {
    return Dll::ControlPuntoYTextoDeCota(c.m, tareas, puntos, textos, errores, unidades, desplazamiento, decimales);
  });
  LineaDeTareas(c, "--->Punto y texto de cota = ", tareas, errores, ret);
}

void Hidrografia(const Contexto& c) {
  Module1::MostrarEstado("Hidrografía con Z descendente: " + c.m);
  const QString lista = EscribirListaCC(c.m, 2, 0);
  const QString tareas = c.m + ".BajaZ.task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento,
          tolerancia = c.v.toleranciaHidrografia;
  // Falling lines are reversed and small rises flattened in place.
  const Edicion edicion(c.m);
  const int32_t ret = SinCongelar([&] { return Dll::BajaZ(c.m, lista, errores, unidades, desplazamiento, tolerancia); });
  LineaDeTareas(c, "--->BajaZ = ", tareas, errores, ret, edicion.Resumen());
}

void Taludes(Contexto& c) {
  const QString mdt = QString::fromStdString(vfs::change_extension(c.m.toStdString(), ".MDT")).trimmed();
  // The build writes its own lines, what it told included; a build that
  // fails leaves no model (an old one included), so the slope check still
  // runs and reports the missing model with its own status.
  if (!vfs::exists(mdt.toStdString())) Intentar(c, [&] { ModuloDeModelo::ConstruirMDT(c.m, c.corona, c.informe); });
  Module1::MostrarEstado("patrón de los taludes: " + c.m);
  const QString lista1 = EscribirListaCC(c.m, 4, 0);
  const QString lista2 = EscribirListaCC(c.m, 32, 0);
  const QString tareas = c.m + ".PatronTalud.task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento, distancia = c.v.distanciaTalud;
  const int32_t ret = SinCongelar(
      [&] { return Dll::PatronTalud(c.m, mdt, lista1, lista2, tareas, errores, unidades, desplazamiento, distancia); });
  LineaDeTareas(c, "--->PatronTalud = ", tareas, errores, ret, {}, Dll::kEstadosPatronTalud);
}

void Ejes(const Contexto& c) {
  const QString lista = EscribirListaCC(c.m, 8, 0);
  Module1::MostrarEstado("Tramificando los ejes del fichero : " + c.m);
  int32_t tramos = -1;
  const Edicion edicion(c.m);
  const int32_t partidos = SinCongelar([&] { return Dll::TRAMIFICAR(c.m, lista, tramos); });
  c.Linea("--->Tramificando los ejes" + edicion.Resumen() + "   ret=" + N(partidos));
  Module1::MostrarEstado("EJES : " + c.m);
  const QString tareas = c.m + ".Ejes.task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento;
  const int32_t ret = SinCongelar([&] { return Dll::ControlEjes(c.m, lista, errores, unidades, desplazamiento); });
  LineaDeTareas(c, "--->EJES = ", tareas, errores, ret);
}

void ExtremosLibres(const Contexto& c, int s) {
  const QString lista = EscribirListaCC(c.m, 1, kBitEscala[s]);
  const QString nombre = s == 0 ? "ext1" : "ext5";
  const QString tareas = c.m + "." + nombre + ".task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  double minima = c.v.extremoMin[s], maxima = c.v.extremoMax[s];
  Module1::MostrarEstado("Buscando extremos libres:  " + c.m + "  TolMax=" + Tolerancia(maxima) +
                         "  TolMin=" + Tolerancia(minima));
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento;
  // A minimum tolerance deletes and trims short pieces.
  std::optional<Edicion> edicion;
  if (minima > 0) edicion.emplace(c.m);
  const int32_t ret = SinCongelar(
      [&] { return Dll::BuscarArcosColgantes(c.m, lista, nombre, minima, maxima, errores, unidades, desplazamiento); });
  c.Linea(QString(s == 0 ? "--->Fichero extremos libres1 = " : "--->Fichero extremos libres5 = ") + tareas +
          "  errores=" + N(errores) + (edicion ? edicion->Resumen() : QString()) + "   ret=" + N(ret));
  c.Linea("------->Tolerancias utilizadas Min=" + Tolerancia(c.v.extremoMin[s]) +
          "  Max=" + Tolerancia(c.v.extremoMax[s]));
}

void ErroresZ(const Contexto& c, int s) {
  const QString lista = EscribirListaCC(c.m, 19456, kBitEscala[s]);
  const QString nombre = s == 0 ? "errZalti1" : "errZalti5";
  const QString tareas = c.m + "." + nombre + ".task.xml";
  Module1::RegistrarFicheroTemporal(tareas);
  double minima = c.v.zMin[s], maxima = c.v.zMax[s];
  int32_t errores = 0, unidades = c.v.unidades, desplazamiento = c.v.desplazamiento, intervalo = c.v.intervalo[s];
  // A minimum tolerance corrects the heights of lines where they cross.
  std::optional<Edicion> edicion;
  if (minima > 0) edicion.emplace(c.m);
  const int32_t ret = SinCongelar(
      [&] { return Dll::ErroresZ2(c.m, lista, nombre, minima, maxima, errores, unidades, desplazamiento, intervalo); });
  c.Linea("--->Fichero cruce curvas de nivel y 3DT = " + tareas + "  errores=" + N(errores) +
          (edicion ? edicion->Resumen() : QString()) + "   ret=" + N(ret));
  c.Linea("------->Tolerancias utilizadas  Max=" + Tolerancia(c.v.zMax[s]) + " Min=" + Tolerancia(c.v.zMin[s]));
}

// Status-bar text of a check, shown once before its scale runs.
const char* EstadoDeComprobacion(int n) {
  switch (n) {
    case 2: return "Buscando cortes de curvas de nivel: ";
    case 3: return "Z constante curvas de nivel: ";
    case 4: return "comprobar punto y texto de cota: ";
    case 5: return "Puntos acotados con Z fuera de curvas nivel: ";
    case 6: return "Puntos de línea 3DT con Z fuera de curvas nivel: ";
    case 11: return "Errores Z cruce curvas de nivel con lineas hipsográficas 3DT: ";
    default: return nullptr;
  }
}

void PorEscala(Contexto& c, int n, int s) {
  switch (n) {
    case 2: return CortesDeCurvas(c, s);
    case 3:
      ControlDeCurvas(c, s, &Dll::ZFija2, 2048, 1024, "ZFija", s == 0 ? "--->ZFija1 = " : "--->ZFija5 = ", true);
      return;
    case 4: return PuntoYTextoDeCota(c, s);
    case 5: return CurvasConModelo(c, s, 3072, 4096, "PtxCurvas", "--->PtxCurvas = ");
    case 6:
      return CurvasConModelo(c, s, 7168, 16384, "3DTxCurvas", s == 0 ? "--->3DTxCurvas1 = " : "--->3DTxCurvas5 = ");
    case 10: return ExtremosLibres(c, s);
    case 11: return ErroresZ(c, s);
  }
}

void SinEscala(Contexto& c, int n) {
  switch (n) {
    case 0: return Juntar(c);
    case 1: return Duplicadas(c);
    case 7: return Hidrografia(c);
    case 8: return Taludes(c);
    case 9: return Ejes(c);
  }
}

}  // namespace

bool TieneEscala(int comprobacion) {
  return comprobacion == 2 || (comprobacion >= 3 && comprobacion <= 6) || comprobacion == 10 || comprobacion == 11;
}

// The list writers register the file they create.
QString EscribirListaCC(const QString& mapa, int32_t mascara1, int32_t mascara2, bool formaDelProyecto) {
  const QString ruta = mapa + "." + QString::number(mascara1) + ".tab";
  ModuloDeModelo::CargarCodigosPorCC(mascara1, mascara2);
  if (!formaDelProyecto) {
    ModuloDeModelo::EscribirListaNumerica(ruta, ModuloDeModelo::ListaCodigosCC);
    return ruta;
  }
  // The line-network tool compares code texts: the codes as the drawings
  // hold them.
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  QStringList codigos;
  for (std::size_t i = 1; i < ModuloDeModelo::ListaCodigosCC.size(); ++i) {
    codigos << ModuloDeModelo::FormaCodigo(ModuloDeModelo::ListaCodigosCC[i], digitos);
  }
  ModuloDeModelo::EscribirListaTexto(ruta, codigos);
  return ruta;
}

void ComprobarMapa(int16_t i, const Valores& valores, const Seleccion& seleccion, vfs::CrlfWriter& informe) {
  const ModuloDeMapas::RegistroMapa& mapa = ModuloDeMapas::ListaMapas[i];
  Contexto c{mapa.FicheroVexo, mapa.Corona, valores, informe};
  for (int n = 0; n < kComprobaciones; ++n) {
    if (!seleccion.comprobacion[n]) continue;
    if (!TieneEscala(n)) {
      Intentar(c, [&] { SinEscala(c, n); });
      continue;
    }
    if (const char* estado = EstadoDeComprobacion(n)) Module1::MostrarEstado(estado + c.m);
    for (int s = 0; s < 2; ++s) {
      if (!seleccion.escala[s]) continue;
      Intentar(c, [&] { PorEscala(c, n, s); });
    }
  }
}

}  // namespace ControlGeometrico
