#include <cstdio>

int main() {
    std::puts("Quatrolle: the rules are built; the window comes next.");
    return 0;
}
