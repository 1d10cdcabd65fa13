// trelvask: entry point (flags, backend choice, the script runner).
#include <cstdio>

int main() {
    std::puts("trelvask: not built yet");
    return 0;
}
