// dBASE writer of the BTA translation.
#include "bta/fichero_dbf.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "texto/texto_entrada.h"
#include "vfs/atomic_set.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/positioned_io.h"

namespace {

constexpr uint8_t kLargoMaximoTexto = 254;
constexpr uint32_t kLargoMaximoFila = 65535;  // the header holds it in 16 bits
// The code page the texts are written in, as the ".cpg" names it.
constexpr char kPaginaCodigos[] = "1252";

// The link columns of the attribute tables, never written.
bool es_columna_de_enlace(const std::string& nombre) {
  for (const char* enlace : {"mslink", "Tabla Geographics", "mslink Geographics"}) {
    if (jet::equal_ignoring_case(nombre, enlace)) return true;
  }
  return false;
}

// dBASE type, length and decimals of a database column. Dates are written as
// text YYYYMMDD and yes/no as logical so that no value is lost.
dbf::Field campo_de_columna(const jet::Field& f) {
  dbf::Field c;
  c.name = vfs::utf8_to_cp1252(f.name).substr(0, dbf::kNameField);
  switch (f.type) {
    case jet::Type::Byte:
    case jet::Type::Short: c.type = 'N'; c.length = 6; break;
    case jet::Type::Long:
    case jet::Type::Counter: c.type = 'N'; c.length = 11; break;
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal: c.type = 'F'; c.length = 15; c.decimals = 3; break;
    // Four decimals, and room for the type's largest value.
    case jet::Type::Currency: c.type = 'N'; c.length = 20; c.decimals = 4; break;
    case jet::Type::DateTime: c.type = 'C'; c.length = 8; break;
    case jet::Type::Boolean: c.type = 'L'; c.length = 1; break;
    case jet::Type::Text: c.type = 'C'; c.length = static_cast<uint8_t>(f.size & 0xFF); break;
    // A long text has no defined size of its own: the longest 'C' field.
    case jet::Type::Memo: c.type = 'C'; c.length = kLargoMaximoTexto; break;
    default: c.type = 'U'; break;
  }
  return c;
}

// A description "@<length> <decimals>" sets the field's length and decimals.
void aplica_descripcion(const std::string& descripcion, dbf::Field& c) {
  const Campos campos = separa_campos(descripcion);
  if (campos.size() < 1 || campos[0][0] != '@') return;
  c.length = static_cast<uint8_t>(std::clamp(std::atoi(campos[0] + 1), 0, 255));
  c.decimals = static_cast<uint8_t>(std::clamp(std::atoi(campos[1]), 0, 255));
}

// "YYYY-MM-DD HH:MM:SS" as YYYYMMDD; empty for anything else.
std::string fecha_dbase(const std::string& texto) {
  if (texto.size() < 10 || texto[4] != '-' || texto[7] != '-') return std::string();
  return texto.substr(0, 4) + texto.substr(5, 2) + texto.substr(8, 2);
}

// A real with the field's decimals, fewer where it does not fit the field;
// nothing when even its integer part does not. dBASE wants a full stop,
// whatever the process locale.
std::optional<std::string> real_en(double v, const dbf::Field& c) {
  for (int decimales = c.decimals; decimales >= 0; --decimales) {
    std::string texto = vfs::cformat("%.*f", decimales, v);
    if (texto.size() <= c.length) return texto;
  }
  return std::nullopt;
}

// Names cut to the field name's size made unique (ignoring case, as dBASE
// compares them): a repeated one ends in "_1", "_2"...
void nombres_unicos(std::vector<dbf::Field*>& campos) {
  auto usado = [&](const std::string& nombre, const dbf::Field* hasta) {
    for (const dbf::Field* c : campos) {
      if (c == hasta) return false;
      if (jet::equal_ignoring_case(c->name, nombre)) return true;
    }
    return false;
  };
  for (dbf::Field* c : campos) {
    const std::string base = c->name;
    for (int n = 1; usado(c->name, c); ++n) {
      const std::string sufijo = "_" + std::to_string(n);
      c->name = base.substr(0, dbf::kNameField - sufijo.size()) + sufijo;
    }
  }
}

// A number field's value that is no finite number (an infinity, or a text
// read as one).
bool es_no_finito(const dbf::Field& c, const jet::Value& v) {
  return (c.type == 'F' || c.type == 'N') && !v.is_null() && !std::isfinite(v.to_real());
}

// The text of a value in its field (blank for a null number, as dBASE
// writes a null); nothing when a number does not fit.
std::optional<std::string> texto_de_valor(const dbf::Field& c, const jet::Field& f, const CElementoVexo& elemento) {
  const jet::Value& v = f.value;
  char buffer[64];
  if ((c.type == 'F' || c.type == 'N') && v.is_null()) return std::string();
  if (c.type == 'F' || (c.type == 'N' && c.decimals > 0)) return real_en(v.to_real(), c);
  switch (c.type) {
    case 'N': {
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v.to_integer()));
      if (std::strlen(buffer) > c.length) return std::nullopt;
      return std::string(buffer);
    }
    case 'U': return std::string();
    case 'L': return v.is_null() ? " " : (v.to_integer() != 0 ? "T" : "F");
    default: break;
  }
  if (f.type == jet::Type::DateTime) return fecha_dbase(v.to_text());
  std::string texto = texto_campo(f);
  const double z = elemento.puntos.empty() ? 0.0 : elemento.puntos.front().z;
  // The height's integer part, cut toward zero; beyond an int's range too
  // (small units make large heights), and never "-0".
  if (strcasecmp(texto.c_str(), "%ENTITY_FIRST_VERTEX_Z_INT%") == 0) return vfs::cformat("%.0f", std::trunc(z) + 0.0);
  if (strcasecmp(texto.c_str(), "%ENTITY_FIRST_VERTEX_Z%") == 0) {
    return vfs::cformat("%.02f", z);
  }
  return vfs::utf8_to_cp1252(texto);
}

}  // namespace

CFicheroDBF::CFicheroDBF() {
  const std::time_t ahora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&ahora, &utc);
  cabecera_.year = static_cast<uint8_t>(utc.tm_year);
  cabecera_.month = static_cast<uint8_t>(utc.tm_mon + 1);
  cabecera_.day = static_cast<uint8_t>(utc.tm_mday);
}

bool CFicheroDBF::Columnas(const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs,
                           std::vector<Columna>& columnas) {
  columnas.clear();
  if (rs.field_count() == 0) return false;
  // The schema is read once for all the columns.
  std::vector<jet::ColumnInfo> esquema;
  bool leido = false;
  for (int i = 0; i < rs.field_count(); ++i) {
    const jet::Field& f = rs.field(i);
    if (es_columna_de_enlace(f.name)) continue;
    Columna col{i, campo_de_columna(f)};
    if (!leido && !bd.LeeEsquema(esquema)) {
      esquema_ilegible_ = true;
      return false;
    }
    leido = true;
    aplica_descripcion(descripcion_columna(esquema, tabla, f.name), col.campo);
    if (col.campo.type == 'C' && col.campo.length > kLargoMaximoTexto) col.campo.length = kLargoMaximoTexto;
    columnas.push_back(std::move(col));
  }
  std::vector<dbf::Field*> nombres;
  for (Columna& c : columnas) nombres.push_back(&c.campo);
  nombres_unicos(nombres);
  return true;
}

bool CFicheroDBF::MismasColumnas(const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs) {
  std::vector<Columna> columnas;
  return Columnas(tabla, bd, rs, columnas) && columnas == columnas_;
}

bool CFicheroDBF::Crea(const std::string& ruta, const std::string& tabla, CConexionBD& bd,
                       const jet::Recordset& rs, vfs::FolderNames* carpetas) {
  esquema_ilegible_ = false;
  largo_rechazado_ = 0;
  std::vector<Columna> columnas;
  if (!Columnas(tabla, bd, rs, columnas)) return false;
  std::vector<dbf::Field> campos;
  for (const Columna& c : columnas) campos.push_back(c.campo);
  const uint32_t largo_fila = dbf::record_length(campos);
  if (largo_fila > kLargoMaximoFila) {
    largo_rechazado_ = largo_fila;
    return false;
  }

  // Without the run's listings, the table's own, which carry its notices.
  if (carpetas == nullptr || carpetas->notices() == nullptr) carpetas = &propias_;
  fichero_ = std::make_unique<vfs::AtomicFile>(ruta, carpetas);
  if (!fichero_->ok()) return false;
  // The code page is written now, so that Confirma has only renames left
  // and a ".cpg" that cannot be written leaves the old set whole.
  cpg_ = std::make_unique<vfs::AtomicFile>(vfs::change_extension(ruta, ".cpg"), carpetas);
  if (!cpg_->write(std::string_view(kPaginaCodigos))) return false;
  columnas_ = std::move(columnas);
  cabecera_.records = 0;
  cabecera_.header_length = static_cast<uint16_t>(dbf::header_length(campos.size()));
  cabecera_.record_length = static_cast<uint16_t>(largo_fila);
  inicio_datos_ = cabecera_.header_length;

  std::vector<unsigned char> bytes(cabecera_.header_length + 1);
  dbf::encode_header(cabecera_, std::span(bytes).first<dbf::kHeaderSize>());
  std::size_t p = dbf::kHeaderSize;
  for (const dbf::Field& c : campos) {
    dbf::encode_field(c, std::span(bytes).subspan(p).first<dbf::kDescriptorSize>());
    p += dbf::kDescriptorSize;
  }
  bytes[p] = dbf::kTerminator;
  bytes[p + 1] = dbf::kEndOfFile;
  return vfs::write_at(fichero_->fd(), bytes.data(), bytes.size(), 0);
}

std::string CFicheroDBF::Registro(bool borrado, const jet::Recordset& rs, const CElementoVexo& elemento) {
  std::string fila(1, borrado ? dbf::kFlagDeleted : dbf::kFlagLive);
  nulos_.clear();
  for (const Columna& c : columnas_) {
    const jet::Field& f = rs.field(c.indice);
    if (es_no_finito(c.campo, f.value)) {
      // Infinity has no digits a dBASE reader takes.
      nulos_.push_back(vfs::cformat("El valor %f del campo %s no es un n\xC3\xBAmero finito", f.value.to_real(),
                                    c.campo.name.c_str()));
      fila += dbf::fit_value(std::string(), c.campo.length);
      continue;
    }
    const auto texto = texto_de_valor(c.campo, f, elemento);
    if (!texto) {
      nulos_.push_back(vfs::cformat("El valor %s no cabe en el campo %s de %d caracteres", texto_campo(f).c_str(),
                                    c.campo.name.c_str(), static_cast<int>(c.campo.length)));
    }
    fila += dbf::fit_value(texto.value_or(std::string()), c.campo.length);
  }
  return fila;
}

bool CFicheroDBF::Escribe(const std::string& fila) {
  if (!fichero_ || !fichero_->ok()) return false;
  // The new rows overwrite the end-of-file mark after the last row.
  const off_t fin = static_cast<off_t>(inicio_datos_) +
                    static_cast<off_t>(cabecera_.records) * cabecera_.record_length;
  if (!bloque_.Anade(*fichero_, fin, fila)) return false;
  ++cabecera_.records;
  return true;
}

bool CFicheroDBF::EscribeRegistro(bool borrado, const jet::Recordset& rs, const CElementoVexo& elemento) {
  return Escribe(Registro(borrado, rs, elemento));
}

bool CFicheroDBF::EscribeCabecera() {
  std::array<unsigned char, dbf::kHeaderSize> bytes;
  dbf::encode_header(cabecera_, bytes);
  return vfs::write_at(fichero_->fd(), bytes.data(), bytes.size(), 0);
}

bool CFicheroDBF::Vacia() { return fichero_ && bloque_.Vacia(*fichero_); }

bool CFicheroDBF::Asegura() { return cpg_ && Vacia() && EscribeCabecera() && fichero_->sync() && cpg_->sync(); }

bool CFicheroDBF::Confirma() {
  return Asegura() && vfs::commit_set(Ficheros(), Avisos()).status == vfs::SetStatus::committed;
}

bool CFicheroDBF::VuelveA(uint32_t filas) {
  if (!fichero_ || !fichero_->ok() || !Vacia()) return false;
  cabecera_.records = filas;
  const off_t fin = static_cast<off_t>(inicio_datos_) + static_cast<off_t>(filas) * cabecera_.record_length;
  const unsigned char marca = dbf::kEndOfFile;
  return vfs::write_at(fichero_->fd(), &marca, 1, fin) && ::ftruncate(fichero_->fd(), fin + 1) == 0 &&
         EscribeCabecera();
}
