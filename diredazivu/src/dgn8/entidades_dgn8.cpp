// The drawing's entities as DGN elements: preparation, the check pass and
// the shape, line, text and cell passes; the error drawing's markers and the
// lengths written back to the attribute database.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>

#include "control/gr2cod.h"
#include "dgn/arranque_kit.h"
#include "dgn8/bindgn8.h"
#include "mdt/lector_mdt.h"
#include "texto/texto_entrada.h"
#include "vexo/registros_vexo.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// An entity of exactly 5000 points passes; one of 5001 stops the whole translation. The log text
// in PreparaEntidad repeats the number by hand, so both must change together.
constexpr int kMaxPuntosDGN = 5000;
constexpr int32_t kSemiladoMarca = 5000;

// The header word holds hundredths of a degree: 4500 is 45 degrees and gives about 0.785 radians.
double angulo_de(const CEntidad& e) { return e.cabecera.words[vexo::kWordAngle] / 100.0 * kPi / 180.0; }

}  // namespace

// The point is taken by value, so the caller's copy keeps its height. What comes back is whatever
// z the triangle search leaves in the local copy, which is the point's own height if the search
// does not set it.
int32_t altura_mdt(ModeloMdt& modelo, vexo::Point p) {
  busca_triangulo(modelo, p, 0);
  return p.z;
}

// Fills f.puntos with the first n points in file coordinates. Mode 1 takes the height from the
// terrain, mode 2 takes altura, and other modes keep the point's own. In each case the height is
// still in drawing units, because Convierte divides it by unidades. The caller must keep n within
// e.puntos.
void CBINDGN8::CargaPuntos(const CEntidad& e, std::size_t n, bool invertir, int modo_altura,
                           double altura, CFicheroDGN8& f) {
  f.puntos.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const vexo::Point& p = e.puntos[i];
    double z = p.z;
    if (modo_altura == 1) z = altura_mdt(terreno_, p);
    if (modo_altura == 2) z = altura;
    f.puntos[i] = f.Convierte(p.x, p.y, z, unidades, desplazamiento);
  }
  if (invertir) std::reverse(f.puntos.begin(), f.puntos.end());
}

// Loads f with one entity's symbology row, links and points, replacing those of the entity before.
// Returns 0 when ready, 1 when the index is outside the drawing, 2 for an entity that is not alive
// and 3 when its code is not found. After 1, 2 or 3 the points and links in f may still belong to
// an earlier entity, so callers must not write from them.
int CBINDGN8::PreparaEntidad(int indice, bool invertir, int modo_altura, double altura,
                             CFicheroDGN8& f) {
  if (indice < 0 || static_cast<std::size_t>(indice) >= dibujo.entidades.size()) return 1;
  const CEntidad& e = *dibujo.entidades[static_cast<std::size_t>(indice)];
  if (!e.Viva()) return 2;
  if (e.NumPuntos() > kMaxPuntosDGN) {
    log_errores.printf("Error hay una entidad con más de 5000 puntos. Cod=%s\n", e.Codigo().c_str());
    throw ParadaDGN8{kEntidadIntraducible};
  }
  if (!BuscaSimbologia(vexo::code_number(e.cabecera), true, f)) return 3;
  f.enlaces.clear();
  // With several codes per entity, the main code and then the secondary ones (links of table 1)
  // are carried as links of table 2, ahead of the database links.
  if (multicodificacion) {
    f.enlaces.push_back({2, vexo::code_number(e.cabecera)});
    for (const CEnlace& l : e.Enlaces())
      if (l.table == 1) f.enlaces.push_back({2, vexo::code_number(l)});
  }
  // The sign does not matter for linking: -12 and 12 both select the links of table 12. The text
  // pass uses the sign to decide whether the database text replaces the drawn one.
  const int tabla = std::abs(f.fila.tabla);
  for (const CEnlace& l : e.Enlaces()) {
    if (l.table != tabla) continue;
    f.enlaces.push_back({l.table, l.mslink});
    // With unidades 1000, a Longitud of 12345 is stored as 1234.5. Every pass prepares the entity
    // again, which is harmless here because the same key is overwritten with the same value.
    ActualizaLongitud(l.table, l.mslink, e.Longitud() * 100.0 / unidades);
  }
  std::size_t n = 0;
  if (e.Tipo() == vexo::kKindLine) {
    n = static_cast<std::size_t>(e.NumPuntos());
  } else if (e.Tipo() == vexo::kKindText) {
    n = 1;
  } else {
    log_errores.write("Hay un ERROR en el fichero VEXO\n");
    throw ParadaDGN8{kEntidadIntraducible};
  }
  // The header's point count can exceed the points held, so the smaller number is used. A text
  // without points therefore leaves f.puntos empty, which the point and text writers test for.
  CargaPuntos(e, std::min(n, e.puntos.size()), invertir, modo_altura, altura, f);
  return 0;
}

// Without an error drawing there is nothing to mark. A marker that cannot be written does not stop
// the run; it is remembered in err_bin_fallido_.
void CBINDGN8::MarcaError(const vexo::Point& punto, int32_t semilado, int16_t tipo) {
  if (err_bin_ != nullptr && !escribe_marca_error(punto, semilado, tipo, err_bin_)) err_bin_fallido_ = true;
}

// Runs one writer and turns a refusal by the kit into a log line, a marker and false. ParadaDGN8
// is not caught here, so a fatal stop still ends the translation. True means that the writer
// returned normally, not that it added an element.
bool CBINDGN8::EscribeElemento(const CEntidad& e, const std::string& que, CFicheroDGN8& f,
                               const std::function<void()>& escribe) {
  try {
    escribe();
    return true;
  } catch (const ElementoRechazado& r) {
    ++rechazados_;
    f.CuentaRechazo();
    // A complex shape left half built would otherwise be added to the model by the next
    // EmpiezaComplejo or TerminaComplejo.
    f.DescartaComplejo();
    log_errores.printf("Error: No se puede escribir %s en el fichero DGN (%s: %s)\n", que.c_str(), r.que,
                       dgnkit::describe(r.estado));
    if (!e.puntos.empty()) MarcaError(e.puntos[0], kSemiladoMarca, 2);
    return false;
  }
}

// Looks the name up once per entity number and keeps the answer. An empty name, from a failed
// query or a missing row, is kept too, so it is not asked for again; callers take it as "no
// table".
const std::string& CBINDGN8::NombreTabla(int entidad) {
  auto it = tablas_.find(entidad);
  if (it != tablas_.end()) return it->second;
  std::string nombre;
  jet::Recordset rs;
  const std::string texto = vfs::cformat("SELECT tablename FROM mscatalog WHERE entitynum=%d", entidad);
  if (atributos.AbreConsulta("SELECT tablename FROM mscatalog WHERE entitynum=?", {entidad}, rs, texto) &&
      !rs.eof())
    nombre = texto_campo(rs.field(0));
  return tablas_.emplace(entidad, nombre).first->second;
}

// Nothing is sent to the database here. The value waits in valores_ under its column and table,
// then its mslink, and escribe_valores writes the groups later. A second value for the same key
// replaces the first, so 1234.567 ends up stored once as 1234.57.
void CBINDGN8::Actualiza(const char* columna, int tabla, int32_t mslink, double valor) {
  const std::string& nombre = NombreTabla(tabla);
  if (nombre.empty()) return;
  // The value as the update prints it, with two decimals.
  valores_[{columna, nombre}][mslink] = vfs::c_strtod(vfs::cformat("%0.2f", valor).c_str());
}

// Writes the values one column and table at a time: they are loaded into a temporary table,
// applied by rowid where the row is known, and the rest applied by mslink. On failure it returns
// false with the message and the statement in error. No transaction is opened here, so groups
// already updated stay so unless the caller undoes them.
bool escribe_valores(jet::Connection& bd, const ValoresDGN8& valores, CFilasPorMslink& filas, std::string& error) {
  auto falla = [&](const std::string& sql) {
    error = bd.error() + "\nConsulta=" + sql;
    return false;
  };
  for (const auto& [clave, de_tabla] : valores) {
    const std::string& columna = clave.first;
    const std::string& nombre = clave.second;
    // A table without the column (a label table has no Longitud) takes none
    // of its values: its update would fail, not the map.
    std::vector<jet::ColumnInfo> columnas;
    if (!bd.columns(nombre, columnas) ||
        std::none_of(columnas.begin(), columnas.end(),
                     [&](const jet::ColumnInfo& c) { return vfs::same_name_ignoring_case(c.name, columna); }))
      continue;
    const std::string tabla = jet::quote_identifier(nombre);
    // A null fila marks a value whose row is not known. The UNIQUE constraint accepts many nulls,
    // but two values cannot claim the same row.
    const std::string crea =
        "CREATE TEMP TABLE IF NOT EXISTS valores_dgn8 (mslink INTEGER PRIMARY KEY, fila INTEGER UNIQUE, valor REAL)";
    // The temporary table is shared by the groups, so the values of the previous table must be
    // cleared before loading these.
    if (!bd.execute(crea) || !bd.execute("DELETE FROM temp.valores_dgn8")) return falla(crea);
    // A table without an index on mslink is updated by rowid: by mslink it
    // would be read whole for each map.
    const FilasPorMslink* leidas = filas.Filas(bd, nombre);
    const std::string inserta = "INSERT INTO temp.valores_dgn8 VALUES (?, ?, ?)";
    jet::Statement alta(bd, inserta);
    if (!alta.is_valid()) return falla(inserta);
    bool por_fila = false;
    for (const auto& [mslink, valor] : de_tabla) {
      jet::Value fila;
      // An mslink listed as repeated gets no rowid: the first update would reach a single row,
      // while the later one by mslink reaches each row that bears it.
      if (leidas != nullptr && !leidas->repetidas.contains(mslink)) {
        const auto f = leidas->primera.find(mslink);
        if (f != leidas->primera.end()) fila = jet::Value(static_cast<long long>(f->second)), por_fila = true;
      }
      if (!alta.execute({jet::Value(static_cast<long long>(mslink)), fila, valor})) return falla(inserta);
    }
    // The rows are reached by rowid, and each row's mslink is checked again:
    // a row changed since the table was read is not taken for another; the
    // values left go by mslink.
    auto de_fila = [&](const char* campo) {
      return "(SELECT v." + std::string(campo) + " FROM temp.valores_dgn8 AS v WHERE v.fila = " + tabla + "._rowid_)";
    };
    // If mslink 12 was read at rowid 40, row 40 takes the value while its mslink is still 12. If
    // that row now holds 15, it is left alone and the value for 12 stays for the second update.
    const std::string sql_fila = "UPDATE " + tabla + " SET " + columna + " = " + de_fila("valor") +
                                 " WHERE _rowid_ IN (SELECT fila FROM temp.valores_dgn8 WHERE fila IS NOT NULL) AND mslink = " +
                                 de_fila("mslink");
    // Must run after the update by rowid: it removes the values whose row still matches, so that
    // what remains is what the update by mslink has to handle.
    const std::string hechas = "DELETE FROM temp.valores_dgn8 WHERE EXISTS (SELECT 1 FROM " + tabla + " AS t WHERE t._rowid_ = "
                               "temp.valores_dgn8.fila AND t.mslink = temp.valores_dgn8.mslink)";
    if (por_fila && (!bd.execute(sql_fila) || !bd.execute(hechas))) return falla(sql_fila);
    // The WHERE clause is needed as well as the subquery: without it, rows that have no value
    // waiting would be set to null.
    const std::string sql = "UPDATE " + tabla + " SET " + columna +
                            " = (SELECT v.valor FROM temp.valores_dgn8 AS v WHERE v.mslink = " + tabla +
                            ".mslink) WHERE mslink IN (SELECT mslink FROM temp.valores_dgn8)";
    // When the rowid update has dealt with everything, the slower update by mslink is skipped.
    jet::Recordset quedan = bd.query("SELECT 1 FROM temp.valores_dgn8 LIMIT 1");
    if (!quedan.is_open()) return falla("SELECT 1 FROM temp.valores_dgn8 LIMIT 1");
    if (!quedan.eof() && !bd.execute(sql)) return falla(sql);
  }
  // An earlier failure returns without dropping the table. A later call on the same connection
  // copes, since it creates the table only if missing and empties it before use.
  if (!valores.empty() && !bd.execute("DROP TABLE IF EXISTS temp.valores_dgn8")) return falla("DROP TABLE temp.valores_dgn8");
  return true;
}

void CBINDGN8::ActualizaLongitud(int tabla, int32_t mslink, double longitud) {
  Actualiza("Longitud", tabla, mslink, longitud);
}

// Runs a check pass and then four writing passes over the whole drawing, so elements enter the
// file grouped as shapes, lines, texts and cells. f holds one entity at a time, which is why each
// pass prepares every entity again. The checks only log and mark: an entity with errors still
// reaches the writing passes, which filter by kind and graphic type themselves.
void CBINDGN8::EscribeEntidades(CFicheroDGN8& f) {
  const int total = static_cast<int>(dibujo.entidades.size());
  auto entidad = [&](int i) -> const CEntidad& { return *dibujo.entidades[static_cast<std::size_t>(i)]; };
  // Every entity a pass offers to the kit is noted: the others are named at the end.
  std::vector<bool> ofrecidas(static_cast<std::size_t>(total), false);
  auto escribe = [&](int i, const std::function<void()>& hacer) {
    // Noted before the attempt, so an element the kit refuses is not reported a second time as one
    // that no pass writes.
    ofrecidas[static_cast<std::size_t>(i)] = true;
    return EscribeElemento(entidad(i), "la entidad cod=" + entidad(i).Codigo(), f, hacer);
  };

  // Check pass.
  int analizadas = 0;
  for (int i = 0; i < total; ++i) {
    const int r = PreparaEntidad(i, false, 0, 0, f);
    if (r == 1) break;
    if (r == 2) continue;
    const CEntidad& e = entidad(i);
    const bool con_punto = !e.puntos.empty();
    if (r == 3) {
      if (con_punto) MarcaError(e.puntos[0], kSemiladoMarca, 0);
      log_errores.printf("Falta codigo principal %d en el modelo de datos\n", vexo::code_number(e.cabecera));
      continue;
    }
    // The row is copied because the lookups of secondary codes below go through the same f.
    const CFilaCatalogoDGN fila = f.fila;
    const int tabla = std::abs(fila.tabla);
    int con_tablas = 0;
    bool enlazada = false;
    // Links of table 1 carry secondary codes and those above 1 point to database tables. The row's
    // own table must be among the latter when it is not 0.
    for (const CEnlace& l : e.Enlaces()) {
      if (l.table == 1) {
        if (!BuscaSimbologia(vexo::code_number(l), false, f)) {
          log_errores.printf("Falta codigo secundario %d en el modelo de datos\n", vexo::code_number(l));
          if (con_punto) MarcaError(e.puntos[0], kSemiladoMarca, 0);
        }
      } else if (l.table > 1) {
        ++con_tablas;
        if (l.table == tabla) enlazada = true;
      }
    }
    const std::string codigo = e.Codigo();
    const char tipo = e.Tipo();
    const bool es_texto = tipo == vexo::kKindText;
    auto marca = [&](int16_t k) {
      if (con_punto) MarcaError(e.puntos[0], kSemiladoMarca, k);
    };
    if (fila.tabla != 0 && !enlazada) {
      log_errores.printf("La entidad %c=%s debe tener un enlace con la tabla %d\n", tipo, codigo.c_str(), tabla);
      marca(1);
    }
    if (con_tablas > 1) {
      if (tipo == vexo::kKindLine)
        log_errores.printf("La entidad %c=%s tiene %d enlaces con tablas\n", tipo, codigo.c_str(), con_tablas);
      else if (es_texto)
        log_errores.printf("La entidad %c=%s <%s> tiene %d enlaces con tablas\n", tipo, codigo.c_str(),
                           vfs::cp1252_to_utf8(e.DameTexto().value_or("")).c_str(), con_tablas);
      marca(1);
    }
    const int n = e.NumPuntos();
    // Types 2 and 35 are cells and expect a text or a single point, types 3, 4 and 6 need at least
    // two points, and type 17 needs a text.
    switch (fila.tipo_grafico) {
      case 2:
      case 35:
        if (tipo == vexo::kKindLine && n > 1) {
          marca(2);
          log_errores.printf("Error: Línea con tipo de célula cod=%s \n", codigo.c_str());
        }
        break;
      case 3:
      case 4:
      case 6:
        if (es_texto) {
          marca(2);
          log_errores.printf("Error: Texto con tipo de línea cod=%s \n", codigo.c_str());
        } else if (tipo == vexo::kKindLine && n < 2) {
          marca(2);
          log_errores.printf("Error: Línea con un solo punto cod=%s \n", codigo.c_str());
        }
        break;
      case 17:
        if (!es_texto) {
          marca(2);
          log_errores.printf("Error: Línea con tipo de texto cod=%s \n", codigo.c_str());
        } else {
          const int requerida = justificacion_requerida(fila.justificacion);
          // A negative requerida means that the catalogue's justification sets no demand on the
          // drawing's.
          if (requerida >= 0 && e.cabecera.words[vexo::kWordJustification] != requerida) {
            log_errores.printf("Error: Texto con just. erronea cod=%s \n", codigo.c_str());
            marca(1);
          }
        }
        break;
      default: break;
    }
    ++analizadas;
  }
  std::printf("\nnumero de entidades analizadas:%d\n", analizadas);

  // Shapes.
  int cuenta = 0;
  for (int i = 0; i < total; ++i) {
    const int r = PreparaEntidad(i, false, 0, 0, f);
    if (r == 1) break;
    // Type 6 goes through EscribeLinea, which makes a shape if the ends meet and a line string if
    // not; both are counted here.
    if (r != 0 || entidad(i).Tipo() != vexo::kKindLine || f.fila.tipo_grafico != 6) continue;
    if (escribe(i, [&] { f.EscribeLinea(f.puntos.size()); })) ++cuenta;
  }
  std::printf("\nnumero de shapes escritas:%d\n", cuenta);

  // Lines.
  cuenta = 0;
  for (int i = 0; i < total; ++i) {
    const int r = PreparaEntidad(i, false, 0, 0, f);
    if (r == 1) break;
    if (r != 0 || entidad(i).Tipo() != vexo::kKindLine) continue;
    if (f.fila.tipo_grafico != 3 && f.fila.tipo_grafico != 4) continue;
    if (escribe(i, [&] { f.EscribeLineString(f.puntos.size(), true); })) ++cuenta;
  }
  std::printf("\nnumero de lineas escritas:%d\n", cuenta);

  // Texts.
  cuenta = 0;
  for (int i = 0; i < total; ++i) {
    const int r = PreparaEntidad(i, false, 0, 0, f);
    if (r == 1) break;
    const CEntidad& e = entidad(i);
    if (r != 0 || e.Tipo() != vexo::kKindText || f.fila.tipo_grafico != 17) continue;
    std::string texto = e.DameTexto().value_or("");
    quita_blancos(texto);
    // A blank text is dropped before it is offered, so CuentaNoEscritas names it at the end.
    if (texto.empty()) continue;
    // A text that begins with a dash keeps its drawn wording and its database rows are not
    // consulted.
    if (texto[0] != '-') {
      for (const EnlaceDGN& l : f.enlaces) {
        // Tables up to 3 hold no map text for this purpose; this also passes over the code links
        // that PreparaEntidad adds under table 2.
        if (l.tabla <= 3) continue;
        const std::string& tabla = NombreTabla(l.tabla);
        if (tabla.empty()) continue;
        std::optional<std::string> leido;  // the row's tmapa; none when the row is missing
        jet::Recordset rs;
        const std::string consulta = vfs::cformat("SELECT tmapa FROM [%s] WHERE mslink=%d", tabla.c_str(), l.valor);
        if (!filas_.AbreFila(atributos, tabla, "tmapa", l.valor, rs, consulta)) {
          log_errores.printf("No se puede realizar la consulta: %s\n", consulta.c_str());
          tablas_sin_consulta_.insert(tabla);
          continue;
        }
        if (!rs.eof()) leido = texto_campo(rs.field(0));
        if (!leido) {
          log_errores.printf("No se encontró el texto con mslink=%d\n", l.valor);
          if (!e.puntos.empty()) MarcaError(e.puntos[0], kSemiladoMarca, 1);
          continue;
        }
        // With a negative table the query just confirms that the row exists. With a positive one a
        // tmapa that is not blank replaces the drawn text, and if several links give one, the last
        // wins.
        if (f.fila.tabla > 0) {
          // Texts of the database are UTF-8; the drawing's are Windows-1252.
          std::string tmapa = vfs::utf8_to_cp1252(*leido);
          quita_blancos(tmapa);
          if (!tmapa.empty()) texto = tmapa;
        }
      }
    }
    if (escribe(i, [&] { f.EscribeTexto(texto, angulo_de(e)); })) ++cuenta;
  }
  std::printf("\nnumero de textos escritos:%d\n", cuenta);

  // Cells, shared cells and text points.
  cuenta = 0;
  for (int i = 0; i < total; ++i) {
    const int r = PreparaEntidad(i, false, 0, 0, f);
    if (r == 1) break;
    const CEntidad& e = entidad(i);
    if (r != 0) continue;
    const bool es_texto = e.Tipo() == vexo::kKindText;
    // A cell needs one insertion point, so texts and one-point lines qualify, and longer lines are
    // left for the final report.
    const bool celda = es_texto || (e.Tipo() == vexo::kKindLine && e.NumPuntos() == 1);
    if (celda && f.fila.tipo_grafico == 35) {
      if (escribe(i, [&] { f.EscribeCelulaCompartida(); })) ++cuenta;
    } else if (celda && f.fila.tipo_grafico == 2) {
      if (escribe(i, [&] { f.EscribeCelula(angulo_de(e)); })) ++cuenta;
    } else if (celda && f.fila.tipo_grafico == 1) {
      // A text point, or a one-point line such as a spot height.
      escribe(i, [&] { f.EscribePunto(); });
    }
  }
  std::printf("\nnumero de celulas escritas:%d\n", cuenta);
  CuentaNoEscritas(ofrecidas, f);
}

// Must run after the writing passes, with flags in the same order as dibujo.entidades. It reports
// living entities that no pass offered to the kit, and its catalogue lookups replace the row held
// in f.
void CBINDGN8::CuentaNoEscritas(const std::vector<bool>& ofrecidas, CFicheroDGN8& f) {
  for (std::size_t i = 0; i < ofrecidas.size(); ++i) {
    const CEntidad& e = *dibujo.entidades[i];
    if (ofrecidas[i] || !e.Viva()) continue;
    const bool en_catalogo = BuscaSimbologia(vexo::code_number(e.cabecera), true, f);
    // Graphic type 0: the catalogue leaves the code out of the translation.
    if (en_catalogo && f.fila.tipo_grafico == 0) continue;
    ++no_escritas_;
    const std::string que = e.Tipo() == vexo::kKindText ? std::string("un texto")
                                                         : vfs::cformat("una l\xC3\xADnea de %d puntos", e.NumPuntos());
    // The literals are split because a hexadecimal escape takes in every hexadecimal digit after
    // it: the f of "fico" would otherwise become part of the escape.
    const std::string por_que = en_catalogo ? vfs::cformat("%s de tipo gr\xC3\xA1" "fico %d", que.c_str(), f.fila.tipo_grafico)
                                            : std::string("su c\xC3\xB3" "digo no est\xC3\xA1 en el modelo de datos");
    log_errores.printf("Error: Ninguna pasada escribe la entidad %c=%s del byte %d: %s\n", e.Tipo(),
                       e.Codigo().c_str(), e.offset, por_que.c_str());
  }
  std::printf("\nnumero de entidades no escritas:%d\n", no_escritas_);
}
