// vexotext dump FILE       prints a drawing file as text
// vexotext build TEXT OUT  builds a drawing file from that text ("-": standard input)
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "vexotext/vexotext.h"
#include "vfs/line_reader.h"

namespace {

int usage() {
  std::cerr << "usage: vexotext dump FILE\n"
               "       vexotext build TEXT OUT   (TEXT '-' reads standard input)\n";
  return 2;
}

// Standard input is taken byte for byte. A file goes through the line reader and each line gets a
// '\n' back, so a last line without one gains it, which build() does not mind.
std::string read_text(const std::string& path) {
  if (path == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  vfs::LineReader reader;
  if (!reader.open(path)) throw std::runtime_error("cannot open " + path);
  std::string text, line;
  while (reader.next(line)) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    if (command == "dump" && argc == 3) {
      std::cout << vexotext::dump_file(argv[2]);
      // A failed write to standard output, such as a full disk, gives status 1.
      return std::cout.good() ? 0 : 1;
    }
    if (command == "build" && argc == 4) {
      vexotext::build_file(read_text(argv[2]), argv[3]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "vexotext: " << e.what() << "\n";
    return 1;
  }
  // Reached by an unknown command and by a known one with the wrong number of arguments.
  return usage();
}
