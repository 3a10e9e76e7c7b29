// Drawing files (.bin): the record codec, the block scan and the loader.
// Oracles: every record read re-encodes to bytes that read back equal; the
// block scan (taking runs of records that repeat their status bytes at
// once, each of which reads as the first) and the whole-file reader see the
// same records and the same end; opening with CFicheroVexo and rewriting every entity in place loses
// no record.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "fuzz_comun.h"
#include "vexo/codec.h"
#include "vexo/fichero_vexo.h"

namespace {

bool iguales(const vexo::Record& a, const vexo::Record& b) {
  return a.header == b.header && a.points == b.points && a.links == b.links;
}

// The oracle's own buffers, kept from one input to the next: a record may
// declare 15,000 points (180 KB), and room that large taken afresh for each
// input is mapped and faulted in anew under the sanitizer's allocator, which
// cost more than the reads it checks.
struct Ayudas {
  std::vector<unsigned char> bytes;
  vexo::Record otra, escaneado, repetido;
};

Ayudas& ayudas() {
  static Ayudas a;
  return a;
}

void reencoda(const std::vector<vexo::Record>& registros) {
  std::vector<unsigned char>& bytes = ayudas().bytes;
  vexo::Record& otra = ayudas().otra;
  for (const vexo::Record& r : registros) {
    bytes.clear();
    vexo::encode_record(r, bytes);
    fuzz::comprueba(bytes.size() == vexo::record_size(r.header), "encoded size");
    const vexo::ReadInfo info = vexo::read_record(bytes, 0, otra);
    fuzz::comprueba(info.result == vexo::kRead && info.cut == vexo::CutIn::kNone, "re-encoded record reads");
    fuzz::comprueba(info.size == bytes.size(), "re-encoded record size");
    fuzz::comprueba(iguales(r, otra), "re-encoded record reads back equal");
  }
}

void compara_con_escaneo(const std::string& ruta, const std::vector<vexo::Record>& registros,
                         const vexo::LoadEnd& fin) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  fuzz::comprueba(fd >= 0, "open");
  // Each record the scan takes is compared, as it is taken, with the
  // reader's record of its place in the file.
  std::size_t escaneados = 0;
  auto compara = [&](const vexo::Record& r) {
    fuzz::comprueba(escaneados < registros.size(), "scan and reader: record count");
    fuzz::comprueba(r.offset == registros[escaneados].offset, "scan and reader: offsets");
    fuzz::comprueba(iguales(r, registros[escaneados]), "scan and reader: records");
    ++escaneados;
  };
  // Whole records without links are taken with the records after them that
  // repeat their status bytes, each read where it lies.
  const vexo::LoadEnd fin_escaneo = vexo::scan_file(fd, [&](std::span<const unsigned char> ventana, std::size_t o) {
    vexo::Record& r = ayudas().escaneado;
    vexo::ReadInfo info = vexo::read_record(ventana, 0, r);
    r.offset = o;
    if (info.result != vexo::kRead) return info;
    const bool entero = info.cut == vexo::CutIn::kNone && r.links.empty();
    compara(r);
    const std::size_t mas = entero ? vexo::repeated_records(ventana, info.size, SIZE_MAX) : 0;
    for (std::size_t k = 1; k <= mas; ++k) {
      vexo::Record& otro = ayudas().repetido;
      const vexo::ReadInfo suyo = vexo::read_record(ventana, k * info.size, otro);
      fuzz::comprueba(suyo.result == vexo::kRead && suyo.size == info.size && suyo.cut == vexo::CutIn::kNone,
                      "a repeated record reads as the first");
      otro.offset = o + k * info.size;
      compara(otro);
    }
    info.size *= 1 + mas;
    return info;
  });
  ::close(fd);
  fuzz::comprueba(escaneados == registros.size(), "scan and reader: record count");
  fuzz::comprueba(fin_escaneo.offset == fin.offset && fin_escaneo.result == fin.result &&
                      fin_escaneo.cut == fin.cut && fin_escaneo.damaged() == fin.damaged(),
                  "scan and reader: end");
}

void graba_todo(const std::string& ruta) {
  CFicheroVexo f;
  // A damaged drawing is refused (editors never write into it).
  const bool abierto = f.Abre(ruta);
  fuzz::comprueba(abierto != f.Danado(), "CFicheroVexo::Abre refuses only a damaged drawing");
  if (!abierto) return;
  const std::size_t antes = f.entidades.size();
  for (auto& e : f.entidades) e->Graba(f.descriptor);
  f.Cierra();
  CFicheroVexo otra;
  fuzz::comprueba(otra.Abre(ruta), "reopen");
  fuzz::comprueba(!otra.Danado(), "rewritten drawing loads clean");
  fuzz::comprueba(otra.entidades.size() == antes, "rewriting every entity loses no record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> datos(data, size);
  vexo::LoadEnd fin;
  const std::vector<vexo::Record> registros = vexo::read_records(datos, &fin);
  reencoda(registros);
  const std::string ruta = fuzz::ruta("hoja.bin");
  fuzz::escribe(ruta, datos);
  compara_con_escaneo(ruta, registros, fin);
  graba_todo(ruta);
  return 0;
}
