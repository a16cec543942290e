#pragma once

#include "numtext/display.h"
#include "cli/batch.h"
