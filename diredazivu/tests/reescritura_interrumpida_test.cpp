// A whole-file rewrite killed at random moments: the drawing is always
// either the original or the complete result, never a mixture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "utilidades/utilidades.h"
#include "vexo/codec.h"

namespace {

// 150,000 records mixing point features, texts and lines, so that sorting
// them by kind moves nearly every byte.
std::string dibujo_grande() {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 150000; ++i) {
    vexo::Record r;
    r.header.status = vexo::kStatusLive;
    r.header.kind = i % 3 == 1 ? vexo::kKindText : vexo::kKindLine;
    const int puntos = i % 3 == 2 ? 1 : 2;
    r.header.point_count = static_cast<uint16_t>(puntos);
    for (int p = 0; p < puntos; ++p) r.points.push_back({i, p, 7});
    vexo::encode_record(r, bytes);
  }
  return std::string(bytes.begin(), bytes.end());
}

// Runs OrdenarFicheroVexo in a child process; kills it after `espera` unless
// it ended before. True when it ran to its end.
bool ordena_en_hijo(const std::string& ruta, std::chrono::microseconds espera) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    std::string r = ruta;
    _exit(OrdenarFicheroVexo(r.data()) == 0 ? 0 : 1);
  }
  std::this_thread::sleep_for(espera);
  kill(hijo, SIGKILL);
  const std::optional<int> estado = testsupport::wait_child(hijo);
  return estado && WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0;
}

TEST(ReescrituraInterrumpida, ElDibujoEsElOriginalOElResultadoCompleto) {
  testsupport::TempDir dir;
  const std::string original = dibujo_grande();
  const std::string ruta = dir.file("hoja.bin");

  // The complete result, and how long the rewrite takes.
  testsupport::write_file(ruta, original);
  const auto inicio = std::chrono::steady_clock::now();
  std::string r = ruta;
  ASSERT_EQ(OrdenarFicheroVexo(r.data()), 0);
  const auto duracion =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  const std::string resultado = testsupport::read_file(ruta);
  ASSERT_NE(resultado, original);
  ASSERT_EQ(resultado.size(), original.size());

  std::mt19937 azar(20261213);
  std::uniform_int_distribution<long long> momento(0, duracion.count() * 3 / 2);
  int completos = 0, interrumpidos = 0;
  for (int vez = 0; vez < 12; ++vez) {
    testsupport::write_file(ruta, original);
    const bool completo = ordena_en_hijo(ruta, std::chrono::microseconds(momento(azar)));
    const std::string bytes = testsupport::read_file(ruta);
    const bool es_original = bytes == original;
    ASSERT_TRUE(es_original || bytes == resultado) << "kill " << vez << ": a mixture of " << bytes.size() << " bytes";
    if (completo) {
      EXPECT_FALSE(es_original) << "kill " << vez;
    }
    (completo ? completos : interrumpidos) += 1;
  }
  RecordProperty("completos", completos);
  RecordProperty("interrumpidos", interrumpidos);
}

}  // namespace
