#include "core/High/High.hpp"
#include "core/Low/Low.hpp"
