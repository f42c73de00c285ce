// vibspec-cli: the batch command without Qt. table, and report without --png, run here; a run
// that asks for a picture is handed to vibspec-cli-picture, which has the same code plus Qt's
// image code, so loading Qt is paid only for pictures.
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/picture_program.h"
#include "core/save/save_door.h"

int main(int argc, char** argv) {
  vibspec::prepare_standard_descriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  return vibspec::run_batch(args, std::cout, std::cerr,
                            [&](int, int, double) -> std::unique_ptr<vibspec::PictureFile> {
                              vibspec::run_picture_program(argv);  // returns only by throwing
                              return nullptr;
                            });
}
