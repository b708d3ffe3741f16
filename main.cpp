#include <iostream>

#include "algorithm/InitModule.h"
#include "tbq_version.h"

int main() {
  algorithm::initModule();
  std::cout << tbq_version() << std::endl;
  return 0;
}
