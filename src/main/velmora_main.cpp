#include <windows.h>

// The main window is not there yet; the program starts and ends at once.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return 0;
}
