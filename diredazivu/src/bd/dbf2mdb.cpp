// dBASE import.
#include "bd/dbf2mdb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bd/conexion_bd.h"
#include "bd/lector_dbf.h"
#include "texto/texto_entrada.h"
#include "vfs/codepage.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

enum : int32_t {
  kHecho = 0,
  kSinFicheroCampos = 1,
  kSinDbf = 2,
  kSinBaseDatos = 3,
  kCampoInexistente = 4,
  kRegistrosRechazados = 5,
  kSinMslinks = 6,
};

bool lee_campos(const char* ruta, std::vector<CFilaCampo>& filas) {
  EntradaTexto entrada;
  if (ruta == nullptr || !entrada.abre(ruta)) return false;
  const Campos& campos = entrada.campos();
  while (entrada.siguiente()) {
    if (campos.size() != 2) continue;
    filas.push_back({vfs::text_to_utf8(campos[0]), vfs::text_to_utf8(campos[1]), std::string()});
  }
  return true;
}

// A decimal number as a dBASE numeric field holds it: sign, figures, one
// point, an exponent.
bool es_numero(const std::string& t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool cifras = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, cifras = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, cifras = true;
  }
  if (!cifras) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool exp = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, exp = true;
    if (!exp) return false;
  }
  return i == t.size();
}

// The value as the column takes it. An empty text is null in a column that
// is not a text column; a numeric column refuses a text that is no number
// (or out of its range) and a text column one longer than its size, as the
// original database did. False when the column refuses the value.
bool valor_para_columna(const std::string& texto, const jet::ColumnInfo* columna, jet::Value& valor) {
  jet::Type tipo = columna != nullptr ? columna->type : jet::Type::Unknown;
  switch (tipo) {
    case jet::Type::Text:
      valor = jet::Value(texto);
      return vfs::utf8_length(texto) <= static_cast<std::size_t>(columna->size);
    case jet::Type::Memo:
    case jet::Type::Unknown:
      valor = jet::Value(texto);
      return true;
    default:
      break;
  }
  if (texto.empty()) {
    valor = jet::Value();
    return true;
  }
  double limite = 0;
  switch (tipo) {
    case jet::Type::Byte: limite = 255; break;
    case jet::Type::Short: limite = 32767; break;
    case jet::Type::Long:
    case jet::Type::Counter: limite = 2147483647; break;
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal:
    case jet::Type::Currency:
      if (!es_numero(texto)) return false;
      valor = jet::Value(vfs::c_strtod(texto.c_str()));
      return std::isfinite(valor.to_real());
    default:  // yes/no, dates, binary: the text as it is
      valor = jet::Value(texto);
      return true;
  }
  if (!es_numero(texto)) return false;
  double d = std::nearbyint(vfs::c_strtod(texto.c_str()));  // halves to even
  double minimo = tipo == jet::Type::Byte ? 0 : -limite - 1;
  if (!(d >= minimo && d <= limite)) return false;
  valor = jet::Value(static_cast<long long>(d));
  return true;
}

// The statement as the original import wrote it, for messages.
std::string sentencia_mostrada(const char* tabla, int32_t k, const std::vector<CFilaCampo>& filas) {
  std::string columnas = std::string("INSERT INTO ") + tabla + " (mslink ";
  std::string valores = vfs::cformat(") values ('%d' ", k);
  for (const CFilaCampo& f : filas) {
    columnas += "," + f.columna;
    valores += ",'" + f.valor + "'";
  }
  return columnas + valores + ")";
}

int32_t importa(const char* ruta_dbf, int32_t* siguiente, const char* ruta_mdb, const char* tabla,
                const char* ruta_campos) {
  // The database is written into: never the dBASE file or the fields file.
  if (vfs::output_is_input({texto_argumento(ruta_mdb)}, {texto_argumento(ruta_dbf), texto_argumento(ruta_campos)}))
    return kSinBaseDatos;
  std::vector<CFilaCampo> filas;
  if (!lee_campos(ruta_campos, filas)) return kSinFicheroCampos;

  CLectorDBF lector;
  lector.PonRuta(ruta_dbf != nullptr ? ruta_dbf : "");
  if (siguiente == nullptr || lector.Abre() != 0) return kSinDbf;

  CConexionBD bd;
  if (ruta_mdb == nullptr || tabla == nullptr || !bd.Abre(ruta_mdb, "Admin", "")) return kSinBaseDatos;
  jet::Connection& conexion = bd.Conexion();

  // Columns of the target table, for the types of the values.
  std::vector<jet::ColumnInfo> columnas;
  conexion.columns(tabla, columnas);
  auto busca_columna = [&columnas](const std::string& nombre) -> const jet::ColumnInfo* {
    for (const jet::ColumnInfo& c : columnas) {
      if (c.name.size() == nombre.size() &&
          std::equal(c.name.begin(), c.name.end(), nombre.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        return &c;
      }
    }
    return nullptr;
  };
  std::vector<const jet::ColumnInfo*> tipos;
  std::string sql = "INSERT INTO " + jet::quote_identifier(tabla) + " (" + jet::quote_identifier("mslink");
  std::string marcas = "?";
  for (const CFilaCampo& f : filas) {
    sql += ", " + jet::quote_identifier(f.columna);
    marcas += ", ?";
    tipos.push_back(busca_columna(f.columna));
  }
  sql += ") VALUES (" + marcas + ")";

  // Every live record takes the next mslink: they must all fit below the
  // largest one, or nothing is imported.
  int64_t vivos = 0;
  for (uint32_t r = 0; r < lector.NumRegistros() && lector.LeeRegistro(r) == 0; ++r) vivos += lector.Borrado() ? 0 : 1;
  if (vivos > 0 && int64_t{*siguiente} + vivos - 1 > INT32_MAX) {
    std::printf("Los mslink pasar\xC3\xAD" "an de %d\n", INT32_MAX);
    return kSinMslinks;
  }

  jet::Transaction transaccion(conexion);
  jet::Statement alta(conexion, sql);
  int32_t resultado = kHecho;
  int rechazados = 0;
  std::vector<jet::Value> valores(filas.size() + 1);
  for (uint32_t r = 0; r < lector.NumRegistros(); ++r) {
    if (lector.LeeRegistro(r) != 0) {
      std::printf("El fichero dBASE acaba dentro del registro %u\n", r + 1);
      resultado = kSinDbf;
      break;
    }
    if (lector.Borrado()) continue;
    const int32_t k = *siguiente;
    // The last number leaves the next one at the largest (none is left).
    if (k < INT32_MAX) *siguiente = k + 1;
    valores[0] = jet::Value(k);
    bool aceptado = true;
    for (std::size_t i = 0; i < filas.size(); ++i) {
      std::string crudo;
      if (lector.ValorCampo(filas[i].nombre_dbf.c_str(), crudo) != 0) {
        std::printf("No se encontr\xC3\xB3 el campo %s\n", filas[i].nombre_dbf.c_str());
        resultado = kCampoInexistente;
        break;
      }
      filas[i].valor = vfs::cp1252_to_utf8(crudo);
      if (!valor_para_columna(filas[i].valor, tipos[i], valores[i + 1])) aceptado = false;
    }
    if (resultado != kHecho) break;
    std::string error;
    if (!alta.is_valid()) {
      error = alta.error();
    } else if (!aceptado) {
      error = "un valor no cabe en su columna";
    } else if (!alta.execute(valores)) {
      error = alta.error();
    }
    if (!error.empty()) {
      std::printf("%s\n", error.c_str());
      std::printf("Consulta=%s\n", sentencia_mostrada(tabla, k, filas).c_str());
      std::printf("Error en el alta\n");
      ++rechazados;
    }
  }
  lector.Cierra();
  if (transaccion.active() && !transaccion.commit()) {
    std::printf("%s\n", transaccion.error().c_str());
    return kRegistrosRechazados;
  }
  if (resultado == kHecho && rechazados > 0) resultado = kRegistrosRechazados;
  return resultado;
}

}  // namespace

int32_t runDBF2MDB(const char* ruta_dbf, int32_t* siguiente_mslink, const char* ruta_mdb,
                   const char* tabla, const char* ruta_campos) {
  // Any exception: storage could not be had.
  return protege(kSinDbf, [&] { return importa(ruta_dbf, siguiente_mslink, ruta_mdb, tabla, ruta_campos); });
}
