// dBASE tables (.dbf): the codec, CLectorDBF and runDBF2MDB on any file.
// Oracles: the descriptor list stays inside the bytes and what is decoded
// encodes back to itself; every call gives one of its documented results,
// and what the reader hands out stays inside the record; a complete import
// writes one row per live record, numbered 1, 2, ... in record order.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bd/dbf2mdb.h"
#include "bd/lector_dbf.h"
#include "dbf/codec.h"
#include "fuzz_comun.h"
#include "jet/connection.h"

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

// The live records of a table the reader opens: those before the first
// one it cannot read, less the deleted ones.
int64_t vivos(const std::string& ruta) {
  CLectorDBF lector;
  lector.PonRuta(ruta);
  if (lector.Abre() != 0) return -1;
  int64_t n = 0;
  for (uint32_t r = 0; r < lector.NumRegistros() && lector.LeeRegistro(r) == 0; ++r) n += lector.Borrado() ? 0 : 1;
  return n;
}

// The mslinks of the table's rows, in order.
std::vector<int64_t> mslinks(const std::string& mdb) {
  jet::Connection c;
  std::vector<int64_t> out;
  if (!c.open_file(mdb)) return out;
  jet::Recordset rs = c.query("SELECT mslink FROM Destino ORDER BY mslink");
  for (; rs.is_open() && !rs.eof(); rs.move_next()) out.push_back(rs.field(0).value.to_integer());
  return out;
}

void lee(const std::string& ruta) {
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
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  decodifica(std::span(data, size));
  const std::string dbf = fuzz::ruta("tabla.dbf");
  fuzz::escribe(dbf, std::span(data, size));
  lee(dbf);

  const std::string mdb = fuzz::ruta("destino.mdb");
  std::remove(mdb.c_str());
  std::string error;
  const jet::TableDef tabla{"Destino",
                            {{"mslink", jet::Type::Long}, {"Nombre", jet::Type::Text, 20}, {"Valor", jet::Type::Long}}};
  fuzz::comprueba(jet::create_database(mdb, {tabla}, error), "database created");
  const std::string campos = fuzz::ruta("campos.txt");
  fuzz::escribe(campos, std::string("NOM* Nombre\nVAL* Valor\n"));
  int32_t siguiente = 1;
  std::fflush(stdout);
  const int32_t r = runDBF2MDB(dbf.c_str(), &siguiente, mdb.c_str(), "Destino", campos.c_str());
  fuzz::comprueba(r == 0 || r == 2 || r == 4 || r == 5, "runDBF2MDB result");
  fuzz::comprueba(siguiente >= 1, "mslinks handed out");
  const std::vector<int64_t> filas = mslinks(mdb);
  const int64_t esperadas = vivos(dbf);
  if (r == 0) {
    fuzz::comprueba(static_cast<int64_t>(filas.size()) == esperadas, "one row per live record");
    fuzz::comprueba(siguiente == esperadas + 1, "one mslink per live record");
    for (std::size_t i = 0; i < filas.size(); ++i) fuzz::comprueba(filas[i] == static_cast<int64_t>(i) + 1, "mslinks in order");
  } else {
    fuzz::comprueba(static_cast<int64_t>(filas.size()) <= siguiente - 1, "no row without its mslink");
  }
  return 0;
}
