/*
 * Reads text files line by line into fields and holds small helpers for codes, texts and paths. A
 * reader opens a file, then each call to siguiente replaces the current line and its fields;
 * lee_entrada_texto and lee_lista_codigos both run that loop. The helpers keep no state, and the
 * char* forms write into buffers whose room the caller must provide.
 */
#include "texto_entrada.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "redtopo/campos.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

Campos separa_campos(std::string_view linea) {
  // A NUL ends the line, as it always has for this library's readers.
  constexpr redtopo::ReglasCampos kReglas{.tabulador_separa = true, .maximo = kMaxCampos};
  // Without a NUL, find gives npos and substr keeps the whole line.
  return Campos(redtopo::separa_campos(linea.substr(0, linea.find('\0')), kReglas));
}

bool EntradaTexto::abre(std::string_view ruta) {
  struct stat st;
  // Opening a folder for reading can succeed on POSIX, so folders are refused first. When stat
  // fails, the open below decides.
  if (::stat(vfs::resolve(ruta).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return lector_.open(ruta);
}

bool EntradaTexto::siguiente() {
  if (!lector_.next(linea_)) {
    // Clearing the fields keeps the last line from being read again after the end.
    campos_ = Campos();
    return false;
  }
  campos_ = separa_campos(linea_);
  return true;
}

bool lee_entrada_texto(std::string_view ruta, const std::function<void(const Campos&)>& por_linea) {
  EntradaTexto entrada;
  if (!entrada.abre(ruta)) return false;
  while (entrada.siguiente()) por_linea(entrada.campos());
  return true;
}

int lee_lista_codigos(const char* ruta, std::vector<int32_t>& codigos) {
  EntradaTexto entrada;
  if (ruta == nullptr || !entrada.abre(ruta)) return 201;
  while (entrada.siguiente()) {
    // A line without fields gives an empty text here rather than a bad index.
    const int32_t codigo = vfs::c_atoi(entrada.campos()[0]);
    if (codigo >= 1) codigos.push_back(codigo);
  }
  return 0;
}

int compara_codigo(const char* codigo, const char* patron) {
  // After '$' the rest of the pattern may lie anywhere in the code: "$12" matches "4125".
  if (patron[0] == '$') return std::strstr(codigo, patron + 1) != nullptr ? 1 : 0;
  std::size_t i = 0;
  for (; codigo[i] != '\0'; ++i) {
    if (patron[i] == '\0') return 0;
    // A '*' on either side ends the comparison, so whatever follows it is ignored: "1*9" matches
    // "123". It must face a character: "12*" matches "123" but not "12".
    if (codigo[i] == '*' || patron[i] == '*') return 1;
    if (codigo[i] != '?' && patron[i] != '?' && codigo[i] != patron[i]) return 0;
  }
  return patron[i] == '\0' ? 1 : 0;
}

void quita_blancos(char* texto) {
  if (texto == nullptr) return;
  std::size_t inicio = 0;
  while (texto[inicio] == ' ') ++inicio;
  // For a text of spaces only, inicio already equals fin, so nothing is moved and the terminator
  // lands at index 0.
  std::size_t fin = std::strlen(texto);
  while (fin > inicio && texto[fin - 1] == ' ') --fin;
  std::memmove(texto, texto + inicio, fin - inicio);
  texto[fin - inicio] = '\0';
}

void quita_blancos(std::string& texto) {
  const std::size_t inicio = texto.find_first_not_of(' ');
  if (inicio == std::string::npos) {
    texto.clear();
    return;
  }
  // Cutting the tail first leaves inicio valid, since the front has not moved.
  texto.erase(texto.find_last_not_of(' ') + 1);
  texto.erase(0, inicio);
}

std::string dame_directorio(std::string_view ruta) { return std::string(vfs::directory_of(ruta)); }

void dame_directorio(const char* ruta, char* salida) {
  const std::string_view directorio = vfs::directory_of(ruta == nullptr ? "" : ruta);
  std::memcpy(salida, directorio.data(), directorio.size());
  salida[directorio.size()] = '\0';
}

void subcadena(const char* texto, char* salida, int posicion, int longitud) {
  if (longitud < 0) return;
  // The zeros end the copied text whatever its length. They are written before texto is read, so
  // the two buffers must not overlap.
  std::memset(salida, 0, static_cast<std::size_t>(longitud) + 1);
  const std::size_t largo = std::strlen(texto);
  if (posicion < 1 || largo < static_cast<std::size_t>(posicion)) return;
  // With "ABCDE", posicion 4 and longitud 5, resto is 5 - 4 + 1 = 2 and "DE" is copied.
  const std::size_t resto = largo - static_cast<std::size_t>(posicion) + 1;
  std::memcpy(salida, texto + posicion - 1, std::min(resto, static_cast<std::size_t>(longitud)));
}

int signo(double valor) {
  if (valor < -1e-7) return -1;
  if (valor > 1e-7) return 1;
  return 0;
}

std::string cambia_extension(std::string_view ruta, std::string_view extension) {
  return vfs::change_extension(ruta, extension);
}

int32_t cambia_extension(char* ruta, const char* extension) {
  try {
    if (ruta == nullptr || extension == nullptr) return 0;
    // Padding counts as room: "a.x" plus two blanks gives 5, so "a.top" just fits, and its NUL
    // takes the place of the old one.
    const std::size_t capacidad = std::strlen(ruta);
    std::string_view actual(ruta, capacidad);
    // The GUI pads the path with blanks to leave room for a longer extension.
    while (!actual.empty() && actual.back() == ' ') actual.remove_suffix(1);
    const std::string nueva = cambia_extension(actual, extension);
    if (nueva.size() > capacidad) return 0;
    std::memcpy(ruta, nueva.c_str(), nueva.size() + 1);
    return static_cast<int32_t>(std::strlen(extension) + 1);
  } catch (...) {
    return 0;
  }
}

int32_t Existe(const char* ruta) {
  try {
    if (ruta == nullptr || ruta[0] == '\0') return -1;
    return vfs::exists(ruta) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

int32_t Y2(int32_t* a, int32_t* b) {
  if (a == nullptr || b == nullptr) return 0;
  return *a & *b;
}
