// CLectorDBF: reads the records of a dBASE table (.dbf), field by field as
// text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One field descriptor as the reader uses it.
struct CDescriptorDBF {
  std::string nombre;        // field name (up to 11 bytes as stored), in UTF-8
  uint32_t longitud = 0;     // field length in bytes (unsigned: 1-255)
};

class CLectorDBF {
 public:
  CLectorDBF() = default;
  ~CLectorDBF() { Cierra(); }
  CLectorDBF(const CLectorDBF&) = delete;
  CLectorDBF& operator=(const CLectorDBF&) = delete;

  void PonRuta(const std::string& ruta) { ruta_ = ruta; }
  // Opens the file read-only and reads its header and field descriptors.
  // 0, or -1 when the file does not open or its header is not that of a
  // dBASE table (sizes that do not hold the descriptors and fields); then
  // nothing stays open.
  int Abre();
  // Reads record r (0-based) into the record buffer. 0 read, 1 past the
  // record count, -1 the file ends inside the record (or a read error).
  int LeeRegistro(uint32_t r);
  // True when the record in the buffer is marked deleted ('*').
  bool Borrado() const { return !registro_.empty() && registro_[0] == '*'; }
  // The trimmed text of the first field whose name matches `nombre` as a
  // code pattern (compara_codigo: '*', '?', leading '$'; case counts; the
  // pattern in UTF-8), from
  // the record in the buffer. -1 when no field matches, else 0. The text
  // ends at a zero byte; a zero byte before the field or at its first byte
  // gives the empty text. Leading and trailing blanks are removed. The
  // bytes are returned as stored (Windows-1252).
  int ValorCampo(const char* nombre, std::string& salida) const;
  void Cierra();

  bool EstaAbierto() const { return fd_ >= 0; }
  uint32_t NumRegistros() const { return num_registros_; }
  uint32_t TamanoCabecera() const { return tamano_cabecera_; }
  uint32_t TamanoRegistro() const { return tamano_registro_; }
  const std::vector<CDescriptorDBF>& Descriptores() const { return descriptores_; }

 private:
  int fd_ = -1;
  std::string ruta_;
  uint32_t num_registros_ = 0;
  uint32_t tamano_cabecera_ = 0;
  uint32_t tamano_registro_ = 0;
  std::vector<CDescriptorDBF> descriptores_;
  std::vector<unsigned char> registro_;
};
