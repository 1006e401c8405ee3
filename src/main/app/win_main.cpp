#include "main/app/startup.h"

#include <windows.h>

// The command line is ignored: Velmora takes no arguments.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return RunVelmora(instance, showCommand);
}
