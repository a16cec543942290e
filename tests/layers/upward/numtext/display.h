// A lower layer reaching up: the layer check must reject this tree.
#pragma once

#include "extended/extended.h"
#include "solver/roots.h"
