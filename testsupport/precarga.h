// A test run again in a new process of its own program with a library
// preloaded (LD_PRELOAD), for faults that only a replaced system call
// shows. The test calls en_hijo_con_precarga first: in its own process that
// starts the child, checks that the test passed there and returns false (the
// test then ends); in the child it returns true and the test does its work.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace testsupport {

inline bool en_hijo_con_precarga(const std::string& biblioteca,
                                 const std::vector<std::pair<std::string, std::string>>& entorno) {
  const testing::TestInfo* prueba = testing::UnitTest::GetInstance()->current_test_info();
  const std::string nombre = std::string(prueba->test_suite_name()) + "." + prueba->name();
  const char* hijo = std::getenv("VELANTRA_HIJO_PRECARGA");
  if (hijo != nullptr && nombre == hijo) return true;

  int salida[2];
  if (::pipe(salida) != 0) {
    ADD_FAILURE() << "pipe";
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(salida[1], 1);
    ::dup2(salida[1], 2);
    ::close(salida[0]);
    ::close(salida[1]);
    ::setenv("VELANTRA_HIJO_PRECARGA", nombre.c_str(), 1);
    ::setenv("LD_PRELOAD", biblioteca.c_str(), 1);
    // The sanitizer runtime comes after the preloaded library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0").c_str(), 1);
    // The child runs this one test, whatever shard the parent runs.
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    ::unsetenv("GTEST_OUTPUT");
    for (const auto& [variable, valor] : entorno) ::setenv(variable.c_str(), valor.c_str(), 1);
    const std::string filtro = "--gtest_filter=" + nombre;
    ::execl("/proc/self/exe", "prueba", filtro.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(salida[1]);
  std::string texto;
  // The child runs a whole test; one that hangs is killed a little before
  // CTest would end this one, so that its output is still shown.
  const bool leido = pid > 0 && read_to_end(salida[0], texto, 540);
  ::close(salida[0]);
  if (!leido && pid > 0) ::kill(pid, SIGKILL);
  const std::optional<int> estado = wait_child(pid);
  EXPECT_TRUE(leido && estado && WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0) << texto;
  // The child ran the test: a filter that matched nothing would pass too.
  EXPECT_NE(texto.find("[  PASSED  ] 1 test"), std::string::npos) << texto;
  return false;
}

}  // namespace testsupport
