/*
 * Prints a line to standard output when a named registration group starts and ends.
 */
#include "kernel/kernel/RegistrationGroup.h"

#include <iostream>

namespace aps {

void printGroupStart(const char* group) { std::cout << "开始执行注册类:" << group << std::endl; }

void printGroupEnd(const char* group) { std::cout << "结束执行注册类:" << group << std::endl; }

}  // namespace aps
