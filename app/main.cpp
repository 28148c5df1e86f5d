// Program entry. The window is not built yet; until it is, say so plainly.
#include <cstdio>

int main() {
  std::fputs(
      "Quinterel: the main window is not built yet.\n"
      "The conversion core and its tests are in place: run `make test`.\n",
      stderr);
  return 1;
}
