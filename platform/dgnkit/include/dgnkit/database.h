// Design files of the DGN kit stand-in: a database read from a DGN V7 3-D
// seed, its default model (master units, global origin), levels, custom line
// styles, shared cell definitions, elements and saving. Coordinates are in
// the file's units of resolution (UORs).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dgnkit/elements.h"
#include "dgnkit/runtime.h"

namespace vfs {
class AtomicFile;
class FolderNames;
}

namespace dgnkit {

struct Level {
  std::string name;
  std::string description;
  int entry_id = 0;  // the DGN V7 level number, 1-63
};

struct LineStyle {
  std::string name;
  int entry_id = 0;  // negative: a custom style
};

struct SharedCellDefinition {
  std::string name;
  int64_t id = 0;
};

// The default model: master unit description and global origin.
struct Model {
  double numerator = 1;    // UORs per master unit
  double denominator = 1;
  Point origin;            // global origin, in UORs
};

class Database {
 public:
  // Reads a DGN V7 3-D design file: kFileNotFound, kNotDesignFile, kNot3D.
  // `services`: the caller's (its progress meters, messages and resource
  // files, which give the custom line styles), kept for the database's
  // later operations; the runtime's default ones when null.
  static Status open(const std::string& path, std::unique_ptr<Database>& out, Services* services = nullptr);

  const std::string& path() const { return path_; }
  const Model& default_model() const { return model_; }

  // Levels 1-63, named by their number, and those added since.
  const std::vector<Level>& levels() const { return levels_; }
  // A level: a name that is a whole number from 1 to 63 is that level; any
  // other name is reported through the services and gets level 1. The name
  // and description are kept in the level table.
  int add_level(const std::string& name, const std::string& description);

  // Custom line styles of the resource text tables (one "name id" a line,
  // negative ids), in file order.
  const std::vector<LineStyle>& line_styles() const { return line_styles_; }

  // Appends an element (or a group) to the default model.
  void add(const Element& e);
  // A shared cell definition holding the components; its identifier.
  int64_t add_shared_cell_definition(const std::string& name,
                                     const std::vector<Element>& components);
  const std::vector<SharedCellDefinition>& shared_cell_definitions() const { return shared_; }

  // Writes the database back to its path (a temporary file renamed over it);
  // with `listed`, the folder is looked up in its listings.
  Status save(vfs::FolderNames* listed = nullptr);
  // The same to another path.
  Status save_as(const std::string& path, vfs::FolderNames* listed = nullptr);
  // Writes the database into `file`, a whole-file rewrite that the caller
  // commits (alone, or with others as one set): kWriteFailed when a write
  // failed.
  Status write_to(vfs::AtomicFile& file);

 private:
  Services* services_ = nullptr;  // the caller's, or the runtime's default ones
  std::string path_;
  Model model_;
  std::vector<unsigned char> seed_;      // the seed's elements, control block first
  std::vector<unsigned char> elements_;  // the elements added
  std::vector<Level> levels_;
  std::vector<LineStyle> line_styles_;
  std::vector<SharedCellDefinition> shared_;
};

// Reads the custom line styles of the text tables among `files` (files that
// cannot be opened, and lines that are not "name negative-id", are skipped).
std::vector<LineStyle> read_line_styles(const std::vector<std::string>& files);

}  // namespace dgnkit
