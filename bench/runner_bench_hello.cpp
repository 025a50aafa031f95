// The yardstick of the runner benchmark: a program that starts, writes one
// line and ends.
#include <cstdio>

int main() {
  std::puts("hello, world");
  return 0;
}
