// The installer program: registers the engine in WinBoard's settings in the working directory.
#include "install/installer.h"

int main() { return tarn::installer::runInstaller(); }
