// The host process of the game. The application shell that opens the window and runs the game is
// not part of this build yet; until it is, the host only reports what it is.
#include <cstdio>

int main() {
    std::printf("Vexhold: engine foundation build; the application shell is not built yet.\n");
    return 0;
}
