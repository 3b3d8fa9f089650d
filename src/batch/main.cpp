#include <cstdio>

int main() {
    std::fputs("zorv-batch: not built yet\n", stderr);
    return 64;
}
