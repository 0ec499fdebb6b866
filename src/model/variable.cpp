#include "model/variable.h"

std::uint8_t global_lock_mask = 0;
