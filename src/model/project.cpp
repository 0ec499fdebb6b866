#include "model/project.h"

std::uint16_t grade_levels = kDefaultGradeLevels;
