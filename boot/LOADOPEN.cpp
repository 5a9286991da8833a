#include "boot/LOADOPEN.h"

void LOADOPEN::Start() {}
