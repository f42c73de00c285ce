// vibspec-cli-picture: the batch command with the picture code linked in. vibspec-cli hands a
// run over to it, with the same arguments, when a picture is asked for.
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/png_picture.h"
#include "core/save/save_door.h"

int main(int argc, char** argv) {
  vibspec::prepare_standard_descriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  return vibspec::run_batch(args, std::cout, std::cerr, vibspec::make_png_picture);
}
