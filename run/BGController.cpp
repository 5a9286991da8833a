#include "run/BGController.h"

// No behaviour: the class only gives scene data a name to refer to.
