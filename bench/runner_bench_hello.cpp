// The yardstick of the runner benchmark: a C++ program that starts, writes
// one line through iostream and ends, so that it pays for loading and
// starting the C++ runtime as every urok program does.
#include <iostream>

int main() {
  std::cout << "hello, world" << std::endl;
  return 0;
}
