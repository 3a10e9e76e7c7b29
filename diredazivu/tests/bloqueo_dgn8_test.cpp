// A map's DGN lock on a folder without a lock service (flock preloaded to
// fail with ENOLCK): the lock file records the translation that holds it,
// as a set's journal does, and is held while that translation runs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dgn8/bloqueo_dgn8.h"
#include "precarga.h"
#include "test_support.h"

namespace {

using Resultado = CBloqueoDGN8::Resultado;

// A translation holding the lock of `dgn` in a child process (it says so
// on `listo` once it holds it, then holds it until `fin` is closed, or ends
// at once without letting it go when `muere`); its id. One that could not
// take it ends with 2, saying nothing.
pid_t toma_en_hijo(const std::string& dgn, int listo, const int* fin, bool muere) {
  const pid_t hijo = ::fork();
  if (hijo != 0) return hijo;
  ::alarm(testsupport::kWaitSeconds);
  if (fin != nullptr) ::close(fin[1]);
  CBloqueoDGN8 bloqueo;
  if (bloqueo.Toma(dgn) != Resultado::tomado) ::_exit(2);
  if (::write(listo, "t", 1) != 1) ::_exit(1);
  if (muere || fin == nullptr) ::_exit(0);  // killed: the lock file stays
  testsupport::read_byte(fin[0]);
  bloqueo.Suelta();
  ::_exit(0);
}

// While the translation that took a map's lock runs, another is refused
// (en_uso, naming it); once it let go, or was killed leaving its lock
// file, the next one takes the lock.
TEST(BloqueoDGN8, SinServicioDeBloqueosLoTieneQuienLoTomoMientrasSigue) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  testsupport::TempDir dir;
  const std::string dgn = dir.file("H1002.dgn");
  for (const bool muere : {false, true}) {
    SCOPED_TRACE(muere ? "the holder killed" : "the holder lets go");
    int listo[2], fin[2];
    ASSERT_EQ(::pipe(listo), 0);
    ASSERT_EQ(::pipe(fin), 0);
    const pid_t hijo = toma_en_hijo(dgn, listo[1], fin, muere);
    ::close(listo[1]);
    ::close(fin[0]);
    ASSERT_TRUE(testsupport::read_byte(listo[0]));
    CBloqueoDGN8 otro;
    if (!muere) {
      EXPECT_EQ(otro.Toma(dgn), Resultado::en_uso);
      EXPECT_NE(otro.Quien().find("lo tiene el proceso " + std::to_string(hijo) + " "), std::string::npos)
          << otro.Quien();
    }
    ::close(fin[1]);
    const std::optional<int> estado = testsupport::wait_child(hijo);
    EXPECT_TRUE(estado && WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0);
    EXPECT_EQ(std::filesystem::exists(dir.file(".H1002.dgn.bloqueo")), muere);
    EXPECT_EQ(otro.Toma(dgn), Resultado::tomado);
    ::close(listo[0]);
  }
}

// Two translations at once over the lock file a killed one left, 20
// rounds: never both hold the lock (each holds it a moment, marking it
// held with a file only one may create).
TEST(BloqueoDGN8, SinServicioDeBloqueosDosALaVezNuncaLoTienenAmbas) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "averia"}})) return;
  testsupport::TempDir dir;
  const std::string dgn = dir.file("H1002.dgn"), dentro = dir.file("dentro");
  for (int ronda = 0; ronda < 20; ++ronda) {
    SCOPED_TRACE("round " + std::to_string(ronda));
    int nada[2], salida[2];
    ASSERT_EQ(::pipe(nada), 0);
    ASSERT_EQ(::pipe(salida), 0);
    const pid_t muerto = toma_en_hijo(dgn, nada[1], nullptr, true);
    const std::optional<int> muerte = testsupport::wait_child(muerto);
    ASSERT_TRUE(muerte && WIFEXITED(*muerte) && WEXITSTATUS(*muerte) == 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file(".H1002.dgn.bloqueo")));
    pid_t hijos[2];
    for (pid_t& hijo : hijos) {
      hijo = ::fork();
      if (hijo == 0) {
        ::alarm(testsupport::kWaitSeconds);
        if (!testsupport::read_byte(salida[0])) ::_exit(90);
        CBloqueoDGN8 bloqueo;
        const Resultado r = bloqueo.Toma(dgn);
        if (r == Resultado::fallido) ::_exit(91);
        if (r == Resultado::en_uso) ::_exit(0);
        const int marca = ::open(dentro.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (marca < 0) ::_exit(92);  // the other holds it too
        ::close(marca);
        ::usleep(20000);
        ::unlink(dentro.c_str());
        bloqueo.Suelta();
        ::_exit(0);
      }
    }
    EXPECT_EQ(::write(salida[1], "gg", 2), 2);
    for (const pid_t hijo : hijos) {
      const std::optional<int> estado = testsupport::wait_child(hijo);
      EXPECT_TRUE(estado && WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0)
          << "wait status " << estado.value_or(-1);
    }
    for (const int fd : {nada[0], nada[1], salida[0], salida[1]}) ::close(fd);
    // Both ended: whoever took it let it go.
    EXPECT_FALSE(std::filesystem::exists(dir.file(".H1002.dgn.bloqueo")));
  }
}

}  // namespace
