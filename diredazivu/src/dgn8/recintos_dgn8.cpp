// Enclosure polygons of a topology as shapes and complex shapes, with their
// areas written back to the attribute database.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "mdt/lector_mdt.h"
#include "vfs/numbers.h"

namespace {

constexpr int32_t kCodigoArcoInterpolado = 5932;

// A code text that is a whole number (blanks around allowed).
std::optional<int> numero_de(const std::string& texto) {
  const auto a = texto.find_first_not_of(' ');
  const auto b = texto.find_last_not_of(' ');
  if (a == std::string::npos) return std::nullopt;
  int v = 0;
  const char* fin = texto.data() + b + 1;
  auto [p, ec] = std::from_chars(texto.data() + a, fin, v);
  if (ec != std::errc() || p != fin) return std::nullopt;
  return v;
}

}  // namespace

void CBINDGN8::ActualizaArea(int tabla, int32_t mslink, double area) {
  Actualiza("Area", tabla, mslink, area);
}

int CBINDGN8::EscribeRecintos(CFicheroDGN8& f, bool modo_indice) {
  const double factor = (100.0 / unidades) * (100.0 / unidades);
  double total = 0;
  for (const CPoligono& p : topologia.poligonos) {
    if (!p.TieneCentroide()) continue;
    total += p.AreaNeta();
    // A centroid reference of 0 names no text: nothing to write the polygon
    // with, and no symbology to miss.
    if (!p.TieneTextoCentroide()) {
      log_errores.printf("El recinto %d no tiene texto de centroide: no se escribe\n", p.cabecera.id);
      continue;
    }
    // A centroid that cannot be prepared leaves nothing to write the
    // polygon with.
    const int r = PreparaEntidad(p.centroide, false, 0, 0, f);
    if (r != 0) {
      const CEntidad* c = r == 1 ? nullptr : dibujo.entidades[static_cast<std::size_t>(p.centroide)].get();
      log_errores.printf("El centroide %s del recinto %d no tiene simbología en el modelo de datos: no se escribe\n",
                         c != nullptr ? c->Codigo().c_str() : "", p.cabecera.id);
      continue;
    }
    const CEntidad& centroide = *dibujo.entidades[static_cast<std::size_t>(p.centroide)];
    const std::string texto = centroide.DameTexto().value_or("");
    const std::string que = "el recinto " + std::to_string(p.cabecera.id) + " cod=" + centroide.Codigo();
    if (modo_indice) EscribeElemento(centroide, que, f, [&] { f.EscribeTexto(texto, 0); });

    f.enlaces_guardados = f.enlaces;
    // A negative table number names the same table.
    const int tabla = std::abs(f.fila.tabla);
    // The area net of the holes, as the total above and the BTA count it:
    // an island polygon is counted once, as itself.
    for (const EnlaceDGN& l : f.enlaces)
      if (l.tabla == tabla) ActualizaArea(tabla, l.valor, p.AreaNeta() * factor);

    const std::string codigo = centroide.Codigo();
    int recinto = 0;
    if (const auto numero = numero_de(codigo)) {
      jet::Recordset rs;
      const std::string consulta = "SELECT [ID Recinto],Borde,Recinto FROM Recinto WHERE Centroide=" + codigo;
      if (modelo.AbreConsulta("SELECT [ID Recinto],Borde,Recinto FROM Recinto WHERE Centroide=?", {*numero},
                              rs, consulta)) {
        if (rs.eof())
          log_errores.printf("El código %s del centroide no está en la tabla RECINTO del modelo de datos\n",
                             codigo.c_str());
        else
          recinto = std::atoi(texto_campo(rs.field(2)).c_str());
      }
    }
    if (multicodificacion && !f.enlaces_guardados.empty()) f.enlaces_guardados[0].valor = recinto;
    BuscaSimbologia(recinto, true, f);
    // A shape carries the links a complex shape does: the code link (with
    // multi-coding) names the enclosure, the attribute links stay as they are.
    f.enlaces = f.enlaces_guardados;
    if (!texto.empty() && texto[0] == '*') continue;
    // A polygon the kit refuses (too many vertices for one element) is an
    // entity left out of the file: the map says so.
    if (!EscribeElemento(centroide, que, f,
                         [&] { EscribePoligono(p, centroide.puntos.empty() ? 0 : centroide.puntos[0].z, f); }))
      ++no_escritas_;
  }
  if (!modo_indice) log_errores.printf("Area total = %1.1f\n", total * factor);
  return 1;
}

void CBINDGN8::EscribePoligono(const CPoligono& p, double altura_centroide, CFicheroDGN8& f) {
  const CFilaCatalogoDGN fila = f.fila;
  if (fila.tipo_grafico == 6) {
    f.puntos.resize(p.anillo.size());
    for (std::size_t i = 0; i < p.anillo.size(); ++i) {
      const vexo::Point& q = p.anillo[i];
      const double z = fila.tipo_3d == 1 ? altura_mdt(terreno_, q) : fila.tipo_3d == 2 ? altura_centroide : q.z;
      f.puntos[i] = f.Convierte(q.x, q.y, z, unidades, desplazamiento);
    }
    f.EscribeLinea(f.puntos.size());
    return;
  }
  if (fila.tipo_grafico != 14) return;

  f.EmpiezaComplejo();
  const std::size_t n = p.arcos.size();
  auto arco = [&](std::size_t i) -> const CEntidad& {
    return *dibujo.entidades[static_cast<std::size_t>(p.arcos[i])];
  };
  auto interpolado = [&](std::size_t i) { return arco(i).TieneCodigo(kCodigoArcoInterpolado); };
  // Height of an arc's end in drawing units: its start, or its end, in ring
  // direction.
  auto altura_extremo = [&](std::size_t i, bool final) -> double {
    const CEntidad& e = arco(i);
    if (e.puntos.empty()) return 0;
    const bool invertido = p.referencias[i] < 0;
    return (final != invertido) ? e.puntos.back().z : e.puntos.front().z;
  };
  double z0 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool invertir = p.referencias[i] < 0;
    const int r = PreparaEntidad(p.arcos[i], invertir, fila.tipo_3d, altura_centroide, f);
    if (r != 0) {
      // The ring stays closed: the arc's points go in with no links.
      const CEntidad& e = arco(i);
      log_errores.printf("El arco %s del recinto %d no tiene simbología en el modelo de datos\n",
                         e.Codigo().c_str(), p.cabecera.id);
      f.enlaces.clear();
      CargaPuntos(e, e.Tipo() == vexo::kKindLine ? e.puntos.size() : 0, invertir, fila.tipo_3d,
                  altura_centroide, f);
    }
    if (fila.tipo_3d == 0 && !f.puntos.empty()) {
      if (i == 0) z0 = f.puntos.front().z;
      if (i == n - 1 && i > 0 && std::fabs(f.puntos.back().z - z0) > 0.001) {
        dgnkit::Point cierre = f.puntos.back();
        cierre.z = z0;
        f.puntos.push_back(cierre);
      }
      if (interpolado(i)) {
        std::size_t previo = (i + n - 1) % n;
        for (std::size_t pasos = 0; pasos < n - 1 && interpolado(previo); ++pasos) previo = (previo + n - 1) % n;
        std::size_t siguiente = (i + 1) % n;
        std::size_t pasados = 0;
        for (; pasados < n - 1 && interpolado(siguiente); ++pasados) siguiente = (siguiente + 1) % n;
        const auto zp = static_cast<long long>(altura_extremo(previo, true));
        auto zn = static_cast<long long>(altura_extremo(siguiente, false));
        if (pasados > 0) zn = (zn + zp) / 2;
        f.puntos.front().z = f.Convierte(0, 0, static_cast<double>(zp), unidades, desplazamiento).z;
        f.puntos.back().z = f.Convierte(0, 0, static_cast<double>(zn), unidades, desplazamiento).z;
      }
    }
    f.fila = fila;
    if (auto linea = f.EscribeLineString(f.puntos.size(), false)) f.AnadeAlComplejo(*linea);
  }
  f.TerminaComplejo();
}

void CBINDGN8::EscribeMDT() {
  log_errores.printf("Escribiendo el fichero DGN=%s\n", ruta_dgn_mdt.c_str());
  // A file of its own, written before the next step and renamed in with
  // the map's other files.
  CFicheroDGN8& f = triangulos;
  f.Abre(ruta_dgn_mdt, ruta_semilla, "", true, recursos);
  f.fila = CFilaCatalogoDGN{};
  f.fila.nivel = f.BuscaNivel("1");
  if (f.fila.nivel == 0) f.fila.nivel = f.AnadeNivel("1", "Triangulación MDT");
  f.enlaces.clear();
  f.puntos.resize(4);
  int32_t xyz[9];
  for (int i = 0; dame_triangulo(terreno_, i, xyz); ++i) {
    for (int v = 0; v < 3; ++v)
      f.puntos[static_cast<std::size_t>(v)] = f.Convierte(xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], unidades,
                                                          desplazamiento);
    f.puntos[3] = f.puntos[0];
    try {
      f.EscribeLinea(4);
    } catch (const ElementoRechazado& r) {
      ++rechazados_;
      f.CuentaRechazo();
      log_errores.printf("Error: No se puede escribir el triángulo %d en el fichero DGN (%s: %s)\n", i, r.que,
                         dgnkit::describe(r.estado));
    }
  }
  escritos_mdt_ = f.Escritos();
  rechazados_mdt_ = f.Rechazados();
  f.Prepara(&run_.carpetas);
}
