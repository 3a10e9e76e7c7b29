// dBASE tables (.dbf): the codec, CLectorDBF and runDBF2MDB on any file.
// Oracles: the descriptor list stays inside the bytes and what is decoded
// encodes back to itself; every call gives one of its documented results,
// and what the reader hands out stays inside the record; a complete import
// writes one row per live record, numbered 1, 2, ... in record order. Values
// are compared with the fields' text, cut from the record's bytes by the
// target itself, and a record is deleted by its own flag byte: every value the reader gives, and the text and real
// columns the import fills, so that a value changed on its way (decimals
// dropped from a wide field) is seen.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bd/dbf2mdb.h"
#include "bd/lector_dbf.h"
#include "dbf/codec.h"
#include "fuzz_comun.h"
#include "jet/connection.h"
#include "vfs/codepage.h"

namespace {

void decodifica(std::span<const uint8_t> bytes) {
  if (bytes.size() < dbf::kHeaderSize) return;
  const dbf::Header h = dbf::decode_header(bytes.first<dbf::kHeaderSize>());
  std::array<unsigned char, dbf::kHeaderSize> otra;
  dbf::encode_header(h, otra);
  fuzz::comprueba(dbf::decode_header(otra) == h, "header encodes back");
  const auto campos = dbf::decode_fields(bytes.subspan(dbf::kHeaderSize));
  fuzz::comprueba(campos.size() <= (bytes.size() - dbf::kHeaderSize) / dbf::kDescriptorSize,
                  "descriptors inside the bytes");
  for (const dbf::Field& f : campos) {
    fuzz::comprueba(f.name.size() <= dbf::kNameField, "name inside its field");
    std::array<unsigned char, dbf::kDescriptorSize> d;
    dbf::encode_field(f, d);
    fuzz::comprueba(dbf::decode_field(d) == f, "descriptor encodes back");
    fuzz::comprueba(dbf::fit_value(f.name, f.length).size() == f.length, "value fitted to its field");
  }
}

// The file's fields, with where each starts in a record, when every name
// is its own and no pattern (no wild card, no leading '$'): a name then
// finds exactly its field. Empty otherwise.
struct Campo {
  std::string nombre;  // as the reader gives it, UTF-8
  std::size_t inicio = 0;
  std::size_t largo = 0;
};
std::vector<Campo> campos_sin_patron(std::span<const uint8_t> bytes) {
  std::vector<Campo> out;
  if (bytes.size() < dbf::kHeaderSize) return out;
  const dbf::Header h = dbf::decode_header(bytes.first<dbf::kHeaderSize>());
  if (h.header_length <= dbf::kHeaderSize || h.header_length > bytes.size()) return out;
  std::size_t inicio = 1;  // after the deletion flag
  for (const dbf::Field& f : dbf::decode_fields(bytes.subspan(dbf::kHeaderSize, h.header_length - dbf::kHeaderSize))) {
    const std::string nombre = vfs::cp1252_to_utf8(f.name);
    const bool patron = nombre.find_first_of("*?") != std::string::npos || (!nombre.empty() && nombre[0] == '$');
    for (const Campo& c : out) {
      if (patron || c.nombre == nombre) return {};
    }
    if (patron) return {};
    out.push_back({nombre, inicio, f.length});
    inicio += f.length;
  }
  return out;
}

// A field's text as the record holds it: the record read as a text ends at
// its first zero byte; blanks around the value are not part of it.
std::string texto_campo(std::string_view registro, const Campo& c) {
  registro = registro.substr(0, registro.find('\0'));
  if (c.inicio >= registro.size()) return {};
  std::string_view t = registro.substr(c.inicio, c.largo);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return std::string(t);
}

// The bytes of record r, or nothing past the data.
std::string_view registro(std::span<const uint8_t> bytes, uint32_t r) {
  if (bytes.size() < dbf::kHeaderSize) return {};
  const dbf::Header h = dbf::decode_header(bytes.first<dbf::kHeaderSize>());
  const uint64_t desde = h.header_length + uint64_t{r} * h.record_length;
  if (desde + h.record_length > bytes.size()) return {};
  return {reinterpret_cast<const char*>(bytes.data()) + desde, h.record_length};
}

// Whether record r is deleted, by its own flag byte ('*'), not by the
// reader's word.
bool borrado(std::span<const uint8_t> bytes, uint32_t r) {
  const std::string_view v = registro(bytes, r);
  return !v.empty() && v[0] == '*';
}

// The live records of a table the reader opens: those before the first
// one it cannot read, less the deleted ones.
int64_t vivos(const std::string& ruta, std::span<const uint8_t> bytes) {
  CLectorDBF lector;
  lector.PonRuta(ruta);
  if (lector.Abre() != 0) return -1;
  int64_t n = 0;
  for (uint32_t r = 0; r < lector.NumRegistros() && lector.LeeRegistro(r) == 0; ++r) {
    fuzz::comprueba(lector.Borrado() == borrado(bytes, r), "a record's deletion is not its flag's");
    n += borrado(bytes, r) ? 0 : 1;
  }
  return n;
}

// The table's rows in mslink order: mslink, Nombre, Real.
struct Fila {
  int64_t mslink = 0;
  jet::Value nombre, real;
};
std::vector<Fila> filas_de(const std::string& mdb) {
  jet::Connection c;
  std::vector<Fila> out;
  if (!c.open_file(mdb)) return out;
  jet::Recordset rs = c.query("SELECT mslink, Nombre, Real FROM Destino ORDER BY mslink");
  for (; rs.is_open() && !rs.eof(); rs.move_next())
    out.push_back({rs.field(0).value.to_integer(), rs.field(1).value, rs.field(2).value});
  return out;
}

// The first field the fields file's pattern ("NOM*", "REA*") takes: a
// longer name with those first three letters.
const Campo* campo_de(const std::vector<Campo>& campos, std::string_view prefijo) {
  for (const Campo& c : campos) {
    if (c.nombre.size() > prefijo.size() && c.nombre.compare(0, prefijo.size(), prefijo) == 0) return &c;
  }
  return nullptr;
}

// Each imported row holds its record's field text: Nombre the text itself,
// Real its number (null for an empty text).
void comprueba_valores(std::span<const uint8_t> bytes, const std::string& ruta, const std::vector<Fila>& filas) {
  const std::vector<Campo> campos = campos_sin_patron(bytes);
  const Campo* nombre = campo_de(campos, "NOM");
  const Campo* real = campo_de(campos, "REA");
  if (nombre == nullptr && real == nullptr) return;
  CLectorDBF lector;
  lector.PonRuta(ruta);
  if (lector.Abre() != 0) return;
  std::size_t i = 0;
  for (uint32_t r = 0; r < lector.NumRegistros() && lector.LeeRegistro(r) == 0 && i < filas.size(); ++r) {
    if (borrado(bytes, r)) continue;
    const Fila& f = filas[i++];
    if (nombre != nullptr) {
      const std::string texto = vfs::cp1252_to_utf8(texto_campo(registro(bytes, r), *nombre));
      fuzz::comprueba(f.nombre.to_text() == texto, "an imported text is not its field's text");
    }
    if (real != nullptr) {
      const std::string texto = texto_campo(registro(bytes, r), *real);
      if (texto.empty()) {
        fuzz::comprueba(f.real.is_null(), "an empty number is not imported as null");
      } else {
        fuzz::comprueba(!f.real.is_null() && f.real.to_real() == std::strtod(texto.c_str(), nullptr),
                        "an imported number is not its field's number");
      }
    }
  }
}

void lee(const std::string& ruta, std::span<const uint8_t> bytes) {
  const std::vector<Campo> campos = campos_sin_patron(bytes);
  CLectorDBF lector;
  lector.PonRuta(ruta);
  const int abierto = lector.Abre();
  fuzz::comprueba(abierto == 0 || abierto == -1, "Abre result");
  if (abierto != 0) {
    fuzz::comprueba(!lector.EstaAbierto(), "a refused file stays closed");
    return;
  }
  const uint32_t n = lector.NumRegistros() < 64 ? lector.NumRegistros() : 64;
  for (uint32_t r = 0; r <= n; ++r) {
    const int leido = lector.LeeRegistro(r);
    if (r == lector.NumRegistros()) {
      fuzz::comprueba(leido == 1, "past the record count");
      break;
    }
    fuzz::comprueba(leido == 0 || leido == -1, "LeeRegistro result");
    if (leido != 0) break;
    std::string valor;
    const int hallado = lector.ValorCampo("*", valor);  // the first field with a name
    fuzz::comprueba(hallado == 0 || hallado == -1, "ValorCampo result");
    fuzz::comprueba(hallado != 0 || valor.size() <= lector.TamanoRegistro(), "value inside the record");
    for (const Campo& c : campos) {
      fuzz::comprueba(lector.ValorCampo(c.nombre.c_str(), valor) == 0, "a field is not found by its name");
      fuzz::comprueba(valor == texto_campo(registro(bytes, r), c), "a value is not its field's text");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  decodifica(std::span(data, size));
  const std::string dbf = fuzz::ruta("tabla.dbf");
  fuzz::escribe(dbf, std::span(data, size));
  lee(dbf, std::span(data, size));

  const std::string mdb = fuzz::ruta("destino.mdb");
  std::remove(mdb.c_str());
  std::string error;
  const jet::TableDef tabla{"Destino",
                            {{"mslink", jet::Type::Long},
                             {"Nombre", jet::Type::Text, 20},
                             {"Valor", jet::Type::Long},
                             {"Real", jet::Type::Double}}};
  fuzz::comprueba(jet::create_database(mdb, {tabla}, error), "database created");
  const std::string campos = fuzz::ruta("campos.txt");
  fuzz::escribe(campos, std::string("NOM* Nombre\nVAL* Valor\nREA* Real\n"));
  int32_t siguiente = 1;
  std::fflush(stdout);
  const int32_t r = runDBF2MDB(dbf.c_str(), &siguiente, mdb.c_str(), "Destino", campos.c_str());
  fuzz::comprueba(r == 0 || r == 2 || r == 4 || r == 5, "runDBF2MDB result");
  fuzz::comprueba(siguiente >= 1, "mslinks handed out");
  const std::vector<Fila> filas = filas_de(mdb);
  const int64_t esperadas = vivos(dbf, std::span(data, size));
  if (r == 0) {
    fuzz::comprueba(static_cast<int64_t>(filas.size()) == esperadas, "one row per live record");
    fuzz::comprueba(siguiente == esperadas + 1, "one mslink per live record");
    for (std::size_t i = 0; i < filas.size(); ++i)
      fuzz::comprueba(filas[i].mslink == static_cast<int64_t>(i) + 1, "mslinks in order");
    comprueba_valores(std::span(data, size), dbf, filas);
  } else {
    fuzz::comprueba(static_cast<int64_t>(filas.size()) <= siguiente - 1, "no row without its mslink");
  }
  return 0;
}
