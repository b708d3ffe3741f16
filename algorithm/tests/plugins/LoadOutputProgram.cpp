// Prints nothing of its own before "main": everything above that line on its
// standard output comes from the libraries' static initialisers.
#include <iostream>

#include "algorithm/InitModule.h"

int main() {
  algorithm::initModule();
  std::cout << "main" << std::endl;
  return 0;
}
