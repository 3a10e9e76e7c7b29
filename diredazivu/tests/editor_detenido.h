// A real editor of a drawing in a process of its own, stopped while it
// holds the drawing: it opens the drawing as every in-place edit does
// (CFicheroVexo::Abre, the exclusive lock) and stops itself (SIGSTOP) before
// it writes; resumed, it appends a line coded 999 and ends.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "vexo/codec.h"
#include "vexo/es_descriptor.h"
#include "vexo/fichero_vexo.h"

class EditorDetenido {
 public:
  explicit EditorDetenido(const std::string& ruta) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::alarm(60);
      CFicheroVexo f;
      if (!f.Abre(ruta)) ::_exit(1);
      ::raise(SIGSTOP);
      vexo::Record marca;
      vexo::make_error_marker({5000, 5000, 0}, 100, 0, marca);
      vexo::set_code(marca.header, "999");
      std::vector<unsigned char> bytes;
      vexo::encode_record(marca, bytes);
      ::_exit(anade_todo(f.descriptor, bytes.data(), bytes.size()) ? 0 : 2);
    }
    const std::optional<int> estado = testsupport::wait_child(pid_, WUNTRACED);
    detenido_ = estado && WIFSTOPPED(*estado);
    if (!estado) pid_ = -1;
  }
  ~EditorDetenido() { reanuda(); }
  EditorDetenido(const EditorDetenido&) = delete;
  EditorDetenido& operator=(const EditorDetenido&) = delete;

  // The editor holds the drawing, stopped.
  bool detenido() const { return detenido_; }
  // Lets the editor finish; its exit status (0: its line written).
  int reanuda() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGCONT);
    const std::optional<int> estado = testsupport::wait_child(pid_);
    pid_ = -1;
    return estado && WIFEXITED(*estado) ? WEXITSTATUS(*estado) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool detenido_ = false;
};
